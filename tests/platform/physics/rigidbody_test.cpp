// Rigid bodies: falling and coming to rest, forces in every mode, drag, kinematic bodies, explosions,
// compound shapes and teleports.
#include "physics_scene.h"
#include "platform/engine/math.h"
#include "platform/physics/constant_force.h"

#include <cmath>

namespace df::test {
namespace {

using RigidbodyTest = PhysicsScene;

// Each restHeight is the shape's half-extent along Y as the test sets it up: 0.6 / 2 = 0.3 for the
// box, and the radius for the sphere and for the capsule on its side. Changing a size in the
// switch below means changing the height in the case list too.
struct DropCase {
    const char* name;
    ColliderKind kind;
    float restHeight; // height of the object's centre when resting on the ground
};

class DropTest : public PhysicsScene, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, DroppedBodyComesToRestOnTheGround) {
    const DropCase& c = GetParam();
    ground();
    GameObject& o = object("dropped", {0.3f, 3.0f, -0.2f});
    switch (c.kind) {
    case ColliderKind::Box: o.addComponent<BoxCollider>().size = {1.0f, 0.6f, 1.0f}; break;
    case ColliderKind::Sphere: o.addComponent<SphereCollider>().radius = 0.4f; break;
    // The radius is left at the collider's default, so the 0.5 in the case list depends on that
    // default. With direction 0 the capsule already lies flat and cannot topple.
    default: o.addComponent<CapsuleCollider>().direction = 0; break; // lying along X: radius 0.5
    }
    Rigidbody& body = o.addComponent<Rigidbody>();
    // Half a second of free fall covers about 1.2 m, which puts the centre near 1.8: below the 2.0
    // checked next, yet still well above the ground. The longer run after it leaves time to land,
    // settle and fall asleep.
    run(0.5);
    EXPECT_LT(o.transform().position().y, 2.0f) << "it falls";
    run(5.0);
    const glm::vec3 p = o.transform().position();
    EXPECT_NEAR(p.y, c.restHeight, 0.02f);
    EXPECT_NEAR(p.x, 0.3f, 0.05f) << "a straight drop does not wander off";
    EXPECT_NEAR(p.z, -0.2f, 0.05f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
    EXPECT_TRUE(body.isSleeping()) << "a body at rest falls asleep";
    EXPECT_EQ(body.position(), p) << "the body's pose is written back to the transform";
}

// The lambda turns the case name into the test's suffix. GoogleTest accepts only letters, digits
// and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Shapes, DropTest,
                         ::testing::Values(DropCase{"box", ColliderKind::Box, 0.3f},
                                           DropCase{"sphere", ColliderKind::Sphere, 0.4f},
                                           DropCase{"capsule", ColliderKind::Capsule, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row per ForceMode, with the velocity that a single step must produce. The two changes are
// worked out by hand from the mass, inertia and step length, so the test does not lean on the
// engine's own arithmetic.
struct ModeCase {
    const char* name;
    ForceMode mode;
    float linearChange;  // m/s after one step of addForce(10 along x) on 2 kg
    float angularChange; // rad/s after one step of addTorque(1 about y) on a 2 kg sphere of radius 0.5
};

class ForceModeTest : public PhysicsScene, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModeTest, ForceAndTorqueChangeVelocityByMode) {
    const ModeCase& c = GetParam();
    GameObject& o = sphere("ball", {0, 10, 0}, 0.5f, 2.0f);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    // With gravity and angular drag off, the force and the torque are the only things expected to
    // change the velocities read below.
    body.setUseGravity(false);
    body.setAngularDrag(0.0f);
    steps(1); // the body is built
    body.addForce({10.0f, 0.0f, 0.0f}, c.mode);
    body.addTorque({0.0f, 1.0f, 0.0f}, c.mode); // sphere inertia 0.4 m r² = 0.2 kg m²
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.linearChange, 1e-4f);
    EXPECT_NEAR(body.angularVelocity().y, c.angularChange, 1e-3f);
    // No force is added before this second step, so the velocity must stay as it was. A force kept
    // by mistake would double it, from 0.1 to 0.2 m/s in Force mode.
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.linearChange, 1e-4f) << "forces last one step";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ModeCase{"Force", ForceMode::Force, 10.0f / 2.0f * 0.02f,
                                                    1.0f / 0.2f * 0.02f},
                                           ModeCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f, 0.02f},
                                           ModeCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f, 1.0f / 0.2f},
                                           ModeCase{"VelocityChange", ForceMode::VelocityChange, 10.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, RelativeConstantForcePushesAlongTheBodysOwnAxisAfterItTurns) {
    GameObject& o = box("craft", {0, 10, 0}, {1, 1, 1}, 1.0f);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    auto& push = o.addComponent<ConstantForce>();
    push.relativeForce = {0.0f, 0.0f, 2.0f}; // forward, 2 N on 1 kg
    run(0.5);
    // 2 N on 1 kg for 0.5 s gives 1 m/s. One step adds 0.04 m/s, more than the tolerance of 0.03,
    // so a push that is missed or applied twice shows up.
    EXPECT_NEAR(body.velocity().z, 1.0f, 0.03f);
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-4f);

    // Clearing the velocity before each new phase lets the next check measure only the pushes that
    // follow it.
    body.setVelocity(glm::vec3(0.0f));
    o.transform().setRotation(angleAxis(90.0f, kUp)); // forward turns to +X
    steps(25);                                        // 25 pushes of 2 N for 0.02 s
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f) << "the push follows the body's forward";
    EXPECT_NEAR(body.velocity().z, 0.0f, 1e-3f);

    // The relative force has to be cleared first, or both would act together. Then 50 steps of 1 N
    // on 1 kg give 50 × 0.02 = 1 m/s along Y, although the body is still turned by 90 degrees.
    push.relativeForce = glm::vec3(0.0f);
    push.force = {0.0f, 1.0f, 0.0f};
    body.setVelocity(glm::vec3(0.0f));
    steps(50);
    EXPECT_NEAR(body.velocity().y, 1.0f, 1e-4f) << "the world-space force ignores the turn";
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, DragScalesVelocityEachStep) {
    GameObject& o = sphere("ball", {0, 10, 0}, 0.5f, 1.0f);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setDrag(5.0f);
    // This step comes before the velocity is set, so exactly ten steps of drag count. Each divides
    // the speed by 1.1, which leaves about 3.86 of the 10 m/s.
    steps(1);
    body.setVelocity({10.0f, 0.0f, 0.0f});
    steps(10);
    // 1 / (1 + drag × dt) per step.
    EXPECT_NEAR(body.velocity().x, 10.0f * std::pow(1.0f / (1.0f + 5.0f * 0.02f), 10.0f), 1e-3f);
}

// Both ways of releasing the body must give the same fall, so the cases differ only in how the
// flag is cleared.
struct ReleaseCase {
    const char* name;
    bool throughSetter; // setIsKinematic(false), or a direct write of the field
};

class KinematicReleaseTest : public PhysicsScene, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(KinematicReleaseTest, ReleasedKinematicBodyStartsToFall) {
    GameObject& o = box("diver", {0, 50, 0}, {1, 2, 1}, 80.0f);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    body.setIsKinematic(true);
    // The force must not be stored for later either: one step of it after the release would add
    // 1000 / 80 × 0.02 = 0.25 m/s, far outside the 0.01 allowed at the end.
    body.addForce({0, 1000, 0}); // kinematic bodies ignore forces
    run(1.0);
    EXPECT_EQ(o.transform().position(), glm::vec3(0, 50, 0));
    EXPECT_FALSE(body.isSleeping());

    if (GetParam().throughSetter) {
        body.setIsKinematic(false);
    } else {
        body.isKinematic = false;
    }
    // The steps are counted rather than assumed, since the expected fall depends on exactly how
    // many were taken.
    const auto before = world.time().fixedStepCount();
    run(1.0);
    // Free fall from rest, as the fixed step integrates it: v grows by g dt each step, then moves the body.
    const float n = static_cast<float>(world.time().fixedStepCount() - before);
    // For 50 steps of 0.02 s this is a drop of about 5.00 m, where the continuous formula g t² / 2
    // gives 4.905. The tolerance of 0.01 tells the two apart.
    EXPECT_NEAR(o.transform().position().y, 50.0f - 9.81f * kStep * kStep * n * (n + 1.0f) / 2.0f, 0.01f);
    EXPECT_NEAR(body.velocity().y, -9.81f * kStep * n, 0.01f);
}

// The "field" case bypasses the setter, so the step itself has to notice that the flag has
// changed.
INSTANTIATE_TEST_SUITE_P(Ways, KinematicReleaseTest,
                         ::testing::Values(ReleaseCase{"setter", true}, ReleaseCase{"field", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, KinematicBodyMovedByMovePositionPushesDynamicBodies) {
    ground();
    GameObject& pusher = box("pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Rigidbody& kinematic = *pusher.getComponent<Rigidbody>();
    kinematic.setIsKinematic(true);
    GameObject& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    run(0.2);
    // Fifty moves of 0.04 m carry the pusher from -2 to 0. The faces start 1 m apart, so contact
    // comes about halfway; at the end the pusher's face is at 0.5, which puts the crate's centre
    // near 1.0.
    for (int i = 0; i < 50; ++i) {
        // Each target is measured from the current position, so the pusher arrives only if every
        // step completes the move before it.
        kinematic.movePosition(kinematic.position() + glm::vec3(0.04f, 0.0f, 0.0f)); // 2 m/s
        world.step(kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f) << "the kinematic body went where it was sent";
    EXPECT_GT(crate.transform().position().x, 0.9f) << "the crate was pushed out of the way";
}

TEST_F(RigidbodyTest, ExplosionPushesNearerBodiesHarderAndNothingBeyondItsRadius) {
    const glm::vec3 centre(0, 5, 0);
    std::vector<Rigidbody*> bodies;
    // With a radius of 5 the push falls off linearly: 10 × (1 - 1/5) = 8 at 1 m, 4 at 3 m, and
    // nothing at 6 m. On 1 kg the impulse equals the speed it gives.
    for (float d : {1.0f, 3.0f, 6.0f}) {
        Rigidbody* b =
            sphere("at " + std::to_string(d), centre + glm::vec3(d, 0, 0), 0.25f, 1.0f).getComponent<Rigidbody>();
        b->setUseGravity(false);
        bodies.push_back(b);
    }
    steps(1);
    for (Rigidbody* b : bodies) b->addExplosionForce(10.0f, centre, 5.0f, 0.0f, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(bodies[0]->velocity().x, 10.0f * (1.0f - 1.0f / 5.0f), 0.01f);
    EXPECT_NEAR(bodies[1]->velocity().x, 10.0f * (1.0f - 3.0f / 5.0f), 0.01f);
    EXPECT_EQ(bodies[2]->velocity(), glm::vec3(0.0f)) << "beyond the radius";
    EXPECT_NEAR(bodies[0]->velocity().y, 0.0f, 1e-4f) << "straight away from the centre";

    // The upwards modifier lowers the apparent centre, so the push also lifts.
    bodies[0]->setVelocity(glm::vec3(0.0f));
    // No step follows, because an impulse shows in velocity() at once.
    bodies[0]->addExplosionForce(10.0f, centre, 5.0f, 1.0f, ForceMode::Impulse);
    EXPECT_GT(bodies[0]->velocity().y, 1.0f);
}

TEST_F(RigidbodyTest, ChildCollidersMakeOneBodyWithTheirCentreOfMass) {
    ground();
    GameObject& root = object("cart", {0, 3, 0});
    Rigidbody& body = root.addComponent<Rigidbody>();
    body.mass = 4.0f;
    for (float x : {-1.0f, 1.0f}) {
        GameObject& wheel = object(x < 0 ? "left" : "right", {x, 3, 0}, &root);
        wheel.addComponent<SphereCollider>().radius = 0.25f;
    }
    object("weight", {1, 3, 0}, &root).addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    steps(1);
    // The wheels at -1 and +1 cancel out, so only the box shifts the centre. Even if all three
    // shapes counted equally it would lie at 1/3, above the 0.3 asked for.
    EXPECT_GT(body.centerOfMass().x, 0.3f) << "the extra box on the right pulls the centre over";
    // The centre of mass is in the body's own space: its y is 0 although the cart hangs near 3.
    EXPECT_NEAR(body.centerOfMass().y, 0.0f, 1e-5f);

    const auto hit = physics().raycast({1, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, &body) << "a child collider reports the body it moves with";
    EXPECT_EQ(hit->transform, &root.transform());
    EXPECT_EQ(hit->collider->gameObject().name(), "weight");

    run(3.0);
    EXPECT_NEAR(root.transform().position().y, 0.25f, 0.03f) << "the wheels rest on the ground";
    EXPECT_NEAR(world.find("cart/left")->transform().position().y, 0.25f, 0.03f) << "children move with the body";
}

TEST_F(RigidbodyTest, MovingADynamicBodysTransformTeleportsIt) {
    ground();
    GameObject& o = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    run(3.0);
    // The crate has to be asleep here, or the fall further down would not show that the teleport
    // wakes it.
    ASSERT_TRUE(o.getComponent<Rigidbody>()->isSleeping());
    o.transform().setPosition({5, 4, 0});
    const auto hit = physics().raycast({5, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit) << "queries see the new place before any step";
    // The cube's centre is at 4 and its half-height is 0.5, so the ray from above meets the top
    // face at 4.5.
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);
    run(2.0);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f) << "it woke up and fell from there";
    EXPECT_NEAR(o.transform().position().x, 5.0f, 0.02f);
}

TEST_F(RigidbodyTest, SleepingBodiesWakeWhenPushedAndFreezeRotationStopsTurning) {
    ground();
    GameObject& o = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    steps(1);
    body.sleep();
    EXPECT_TRUE(body.isSleeping());
    body.setFreezeRotation(true);
    body.addTorque({0, 50, 0}, ForceMode::VelocityChange);
    body.addForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(body.isSleeping());
    // Starting at 5 m/s and slowed by gravity, five steps lift the crate by about 0.44 m, from 0.5
    // to roughly 0.94. It is still rising, so no contact disturbs the rotation checks.
    steps(5);
    EXPECT_GT(o.transform().position().y, 0.8f);
    EXPECT_EQ(body.angularVelocity(), glm::vec3(0.0f));
    EXPECT_LT(angle(o.transform().rotation(), kIdentityRotation), 1e-3f);
}

} // namespace
} // namespace df::test
