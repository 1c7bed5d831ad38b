// What wrecks the helicopter and what counts as setting it down, on the real physics world: contacts
// faster than the crash speed, lying turned over, and the landing zone's settle rule.
#include "controls/heli_crash.h"

#include "controls/control_panel.h"
#include "controls/controls_types.h"
#include "controls/helicopter_controller.h"
#include "mission/time_script.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"
#include "platform/physics/physics_scene.h"
#include "scripting/heli_landing_zone.h"
#include "scripting/trigger_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df {
namespace {

// A 100 kg box craft with its controller and its panel, rotors, engine sound, crash watch and an inactive
// blast, above a floor whose top is at y = 0; a landing zone volume 10 m square and 3 m tall beside the origin.
class Wreck : public test::PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        registerTriggerTypes(TypeRegistry::global());
        world.addSystem<AudioSystem>(world, AudioOptions{.device = AudioOptions::Device::Null, .assetDir = {}});
        ground();
        GameObject& craft = box("Helicopter", {0.0f, 5.0f, 0.0f}, {2.0f, 1.0f, 4.0f}, 100.0f);
        body = craft.getComponent<Rigidbody>();
        engine = &craft.addComponent<AudioSource>();
        engine->setClip(AudioClip::fromFloat("rotor", 8000, 1, std::vector<float>(8000, 0.0f)));
        engine->setLoop(true);
        engine->setPlayOnAwake(false);
        rotor = &object("Main Rotor", {0.0f, 1.0f, 0.0f}, &craft).addComponent<HeliRotorController>();
        blast = &object("Blast", {}, &craft);
        blast->setActive(false);
        heli = &craft.addComponent<HelicopterController>();
        heli->HelicopterModel = body;
        heli->HelicopterSound = engine;
        heli->MainRotorController = rotor;
        panel = &object("Control Panel", {}).addComponent<ControlPanel>();
        heli->ControlPanel = panel;
        crash = &craft.addComponent<HeliCrash>();
        crash->controller = heli;
        crash->blast = blast;

        GameObject& zoneObject = object("Landing Zone", {20.0f, 1.5f, 0.0f});
        auto& volume = zoneObject.addComponent<BoxCollider>();
        volume.size = {10.0f, 3.0f, 10.0f};
        volume.isTrigger = true;
        zone = &zoneObject.addComponent<HeliLandingZone>();
        zone->helicopter = heli;
        zone->timer = &object("Clock", {}).addComponent<TimeScript>();
        zone->onLanded.addListener([this] { ++landings; });
        steps(1);
    }

    // The craft let go `height` metres above the floor (its bottom), at `speed` m/s downward.
    void dropAt(glm::vec3 where, float height, float speed) {
        body->transform().setPosition(where + glm::vec3(0.0f, 0.5f + height, 0.0f));
        body->setVelocity({0.0f, -speed, 0.0f});
    }
    void spinUp() {
        rotor->setRotarSpeed(1200.0f);
        engine->play();
    }

    Rigidbody* body = nullptr;
    AudioSource* engine = nullptr;
    HeliRotorController* rotor = nullptr;
    GameObject* blast = nullptr;
    HelicopterController* heli = nullptr;
    ControlPanel* panel = nullptr;
    HeliCrash* crash = nullptr;
    HeliLandingZone* zone = nullptr;
    int landings = 0;
};

struct Touchdown {
    float speed;
    bool wrecks;
};

class WreckAtTouchdown : public Wreck, public ::testing::WithParamInterface<Touchdown> {};

TEST_P(WreckAtTouchdown, FasterThanTheCrashSpeedWrecksTheCraftAndSlowerDoesNot) {
    const Touchdown row = GetParam();
    body->setUseGravity(false); // meets the floor at the speed it was given
    spinUp();
    dropAt({0.0f, 0.0f, 0.0f}, 0.3f, row.speed);
    run(0.5);
    EXPECT_EQ(crash->crashed(), row.wrecks);
    EXPECT_EQ(heli->isBlast, row.wrecks);
    EXPECT_EQ(blast->activeSelf(), row.wrecks);
    EXPECT_EQ(engine->isPlaying(), !row.wrecks) << "the engine dies with the crash";
    EXPECT_EQ(rotor->RotarSpeed(), row.wrecks ? 0.0f : 1200.0f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WreckAtTouchdown,
                         ::testing::Values(Touchdown{3.0f, false}, Touchdown{6.5f, false}, Touchdown{8.0f, true},
                                           Touchdown{15.0f, true}));

TEST_F(Wreck, LyingTurnedOverWrecksItAfterHalfASecond) {
    body->setIsKinematic(true); // held where it is put, whatever the floor does
    body->transform().setPosition({0.0f, 3.0f, 0.0f});
    body->transform().setRotation(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, 55.0f)))); // up · Y = 0.57
    run(1.0);
    EXPECT_FALSE(crash->crashed()) << "steeply banked is not turned over";
    body->transform().setRotation(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, 100.0f))));
    run(0.4);
    EXPECT_FALSE(crash->crashed());
    run(0.2);
    EXPECT_TRUE(crash->crashed());
    EXPECT_TRUE(heli->isBlast);
}

TEST_F(Wreck, SetDownInsideTheZoneAndRestingItLandsOnceStoppingTheClock) {
    dropAt({20.0f, 0.0f, 0.0f}, 0.5f, 0.0f);
    const double settle = zone->settleSeconds;
    run(0.4);
    EXPECT_TRUE(zone->craftInside());
    EXPECT_FALSE(zone->landed());
    run(settle + 0.5);
    EXPECT_TRUE(zone->landed());
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(zone->timer->Stop) << "the clock can't fail a landed mission";
    EXPECT_FALSE(crash->enabled()) << "nor can a knock on the pad afterwards";
    dropAt({20.0f, 0.0f, 0.0f}, 0.3f, 12.0f);
    run(2.0);
    EXPECT_FALSE(crash->crashed());
    EXPECT_FALSE(heli->isBlast);
    EXPECT_EQ(landings, 1);
}

TEST_F(Wreck, OutsideTheZoneMovingThroughItOrWreckedItNeverLands) {
    // Resting on the floor beside the volume.
    dropAt({0.0f, 0.0f, 0.0f}, 0.2f, 0.0f);
    run(3.0);
    EXPECT_FALSE(zone->landed());
    // Sliding slowly through the volume, faster than the rest speed.
    body->setUseGravity(false);
    body->transform().setPosition({14.0f, 1.0f, 0.0f});
    body->setVelocity({1.5f, 0.0f, 0.0f});
    run(3.0);
    EXPECT_FALSE(zone->landed());
    EXPECT_GT(body->position().x, 16.0f);
    // A wreck at rest inside it.
    body->setUseGravity(true);
    crash->Crash();
    dropAt({20.0f, 0.0f, 0.0f}, 0.2f, 0.0f);
    run(3.0);
    EXPECT_TRUE(zone->craftInside());
    EXPECT_FALSE(zone->landed());
    EXPECT_EQ(landings, 0);
}

// Whatever the person still holds after the crash, the wreck's engine stays dead.
TEST_F(Wreck, TheWreckTakesNoMoreCommands) {
    heli->setEngineForce(20.0f);
    ASSERT_GT(rotor->RotarSpeed(), 0.0f);
    crash->Crash();
    panel->SpeedDownPressed();
    steps(5);
    panel->SpeedDownReleased();
    panel->SpeedUpPressed();
    steps(5);
    EXPECT_EQ(rotor->RotarSpeed(), 0.0f) << "the held keys spun the wreck's rotors up again";
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(heli->EngineForce(), 20.0f);
}

TEST(HeliCrashFiles, ANegativeSpeedOrTimeIsRefusedNamingTheField) {
    registerTriggerTypes(TypeRegistry::global());
    struct Row {
        const char* type;
        const char* field;
        double value;
    };
    for (const Row row :
         {Row{"HeliCrash", "crashSpeed", -1}, Row{"HeliCrash", "failDelay", -2}, Row{"HeliCrash", "overturnedUp", 1.5},
          Row{"HeliLandingZone", "settleSeconds", -1}, Row{"HeliLandingZone", "restSpeed", -0.5}}) {
        SCOPED_TRACE(std::string(row.type) + "." + row.field);
        const TypeInfo* type = TypeRegistry::global().find(row.type);
        ASSERT_NE(type, nullptr);
        std::vector<LoadError> errors;
        FieldCheck check("Level7.json", errors);
        type->checkFields({{row.field, row.value}}, check);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message().find(row.field), std::string::npos) << errors[0].message();
    }
}

} // namespace
} // namespace df
