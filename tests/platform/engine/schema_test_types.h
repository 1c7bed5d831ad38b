// Component and record types the schema and scene file tests register: one of every field kind, a derived
// type, a second unrelated type for wrong-type references, and one left unregistered.
#pragma once

#include "platform/engine/engine_types.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <string>
#include <vector>

namespace df::test {

// Supplies the schema tests with components and records whose fields and ops a TypeRegistry can
// look up by name. registerSchemaTestTypes fills the global registry, and each component's
// describe ties names to members. The ops change a counter or a plain field, so a test can call
// one by name and read its effect straight from the object. Counters and the AtAwake pointers are
// left out of describe, so they stay plain C++ state. Stance jumps from 1 to 5, so an enumerator's
// value and its place in the list differ.
enum class Stance { Standing = 0, Crouching = 1, Prone = 5 };

// Used by TestProbe both as a single field and as a vector element, so the handle in it puts an
// object reference inside a nested record and inside a list of records.
struct Aim {
    float spread = 1.0f;
    int rounds = 0;
    Handle<GameObject> focus;
};

// A record derived from another, for inherited record fields.
struct ScopedAim : Aim {
    float zoom = 1.0f;
};

class TestProbe : public Behaviour {
    DF_TYPE(TestProbe)
public:
    // The strings are the names the schema knows; the members could be renamed without touching
    // them. label and nextScene are both std::string, but nextScene goes through asset with the
    // kind "scene", which marks its text as the name of an asset.
    static void describe(TypeBuilder<TestProbe>& type) {
        type.field("flag", &TestProbe::flag)
            .field("count", &TestProbe::count)
            .enumField("stance", &TestProbe::stance,
                       {{"Standing", Stance::Standing}, {"Crouching", Stance::Crouching}, {"Prone", Stance::Prone}})
            .field("speed", &TestProbe::speed)
            .field("precise", &TestProbe::precise)
            .field("label", &TestProbe::label)
            .asset("nextScene", &TestProbe::nextScene, "scene")
            .field("size", &TestProbe::size)
            .field("offset", &TestProbe::offset)
            .field("tint", &TestProbe::tint)
            .field("turn", &TestProbe::turn)
            .field("target", &TestProbe::target)
            .field("partner", &TestProbe::partner)
            .field("spawn", &TestProbe::spawn)
            .field("onHit", &TestProbe::onHit)
            .field("aim", &TestProbe::aim)
            .field("counts", &TestProbe::counts)
            .field("waypoints", &TestProbe::waypoints)
            .field("aims", &TestProbe::aims)
            .op("ping", &TestProbe::ping)
            .op("setCount", &TestProbe::setCount)
            .op("setSpeed", &TestProbe::setSpeed)
            .op("setFlag", &TestProbe::setFlag)
            .op("setLabel", &TestProbe::setLabel);
    }

    // Copies what both handles resolve to at this moment. Reading the handles after loading would
    // not show whether they already resolved when awake ran.
    void awake() override {
        targetAtAwake = target.get();
        partnerAtAwake = partner.get();
    }

    // The ops cover no argument and one argument each of bool, int, float and string.
    void ping() { ++pings; }
    void setCount(int n) { count = n; }
    void setSpeed(float s) { speed = s; }
    void setFlag(bool b) { flag = b; }
    void setLabel(const std::string& s) { label = s; }

    bool flag = false;
    int count = 0;
    Stance stance = Stance::Standing;
    float speed = 0.0f;
    double precise = 0.0;
    std::string label;
    std::string nextScene;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    glm::quat turn = kIdentityRotation;
    Handle<GameObject> target;
    Handle<TestProbe> partner;
    TemplateRef spawn;
    Event onHit;
    Aim aim;
    std::vector<int> counts;
    std::vector<Handle<GameObject>> waypoints;
    std::vector<Aim> aims;

    int pings = 0;
    GameObject* targetAtAwake = nullptr; // what the references read when the creation hook ran
    TestProbe* partnerAtAwake = nullptr;
};

class TestSentry : public TestProbe {
    DF_TYPE(TestSentry)
public:
    static void describe(TypeBuilder<TestSentry>& type) {
        // Naming TestProbe as the base means that only the additions are listed here.
        type.base<TestProbe>().field("range", &TestSentry::range).op("alarm", &TestSentry::alarm);
    }
    void alarm() { ++alarms; }

    float range = 10.0f;
    int alarms = 0;
};

class TestGauge : public Behaviour {
    DF_TYPE(TestGauge)
public:
    // link is a handle to TestGauge itself, a type outside the TestProbe family.
    static void describe(TypeBuilder<TestGauge>& type) {
        type.field("value", &TestGauge::value).field("link", &TestGauge::link);
    }
    float value = 0.0f;
    Handle<TestGauge> link;
};

// Never registered: clones leave it out.
class TestUnlisted : public Behaviour {};

// Registers each type ahead of those that build on it: Aim before ScopedAim and TestProbe, and
// TestProbe before TestSentry. Keep that order when adding a type.
inline void registerSchemaTestTypes() {
    TypeRegistry& registry = TypeRegistry::global();
    registerEngineTypes(registry);
    // The records have no describe member, so their description is passed in as a lambda.
    registry.record<Aim>("TestAim", [](TypeBuilder<Aim>& type) {
        type.field("spread", &Aim::spread).field("rounds", &Aim::rounds).field("focus", &Aim::focus);
    });
    registry.record<ScopedAim>("TestScopedAim",
                               [](TypeBuilder<ScopedAim>& type) { type.base<Aim>().field("zoom", &ScopedAim::zoom); });
    registry.component<TestProbe>("TestProbe");
    registry.component<TestSentry>("TestSentry");
    registry.component<TestGauge>("TestGauge");
}

} // namespace df::test
