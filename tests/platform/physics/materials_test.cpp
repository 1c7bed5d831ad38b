// Physics materials: bounciness and friction, combined per pair by the surfaces' modes, the static friction
// that holds a resting contact, and the part of a compound body that touches deciding its own surface.
#include "physics_scene.h"
#include "platform/engine/math.h"

#include <algorithm>

namespace df::test {
namespace {

using MaterialTest = PhysicsScene;

PhysicsMaterial bouncy(float bounciness, PhysicsMaterialCombine mode = PhysicsMaterialCombine::Average) {
    PhysicsMaterial m;
    m.bounciness = bounciness;
    m.bounceCombine = mode;
    return m;
}

PhysicsMaterial rough(float dynamicFriction, float staticFriction) {
    PhysicsMaterial m;
    m.dynamicFriction = dynamicFriction;
    m.staticFriction = staticFriction;
    return m;
}

struct Bounce {
    const char* name;
    PhysicsMaterial ball;
    PhysicsMaterial floor;
    float combined; // the pair's bounciness the modes give
};

class BounceTest : public PhysicsScene, public ::testing::WithParamInterface<Bounce> {};

// A ball dropped from 2 m comes back up to about bounciness² × 2 m. Contacts are found ahead of touching, so a
// bounce may start up to one step's fall (12 cm here) above the floor.
TEST_P(BounceTest, ADroppedBallBouncesBackToTheHeightItsPairAllows) {
    const Bounce& c = GetParam();
    GameObject& floor = ground();
    floor.getComponent<BoxCollider>()->setMaterial(c.floor);
    GameObject& ball = sphere("ball", {0, 2.25f, 0}, 0.25f, 1.0f);
    ball.getComponent<SphereCollider>()->material = c.ball; // a direct write counts from the next step
    ball.addComponent<EventLog>(journal);

    float apex = 0.0f;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        const float bottom = ball.transform().position().y - 0.25f;
        if (!journal.empty()) landed = true;
        if (landed) apex = std::max(apex, bottom);
    }
    ASSERT_TRUE(landed);
    const float expected = c.combined * c.combined * 2.0f;
    EXPECT_GT(apex, expected * 0.8f - 0.02f) << "bounced up to " << apex << " m";
    EXPECT_LT(apex, expected * 1.05f + 0.13f) << "bounced up to " << apex << " m";
}

using M = PhysicsMaterialCombine;
INSTANTIATE_TEST_SUITE_P(Pairs, BounceTest,
                         ::testing::Values(Bounce{"BothBouncy", bouncy(0.8f), bouncy(0.8f), 0.8f},
                                           Bounce{"Dead", bouncy(0.0f), bouncy(0.0f), 0.0f},
                                           Bounce{"AverageOfTwo", bouncy(0.8f), bouncy(0.4f), 0.6f},
                                           Bounce{"Minimum", bouncy(0.8f, M::Minimum), bouncy(0.4f), 0.4f},
                                           Bounce{"Maximum", bouncy(0.8f), bouncy(0.4f, M::Maximum), 0.8f},
                                           Bounce{"Multiply", bouncy(0.8f, M::Multiply), bouncy(0.9f), 0.72f},
                                           Bounce{"MaximumOutranksMinimum", bouncy(0.3f, M::Minimum),
                                                  bouncy(0.7f, M::Maximum), 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Slope {
    const char* name;
    PhysicsMaterial surfaces; // the box's and the slope's
    bool slides;
};

class FrictionSlopeTest : public PhysicsScene, public ::testing::WithParamInterface<Slope> {};

// A 30° slope needs a friction of tan 30° ≈ 0.58 to hold a box.
TEST_P(FrictionSlopeTest, ABoxOnASlopeSlidesOrStaysByItsFriction) {
    const Slope& c = GetParam();
    const glm::quat tilt = angleAxis(30.0f, glm::vec3(0, 0, 1));
    const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    GameObject& slope = box("slope", {0, 0, 0}, {20, 1, 4});
    slope.transform().setRotation(tilt);
    slope.getComponent<BoxCollider>()->setMaterial(c.surfaces);
    const glm::vec3 start = up * 0.75f;
    GameObject& crate = box("crate", start, {0.5f, 0.5f, 0.5f}, 2.0f);
    crate.transform().setRotation(tilt);
    crate.getComponent<BoxCollider>()->setMaterial(c.surfaces);
    run(2.0);
    const float moved = glm::length(crate.transform().position() - start);
    if (c.slides) {
        EXPECT_GT(moved, 3.0f) << "slid " << moved << " m";
    } else {
        EXPECT_LT(moved, 0.05f) << "crept " << moved << " m";
    }
}

INSTANTIATE_TEST_SUITE_P(Frictions, FrictionSlopeTest,
                         ::testing::Values(Slope{"Slippery", rough(0.1f, 0.1f), true},
                                           Slope{"Grippy", rough(1.0f, 1.0f), false},
                                           Slope{"HeldOnlyByStaticFriction", rough(0.1f, 0.9f), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sled: a grippy load on top (its first collider) on a runner, on an icy slope. What the runner is made of
// decides: the part that touches brings its own surface, not the body's first.
TEST_F(MaterialTest, ACompoundBodyTouchesWithThePartThatMeetsTheSurface) {
    const glm::quat tilt = angleAxis(30.0f, glm::vec3(0, 0, 1));
    const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    GameObject& slope = box("slope", {0, 0, 0}, {20, 1, 4});
    slope.transform().setRotation(tilt);
    slope.getComponent<BoxCollider>()->setMaterial(rough(0.05f, 0.05f));
    PhysicsMaterial grip = rough(1.5f, 1.5f);
    grip.frictionCombine = PhysicsMaterialCombine::Maximum;
    const glm::vec3 start = up * 0.61f;
    GameObject& sled = object("sled", start);
    sled.transform().setRotation(tilt);
    auto& load = sled.addComponent<BoxCollider>();
    load.size = {0.6f, 0.4f, 0.6f};
    load.center = {0, 0.3f, 0};
    load.setMaterial(grip);
    auto& runner = sled.addComponent<BoxCollider>();
    runner.size = {0.8f, 0.2f, 0.8f};
    runner.setMaterial(grip);
    sled.addComponent<Rigidbody>().mass = 5.0f;
    run(1.0);
    EXPECT_LT(glm::length(sled.transform().position() - start), 0.05f) << "a grippy runner holds";

    runner.setMaterial(rough(0.05f, 0.05f));
    const glm::vec3 held = sled.transform().position();
    run(1.0);
    EXPECT_GT(glm::length(sled.transform().position() - held), 1.0f) << "an icy runner slides, grippy load or not";
}

} // namespace
} // namespace df::test
