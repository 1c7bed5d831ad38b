// WaypointMover: a character walking its waypoints on the navigation mesh, paused for a time, held by a pause
// of 0 until resumed, and finishing its route once.
#include "npc_scene.h"

#include "platform/kit/waypoint_mover.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

// Puts one walker with a NavMeshAgent and a WaypointMover at x = -10 and lets simulated time run.
// Its route is 20 m along x and then 10 m along z, about 15 s at 2 m/s. Distance covered over a
// stretch of time is the main measure, so a pause shows as almost no ground gained. The mover's
// end-of-route event only bumps a counter, which shows that it came once.
class WaypointMoverTest : public NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        GameObject& walker = world->createObject("Companion");
        walker.transform().setPosition({-10, 0, 0});
        agent = &walker.addComponent<NavMeshAgent>();
        agent->speed = 2.0f;
        mover = &walker.addComponent<WaypointMover>();
        mover->waypoints = {Handle<GameObject>(waypoint({10, 0, 0})), Handle<GameObject>(waypoint({10, 0, 10}))};
        mover->onFinished.addListener([this] { ++finishes; });
    }
    glm::vec3 at() const { return agent->transform().position(); }
    // Metres walked over `seconds`.
    float walked(double seconds) {
        const glm::vec3 from = at();
        run(seconds);
        return flatDistance(from, at());
    }

    NavMeshAgent* agent = nullptr;
    WaypointMover* mover = nullptr;
    int finishes = 0;
};

TEST_F(WaypointMoverTest, PausesForAGivenTimeThenWalksOn) {
    EXPECT_GT(walked(2.0), 2.5f);
    mover->pause(1.5f);
    EXPECT_TRUE(mover->paused());
    EXPECT_LT(walked(1.4), 0.05f);
    // 1.4 s of the 1.5 s pause are gone; these 0.2 s take the total to 1.6 s, past its end.
    run(0.2);
    EXPECT_FALSE(mover->paused());
    EXPECT_GT(walked(1.0), 1.5f);
}

TEST_F(WaypointMoverTest, APauseOfZeroHoldsItUntilResumed) {
    run(1.0);
    mover->pause(0.0f);
    EXPECT_LT(walked(5.0), 0.05f);
    EXPECT_TRUE(mover->paused());
    mover->resume();
    EXPECT_GT(walked(1.0), 1.5f);
}

TEST_F(WaypointMoverTest, WalksItsWaypointsInOrderAndFinishesOnce) {
    // 11 s allow 22 m, enough for the 20 m leg; with the 7 s below, 36 m exceed the 30 m route.
    run(11.0);
    EXPECT_EQ(mover->waypointIndex(), 1) << "past the first waypoint";
    EXPECT_GT(at().x, 9.0f);
    EXPECT_EQ(finishes, 0);
    run(7.0);
    EXPECT_TRUE(mover->finished());
    EXPECT_EQ(finishes, 1);
    EXPECT_LT(flatDistance(at(), {10, 0, 10}), mover->reachDistance + 0.1f);
    EXPECT_LT(walked(2.0), 0.05f) << "it stays at the end of its route";
}

} // namespace
} // namespace df::test
