// Air drag on the real physics world: a diver's terminal speeds, a canopy opening at free-fall speed at
// either fixed step, the canopy's inflation over deploySeconds, drag in its object's own axes and on the body
// above it, and the fields a file gives.
#include "platform/physics/air_drag.h"

#include "physics_scene.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/physics/constant_force.h"
#include "platform/physics/physics_types.h"

#include <cmath>

namespace df::test {
namespace {

constexpr float kDiverMass = 80.0f;
constexpr float kRho = AirDrag::kSeaLevelAirDensity;

class AirDragTest : public PhysicsScene {
protected:
    // An 80 kg body pushed by `push` newtons (world axes) on top of gravity, with the diver's own drag.
    GameObject& diver(const glm::vec3& push) {
        GameObject& o = object("diver", {0.0f, 3000.0f, 0.0f});
        o.addComponent<CapsuleCollider>();
        Rigidbody& body = o.addComponent<Rigidbody>();
        body.mass = kDiverMass;
        body.angularDrag = 0.0f;
        body.constraints = RigidbodyConstraints::FreezeRotation;
        o.addComponent<ConstantForce>().force = push;
        o.addComponent<AirDrag>().area = {0.8f, 0.5f, 0.8f};
        return o;
    }
    // Runs fixed steps of `step` seconds, one a frame.
    void stepAt(float step, double seconds) {
        world.time().setFixedDeltaTime(step);
        world.runFrames(static_cast<int>(std::lround(seconds / step)), step);
    }
    float weight() { return -kDiverMass * physics().gravity().y; }
};

// The speed at which drag over area `a` balances `force`.
float terminal(float force, float a) { return std::sqrt(2.0f * force / (kRho * a)); }

class AirDragStepTest : public AirDragTest, public ::testing::WithParamInterface<float> {};

TEST_P(AirDragStepTest, DiverFallsAndTracksAtTheSpeedsDragBalances) {
    const float step = GetParam();
    GameObject& o = diver({0.0f, -200.0f, 300.0f});
    Rigidbody& body = *o.getComponent<Rigidbody>();
    const float down = terminal(weight() + 200.0f, 0.5f); // ≈ 56.7 m/s
    const float forward = terminal(300.0f, 0.8f);         // ≈ 24.7 m/s
    float fastest = 0.0f;
    for (int second = 0; second < 40; ++second) {
        stepAt(step, 1.0);
        fastest = std::max(fastest, -body.velocity().y);
    }
    EXPECT_NEAR(-body.velocity().y, down, 0.02f * down);
    EXPECT_NEAR(body.velocity().z, forward, 0.02f * forward);
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-3f);
    EXPECT_LT(fastest, down * 1.02f) << "drag eases the fall towards its limit without overshooting it";
}

TEST_P(AirDragStepTest, CanopyOpeningAtFreeFallSpeedSlowsWithoutReversingOrBlowingUp) {
    const float step = GetParam();
    GameObject& o = diver({0.0f, -200.0f, 0.0f});
    Rigidbody& body = *o.getComponent<Rigidbody>();
    GameObject& canopy = object("canopy", {0.0f, 2.0f, 0.0f}, &o);
    canopy.addComponent<AirDrag>().area = {10.0f, 35.0f, 6.0f};
    canopy.setActive(false);
    stepAt(step, 40.0);
    ASSERT_GT(-body.velocity().y, 55.0f) << "free fall first";

    o.getComponent<ConstantForce>()->force = {0.0f, -200.0f, 400.0f}; // the canopy's forward push
    canopy.setActive(true);
    const int steps = static_cast<int>(std::lround(30.0 / step));
    world.time().setFixedDeltaTime(step);
    float previousDown = -body.velocity().y;
    for (int i = 0; i < steps; ++i) {
        world.runFrames(1, step);
        const glm::vec3 v = body.velocity();
        ASSERT_TRUE(std::isfinite(v.x + v.y + v.z)) << "step " << i;
        ASSERT_GT(-v.y, 0.0f) << "the canopy never throws the body upwards, step " << i;
        ASSERT_LE(-v.y, previousDown + 1e-3f) << "the fall only slows, step " << i;
        ASSERT_GE(v.z, 0.0f) << "the forward push never reverses, step " << i;
        previousDown = -v.y;
    }
    // The body's own drag adds to the canopy's: 35.5 m² down, 6.8 m² forward.
    const float down = terminal(weight() + 200.0f, 35.5f);
    const float forward = terminal(400.0f, 6.8f);
    EXPECT_NEAR(-body.velocity().y, down, 0.03f * down) << "≈ 6.7 m/s under the canopy";
    EXPECT_NEAR(body.velocity().z, forward, 0.03f * forward) << "≈ 9.8 m/s forward";
}

INSTANTIATE_TEST_SUITE_P(FixedSteps, AirDragStepTest, ::testing::Values(1.0f / 50.0f, 1.0f / 120.0f),
                         [](const auto& info) { return "Hz" + std::to_string(std::lround(1.0f / info.param)); });

TEST_F(AirDragTest, DragsThatWouldOverStopTheBodyInOneStepOnlyStopIt) {
    const struct {
        const char* name;
        float mass;
        glm::vec3 bodyArea, childArea; // the body's own drag, and one on a child
        glm::vec3 velocity;
        float step;
    } cases[] = {
        // 1.5 MN at 50 m/s against the 500 N that stops 1 kg in 0.1 s.
        {"one large area on a light body", 1.0f, {0.0f, 0.0f, 1000.0f}, glm::vec3(0.0f), {3.0f, 0.0f, 50.0f}, 0.1f},
        // The canopy alone would stop the diver in a 0.25 s step; the body's own drag must not add to that.
        {"a canopy beside the body's drag",
         kDiverMass,
         {0.8f, 0.5f, 0.8f},
         {10.0f, 35.0f, 6.0f},
         {3.0f, -57.0f, 0.0f},
         0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w{WorldOptions{.fixedDeltaTime = c.step, .seed = 1}};
        GameObject& o = w.createObject("body");
        o.addComponent<SphereCollider>().radius = 0.1f;
        Rigidbody& body = o.addComponent<Rigidbody>();
        body.mass = c.mass;
        body.useGravity = false;
        o.addComponent<AirDrag>().area = c.bodyArea;
        w.createObject("canopy", &o).addComponent<AirDrag>().area = c.childArea;
        w.runFrames(1, c.step);
        body.setVelocity(c.velocity);
        w.runFrames(1, c.step);
        const glm::vec3 v = body.velocity();
        EXPECT_NEAR(v.y, 0.0f, 1e-3f) << "stopped, not thrown back";
        EXPECT_NEAR(v.z, 0.0f, 1e-3f);
        EXPECT_GT(v.x, 0.0f) << "slowed along x at most to a stop";
        w.runFrames(5, c.step);
        EXPECT_NEAR(body.velocity().y, 0.0f, 1e-3f) << "and it stays stopped";
        EXPECT_NEAR(body.velocity().z, 0.0f, 1e-3f);
        EXPECT_GT(body.velocity().x, 0.0f);
        EXPECT_LE(body.velocity().x, v.x + 1e-4f);
    }
}

TEST_F(AirDragTest, CanopyInflatesOverDeploySecondsAndRestartsWhenEnabledAgain) {
    // Without gravity, dv/dt = −k (t / T) v² / m for t ≤ T, so 1/v = 1/v0 + k t² / (2 T m); the steps'
    // own error (each uses its starting speed) keeps within 3 %. A canopy open at once would be at 3.5 m/s
    // after a second instead of 6.6.
    GameObject& o = object("body", {0, 3000, 0});
    Rigidbody& body = o.addComponent<Rigidbody>();
    body.mass = kDiverMass;
    body.useGravity = false;
    GameObject& canopy = object("canopy", {0, 2, 0}, &o);
    auto& drag = canopy.addComponent<AirDrag>();
    drag.area = {0.0f, 35.0f, 0.0f};
    drag.deploySeconds = 1.0f;
    const float k = 0.5f * kRho * 35.0f;
    const auto expected = [&](float v0, float t) { return 1.0f / (1.0f / v0 + k * t * t / (2.0f * kDiverMass)); };
    const float step = 1.0f / 120.0f;
    world.time().setFixedDeltaTime(step);
    steps(1);

    for (int round = 0; round < 2; ++round) {
        drag.setEnabled(false);
        body.setVelocity({0.0f, -57.0f, 0.0f});
        drag.setEnabled(true);
        EXPECT_EQ(drag.currentArea(), glm::vec3(0.0f)) << "round " << round << ": folded when enabled";
        world.runFrames(60, step);
        EXPECT_NEAR(drag.currentArea().y, 17.5f, 0.01f) << "half open after half the time";
        EXPECT_NEAR(-body.velocity().y, expected(57.0f, 0.5f), 0.03f * expected(57.0f, 0.5f));
        world.runFrames(60, step);
        EXPECT_EQ(drag.currentArea(), drag.area) << "fully open";
        EXPECT_NEAR(-body.velocity().y, expected(57.0f, 1.0f), 0.03f * expected(57.0f, 1.0f)) << "≈ 6.6 m/s";
        world.runFrames(120, step);
        EXPECT_EQ(drag.currentArea(), drag.area) << "and stays open";
    }
}

TEST_F(AirDragTest, DragPushesInItsObjectsOwnAxesOnTheNearestBodyAbove) {
    GameObject& o = object("body", {0, 100, 0});
    Rigidbody& body = o.addComponent<Rigidbody>();
    body.mass = kDiverMass;
    body.useGravity = false;
    body.constraints = RigidbodyConstraints::FreezeRotation;
    o.transform().setRotation(angleAxis(90.0f, kUp)); // the body's own x now points along world −z
    GameObject& fin = object("fin", {0, 0, 0}, &o);
    GameObject& tip = object("tip", {0, 0, 0}, &fin);
    tip.addComponent<AirDrag>().area = {2.0f, 0.0f, 0.0f};
    steps(1);
    body.setVelocity({10.0f, 0.0f, 10.0f});
    steps(50);
    EXPECT_NEAR(body.velocity().x, 10.0f, 1e-3f) << "world x is the tip's z, which has no area";
    // Along the tip's x: 1/v = 1/10 + ½ ρ A t / m.
    EXPECT_NEAR(body.velocity().z, 1.0f / (0.1f + 0.5f * kRho * 2.0f * 1.0f / kDiverMass), 0.02f);
}

TEST_F(AirDragTest, DragThatIsOffOrHasNoBodyDoesNothing) {
    struct Case {
        const char* name;
        void (*set)(GameObject& holder, AirDrag& drag);
    };
    const Case cases[] = {
        {"disabled", [](GameObject&, AirDrag& d) { d.setEnabled(false); }},
        {"inactive object", [](GameObject& h, AirDrag&) { h.setActive(false); }},
        {"no density", [](GameObject&, AirDrag& d) { d.airDensity = 0.0f; }},
    };
    for (const Case& c : cases) {
        GameObject& o = object(c.name, {0, 100, 0});
        Rigidbody& body = o.addComponent<Rigidbody>();
        body.useGravity = false;
        GameObject& holder = object("canopy", {0, 0, 0}, &o);
        auto& drag = holder.addComponent<AirDrag>();
        drag.area = glm::vec3(20.0f);
        c.set(holder, drag);
        steps(1);
        body.setVelocity({5.0f, -30.0f, 8.0f});
        steps(25);
        EXPECT_TRUE(near(body.velocity(), {5.0f, -30.0f, 8.0f}, 1e-3f)) << c.name;
    }
    // With no body anywhere above, the drag simply has nothing to push.
    GameObject& loose = object("loose", {0, 0, 0});
    auto& drag = loose.addComponent<AirDrag>();
    drag.area = glm::vec3(1.0f);
    steps(5);
    EXPECT_EQ(drag.body(), nullptr);
}

TEST_F(AirDragTest, FieldsReadFromAFileAndValuesItRefuses) {
    registerPhysicsTypes(TypeRegistry::global());
    const TypeInfo* info = TypeRegistry::global().find("AirDrag");
    ASSERT_NE(info, nullptr);
    std::unique_ptr<Component> made = info->create();
    auto& drag = static_cast<AirDrag&>(*made);
    EXPECT_EQ(drag.airDensity, 1.225f);
    EXPECT_EQ(drag.deploySeconds, 0.0f);
    std::vector<LoadError> errors;
    FieldRead read("level.json", errors);
    info->readFields(drag, {{"area", {10, 35, 6}}, {"airDensity", 1.0f}, {"deploySeconds", 1.5f}}, read);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(drag.area, glm::vec3(10, 35, 6));
    EXPECT_EQ(drag.airDensity, 1.0f);
    EXPECT_EQ(drag.deploySeconds, 1.5f);

    const struct {
        nlohmann::json fields;
        const char* says;
    } bad[] = {
        {{{"area", {1, -0.5f, 1}}}, "an area from 0 to"},
        {{{"area", {1, 1, 1e9f}}}, "an area from 0 to"},
        {{{"airDensity", -1}}, "kg/m³"},
        {{{"deploySeconds", -2}}, "seconds"},
    };
    for (const auto& b : bad) {
        errors.clear();
        info->readFields(drag, b.fields, read);
        ASSERT_EQ(errors.size(), 1u) << b.fields.dump();
        EXPECT_NE(errors.front().expected.find(b.says), std::string::npos) << errors.front().expected;
    }
    EXPECT_EQ(drag.area, glm::vec3(10, 35, 6)) << "a refused value leaves the field as it was";
}

} // namespace
} // namespace df::test
