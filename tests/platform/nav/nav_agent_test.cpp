// Agents on the real crowd: walking round a wall, stopping, speed changes, avoidance, path queries, leaving
// and rejoining the crowd, joining a mesh that appears later, and frozen time.
#include "nav_scene.h"

#include <algorithm>

namespace df::test {
namespace {

// Walks agents over the scene's test level and checks where they end up, how fast they move and
// whether they still hold a path. A test places an agent, gives it a destination, then advances
// the world with steps, run or walk before it reads the agent again. walk returns early on arrival
// but reports nothing when its time runs out, so the position checks after it are what catch an
// agent that never got there. An agent can only join a mesh that exists, so level comes first,
// except in the one test that delays it on purpose.
class NavAgents : public NavScene {
protected:
    // Runs frames until the agent has arrived or `seconds` have passed; calls `check` after every frame.
    template <class Check>
    void walk(NavMeshAgent& a, double seconds, Check check) {
        // The division is cut down to whole frames, so a duration shorter than kStep runs none.
        for (int frame = 0; frame < static_cast<int>(seconds / kStep); ++frame) {
            steps(1);
            check();
            // Zero velocity alone would also match an agent that has not set off, so it must hold
            // a path and be near its end as well. With a stoppingDistance of 0.5 the walk ends at
            // 0.55 m or less.
            if (a.hasPath() && a.velocity() == glm::vec3(0.0f) && a.remainingDistance() <= a.stoppingDistance + 0.05f)
                return;
        }
    }
};

TEST_F(NavAgents, WalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    level();
    NavMeshAgent& a = agent("Walker", {0, 0, -5});
    a.stoppingDistance = 0.5f;
    ASSERT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_EQ(a.destination(), glm::vec3(0, 0, 5));
    float widest = 0.0f;
    walk(a, 20.0, [&] {
        const glm::vec3 p = a.transform().position();
        // A failed ASSERT leaves only this lambda, so the walk goes on and later frames are still
        // checked.
        ASSERT_FALSE(inWall(p)) << "crossed the wall at " << p.x << "," << p.z;
        // Start and destination both have x = 0, so a straight walk would leave this near 0; only
        // a detour brings it up to the wall's half length.
        widest = std::max(widest, std::abs(p.x));
    });
    const glm::vec3 end = a.transform().position();
    EXPECT_LE(flatDistance(end, {0, 0, 5}), a.stoppingDistance + 0.1f);
    EXPECT_GE(widest, kWallHalfLength); // went round the wall's end
    EXPECT_EQ(a.velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(a.hasPath());
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_LE(a.remainingDistance(), a.stoppingDistance + 0.1f);
    // It faces the way it came in: from the wall's end toward the destination, roughly +Z or toward x = 0.
    EXPECT_GT(glm::dot(a.transform().forward(), glm::normalize(glm::vec3(0, 0, 5) - glm::vec3(end.x > 0 ? 5.5f : -5.5f, 0, 0))), 0.5f);
    // At rest, it stays.
    run(1.0);
    EXPECT_LT(glm::distance(a.transform().position(), end), 0.02f);
}

TEST_F(NavAgents, StoppingHaltsAtOnceAndResumingKeepsTheDestination) {
    level();
    NavMeshAgent& a = agent("Walker", {-8, 0, -5});
    ASSERT_TRUE(a.setDestination({-8, 0, 5}));
    run(1.0);
    // Without this the zero velocity after setStopped would prove nothing, as the agent might
    // never have moved.
    ASSERT_GT(glm::length(a.velocity()), 1.0f);
    a.setStopped(true);
    EXPECT_TRUE(a.isStopped());
    EXPECT_EQ(a.velocity(), glm::vec3(0.0f)); // that same frame
    const glm::vec3 held = a.transform().position();
    run(1.0);
    EXPECT_LT(glm::distance(a.transform().position(), held), 1e-3f);
    // A new destination while stopped is kept, and does not set it going.
    ASSERT_TRUE(a.setDestination({-8, 0, 6}));
    run(0.5);
    EXPECT_LT(glm::distance(a.transform().position(), held), 1e-3f);
    EXPECT_EQ(a.destination(), glm::vec3(-8, 0, 6));

    a.setStopped(false);
    walk(a, 10.0, [] {});
    // The tolerance of 0.1 m tells z = 6 from the first destination at z = 5, so the one given
    // while stopped must have replaced it.
    EXPECT_LE(flatDistance(a.transform().position(), {-8, 0, 6}), 0.1f);
}

TEST_F(NavAgents, ASpeedChangeTakesEffectAtOnce) {
    level();
    struct Case {
        const char* how;
        bool throughSetter;
    };
    for (const Case c : {Case{"setSpeed", true}, Case{"the field", false}}) {
        SCOPED_TRACE(c.how);
        NavMeshAgent& a = agent(c.how, {-8, 0, -8});
        a.setDestination({-8, 0, 8});
        run(1.5);
        ASSERT_NEAR(glm::length(a.velocity()), a.speed, 0.2f);
        if (c.throughSetter) {
            a.setSpeed(1.0f);
            EXPECT_LE(glm::length(a.velocity()), 1.0f + 1e-4f);
        } else {
            // Writing the field runs no code in the agent, so unlike the setter its effect can
            // only be checked after the next frame.
            a.speed = 1.0f;
        }
        const glm::vec3 before = a.transform().position();
        steps(1);
        // At 1 m/s one frame covers at most kStep metres; the 1e-4 is for rounding.
        EXPECT_LE(glm::distance(a.transform().position(), before), 1.0f * kStep + 1e-4f);
        EXPECT_LE(glm::length(a.velocity()), 1.0f + 1e-4f);
        // The next case starts at the same spot in the same world, so this agent has to be out of
        // its way.
        a.gameObject().setActive(false);
    }
}

TEST_F(NavAgents, TwoAgentsCrossingKeepApart) {
    level();
    NavMeshAgent& a = agent("A", {-7, 0, -5});
    NavMeshAgent& b = agent("B", {7, 0, -5});
    // Both walk the line z = -5 in opposite directions, so without avoidance their distance would
    // drop to about zero.
    ASSERT_TRUE(a.setDestination({7, 0, -5}));
    ASSERT_TRUE(b.setDestination({-7, 0, -5}));
    const float apart = a.radius + b.radius;
    float closest = 1e9f;
    // A fixed number of frames, because walk would stop at the first agent's arrival while the
    // other may still be moving.
    for (int frame = 0; frame < 400; ++frame) {
        steps(1);
        closest = std::min(closest, flatDistance(a.transform().position(), b.transform().position()));
    }
    EXPECT_GE(closest, apart - 0.15f);
    EXPECT_LE(flatDistance(a.transform().position(), {7, 0, -5}), 0.3f);
    EXPECT_LE(flatDistance(b.transform().position(), {-7, 0, -5}), 0.3f);
}

TEST_F(NavAgents, ResettingTheSameDestinationAsksForNoPath) {
    level();
    NavMeshAgent& a = agent("Walker", {-8, 0, -5});
    ASSERT_TRUE(a.setDestination({-8, 0, 5}));
    // The count goes up within setDestination itself, as no frame has run yet.
    EXPECT_EQ(a.pathQueryCount(), 1);
    steps(5);
    EXPECT_TRUE(a.setDestination({-8, 0, 5}));
    // Floats near 8 lie less than 1e-6 apart, so this is a different value, yet near enough to
    // count as the same destination. The 1 m change below is not.
    EXPECT_TRUE(a.setDestination({-8 + 5e-5f, 0, 5}));
    EXPECT_EQ(a.pathQueryCount(), 1);
    EXPECT_TRUE(a.setDestination({-8, 0, 4}));
    EXPECT_EQ(a.pathQueryCount(), 2);
    // Off the mesh: refused, and the agent has no path.
    EXPECT_FALSE(a.setDestination({60, 0, 0}));
    EXPECT_FALSE(a.hasPath());
}

TEST_F(NavAgents, DeactivatedItLeavesTheCrowdAndActivatedItRejoinsWhereItStands) {
    level();
    NavMeshAgent& a = agent("Walker", {-8, 0, -5});
    NavMeshAgent& other = agent("Other", {-6, 0, 6});
    a.setDestination({-8, 0, 5});
    run(0.5);
    a.gameObject().setActive(false);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(nav().crowd().getAgentCount() > 0, true);
    int inCrowd = 0;
    // Detour's getAgentCount gives the size of the agent pool, not the number in use, so the
    // active slots are counted one by one.
    for (int i = 0; i < nav().crowd().getAgentCount(); ++i) inCrowd += nav().crowd().getAgent(i)->active ? 1 : 0;
    EXPECT_EQ(inCrowd, 1); // only the other agent
    // Moved while out of the crowd, so a rejoin at the old crowd position would show up in the
    // nextPosition check.
    a.transform().setPosition({7, 0, 7});
    run(0.5);
    a.gameObject().setActive(true);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_LT(flatDistance(a.nextPosition(), {7, 0, 7}), 0.05f);
    a.resetPath();
    ASSERT_TRUE(a.setDestination({7, 0, 3}));
    walk(a, 5.0, [] {});
    EXPECT_LE(flatDistance(a.transform().position(), {7, 0, 3}), 0.1f);
    EXPECT_TRUE(other.isOnNavMesh());
}

TEST_F(NavAgents, AnAgentAddedBeforeAnyMeshJoinsWhenOneAppears) {
    NavMeshAgent& a = agent("Early", {-8, 0.2f, -5});
    // False means there is no path yet, not that the request is lost: nothing later in the test
    // sets it again.
    EXPECT_FALSE(a.setDestination({-8, 0, 5}));
    steps(2);
    EXPECT_FALSE(a.isOnNavMesh());
    level();
    steps(1);
    ASSERT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.15f); // snapped down onto the floor
    walk(a, 10.0, [] {}); // the destination it was given before goes along
    EXPECT_LE(flatDistance(a.transform().position(), {-8, 0, 5}), 0.1f);
}

TEST_F(NavAgents, ATinyTimeScaleFreezesAgentsAndWarpMovesWithoutWalking) {
    level();
    NavMeshAgent& a = agent("Walker", {-8, 0, -5});
    a.setDestination({-8, 0, 5});
    run(0.5);
    // Two seconds at this scale come to 2e-7 s, in which even an agent at several metres per
    // second moves far less than the 1e-4 m allowed.
    world->time().setTimeScale(0.0000001f);
    const glm::vec3 held = a.transform().position();
    run(2.0);
    EXPECT_LT(glm::distance(a.transform().position(), held), 1e-4f);

    world->time().setTimeScale(1.0f);
    ASSERT_TRUE(a.warp({8, 0, 8}));
    EXPECT_FALSE(a.hasPath());
    steps(1);
    EXPECT_LT(flatDistance(a.transform().position(), {8, 0, 8}), 0.05f);
    // A refused warp also takes the agent off the mesh, so a caller cannot count on it staying
    // where it was.
    EXPECT_FALSE(a.warp({60, 0, 60}));
    EXPECT_FALSE(a.isOnNavMesh());
}

} // namespace
} // namespace df::test
