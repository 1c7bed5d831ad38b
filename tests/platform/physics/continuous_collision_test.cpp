// Continuous collision: a bullet-sized sphere fired at a thin wall goes through it when only its end points
// are looked at, and stops at it, with the contact reported, when it sweeps.
#include "physics_scene.h"

namespace df::test {
namespace {

struct Shot {
    const char* name;
    CollisionDetectionMode mode;
    bool bySetter; // the setter, or a direct write picked up at the next step
    bool stops;
};

class ContinuousCollisionTest : public PhysicsScene, public ::testing::WithParamInterface<Shot> {};

// 300 m/s is 6 m a step: the discrete test sees the round at z = 6 and z = 12, either side of the wall.
TEST_P(ContinuousCollisionTest, AFastRoundMeetsAThinWallOnlyWhenItSweeps) {
    const Shot& c = GetParam();
    GameObject& wall = box("wall", {0, 0, 10}, {2, 2, 0.1f});
    wall.addComponent<EventLog>(journal);
    // A trigger volume on the way is not a wall: the sweep passes through it.
    box("zone", {0, 0, 4}, {2, 2, 1}).getComponent<BoxCollider>()->isTrigger = true;
    GameObject& round = sphere("round", {0, 0, 0}, 0.025f, 0.01f);
    auto& body = *round.getComponent<Rigidbody>();
    body.useGravity = false;
    if (c.bySetter) {
        body.setCollisionDetectionMode(c.mode);
    } else {
        body.collisionDetectionMode = c.mode;
    }
    steps(1);
    body.setVelocity({0, 0, 300});
    steps(5);
    const float z = round.transform().position().z;
    if (c.stops) {
        EXPECT_LT(z, 10.0f) << "stopped at the wall's near face";
        EXPECT_GT(z, 9.0f) << "and not before it";
        EXPECT_NE(std::find(journal.begin(), journal.end(), "wall hit round"), journal.end());
    } else {
        EXPECT_GT(z, 20.0f) << "went straight through";
        EXPECT_TRUE(journal.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinuousCollisionTest,
                         ::testing::Values(Shot{"Discrete", CollisionDetectionMode::Discrete, true, false},
                                           Shot{"Continuous", CollisionDetectionMode::Continuous, true, true},
                                           Shot{"ContinuousWrittenDirectly", CollisionDetectionMode::Continuous, false,
                                                true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace df::test
