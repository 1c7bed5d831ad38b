// The kit NPC's mind on real physics and navigation: idling then patrolling in order, seeing the player only in
// its view cone and line of sight, hearing shots within their radius, chasing around a wall, shooting with its
// accuracy, the fight and the rounds going on after pause and resume, and a squad sharing its leader's target.
#include "npc_scene.h"

#include "platform/engine/debug_draw.h"
#include "platform/kit/squad_leader.h"
#include "platform/kit/target_marker.h"

#include <gtest/gtest.h>

#include <vector>

namespace df::test {
namespace {

// NPCs are placed on the baked floor with a player to notice, the world is stepped, and the mind's
// state, target, waypoint index and shot count are read back. What a mind sees or hears gives it a
// target, the target moves it to chase or attack, and without one it idles and walks its
// waypoints. Tests of hearing first assert that there is no target, so that sight cannot explain
// the one that appears later. Pausing switches the mind off, and it must be marked as spawned
// before it is switched on again, or it would begin with the idle of a fresh spawn.
class NpcAiTest : public NpcScene {
protected:
    // As the mission's pause and resume do: the mind off, then marked spawned and on again.
    void pauseAndResume(NpcAi& mind, double pausedFor) {
        mind.setEnabled(false);
        run(pausedFor);
        mind.markSpawned();
        mind.setEnabled(true);
    }
};

TEST_F(NpcAiTest, IdlesThenPatrolsItsWaypointsInOrder) {
    KitNpc& npc = spawnNpc({0, 0, -10});
    NpcAi& mind = ai(npc);
    const std::vector<glm::vec3> points = {{6, 0, -10}, {6, 0, -3}, {-6, 0, -3}};
    // Waypoints are added in the order of points, so the mind's index can be used to look up the
    // same place in points.
    for (const glm::vec3& p : points) mind.waypoints.emplace_back(waypoint(p));
    mind.idleTime = 1.0f;
    mind.waypointWait = 0.5f;

    // The run stops 0.1 s short of the one second of idling set above.
    run(0.9);
    EXPECT_EQ(mind.state(), NpcState::Idle);
    EXPECT_LT(flatDistance(npc.transform().position(), {0, 0, -10}), 0.05f) << "it stands while idling";

    // Every time the index moves on, the NPC stands at the waypoint it leaves.
    std::vector<int> visited;
    int heading = mind.waypointIndex();
    // Five departures from three points show the index wrapping round to 0. The cap of 1500 frames
    // is 30 s, in which the NPC has to cover about 46 m between the points besides its waits.
    for (int frame = 0; frame < 1500 && visited.size() < 5; ++frame) {
        steps(1);
        if (mind.waypointIndex() == heading) continue;
        // The index has only just changed, so heading still names the waypoint being left, and the
        // NPC should be within reach of it with 0.1 m to spare.
        EXPECT_LT(flatDistance(npc.transform().position(), points[heading]), mind.waypointReach + 0.1f)
            << "left waypoint " << heading << " without reaching it";
        visited.push_back(heading);
        heading = mind.waypointIndex();
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(mind.state(), NpcState::Patrol);
}

struct SightCase {
    const char* name;
    glm::vec3 player;   // the NPC stands at the origin facing +Z, with a 120° view cone
    float viewDistance; // metres
    bool wall;          // a wall across z = 5 between them
    bool seen;
};

class NpcSightTest : public NpcScene, public ::testing::WithParamInterface<SightCase> {};

TEST_P(NpcSightTest, NoticesThePlayerOnlyInItsViewConeAndLineOfSight) {
    const SightCase& c = GetParam();
    // The wall stands 3 m high and 12 m wide, well above the player's eyes at 1.6 m.
    if (c.wall) box("Wall", {0, 1.5f, 5}, {12, 3, 0.4f});
    NpcTarget player = target(c.player);
    KitNpc& npc = spawnNpc({0, 0, 0});
    NpcAi& mind = ai(npc);
    mind.viewDistance = c.viewDistance;
    // The cases are laid out for this angle, which allows 60 degrees to either side: 45 degrees
    // off is inside and 72 is outside. Another default would make them meaningless, so the test
    // stops here.
    ASSERT_EQ(mind.viewAngle, 120.0f);

    run(0.5);
    EXPECT_EQ(mind.canSee(*player.marker), c.seen);
    EXPECT_EQ(mind.target(), c.seen ? player.marker : nullptr);
    // Whether it attacks or closes in first is left open, since noticing is what matters here. An
    // unseen player must lead to neither state.
    EXPECT_EQ(mind.state() == NpcState::Attack || mind.state() == NpcState::Chase, c.seen)
        << npcStateName(mind.state());

    // Its intent as the debug view draws it: the state, the two edges of the cone, and a line to the target.
    DebugDrawList draw;
    NpcAi::debugDraw(*world, draw);
    ASSERT_EQ(draw.labels().size(), 1u);
    EXPECT_EQ(draw.labels()[0].text, npcStateName(mind.state()));
    // The two cone edges are drawn either way and the line to the target comes third, so index 2
    // exists only when the player is seen.
    ASSERT_EQ(draw.lines().size(), c.seen ? 3u : 2u);
    if (c.seen) {
        EXPECT_LT(glm::distance(draw.lines()[2].to, player.marker->targetPosition()), 0.05f);
    }
}

// Each unseen case fails on one condition alone. At 15 m straight ahead with a view distance of 12
// m, for example, the angle and the line of sight are both fine.
INSTANTIATE_TEST_SUITE_P(Cases, NpcSightTest,
                         ::testing::Values(SightCase{"ahead", {0, 0, 10}, 30.0f, false, true},
                                           SightCase{"insideTheCone", {8, 0, 8}, 30.0f, false, true},     // 45° off
                                           SightCase{"outsideTheCone", {9, 0, 3}, 30.0f, false, false},   // 72° off
                                           SightCase{"behind", {0, 0, -4}, 30.0f, false, false},
                                           SightCase{"beyondViewDistance", {0, 0, 15}, 12.0f, false, false},
                                           SightCase{"throughAWall", {0, 0, 10}, 30.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HearingCase {
    const char* name;
    float radius; // of the shot fired where the player stands, 8 m behind the NPC
    bool heard;
};

class NpcHearingTest : public NpcScene, public ::testing::WithParamInterface<HearingCase> {};

TEST_P(NpcHearingTest, NoticesAShotWithinItsRadius) {
    const HearingCase& c = GetParam();
    NpcTarget player = target({0, 0, -8});
    KitNpc& npc = spawnNpc({0, 0, 0});
    NpcAi& mind = ai(npc);
    run(0.5);
    ASSERT_EQ(mind.target(), nullptr) << "the player stands behind it";

    // The shot comes from the player's own position, 8 m behind the NPC, so a radius of 8.05 m
    // just reaches it and 7.5 m does not.
    NpcAi::hearShot(*world, player.rig.object->transform().position(), c.radius);
    run(2.0);
    EXPECT_EQ(mind.target(), c.heard ? player.marker : nullptr);
    // Heard, it turns round and fires at the player; unheard, it still idles.
    EXPECT_EQ(mind.state(), c.heard ? NpcState::Attack : NpcState::Idle) << npcStateName(mind.state());
    EXPECT_EQ(mind.shotsFired() > 0, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, NpcHearingTest,
                         ::testing::Values(HearingCase{"withinRadius", 10.0f, true},
                                           HearingCase{"atTheEdge", 8.05f, true},
                                           HearingCase{"outOfRadius", 7.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcAiTest, ChasesAroundAWallOnTheNavigationMesh) {
    box("Wall", {0, 1.5f, 0}, {10, 3, 0.5f});
    // The floor was baked before the wall existed. Without baking again, the path would lead
    // straight through the wall.
    rebakeNav();
    NpcTarget player = target({0, 0, 6});
    KitNpc& npc = spawnNpc({0, 0, -4});
    NpcAi& mind = ai(npc);
    run(0.5);
    ASSERT_EQ(mind.target(), nullptr) << "the wall hides the player";

    // The shot is 10 m from the NPC and its radius is 20 m, so it is heard although the wall
    // blocks the view.
    NpcAi::hearShot(*world, player.rig.object->transform().position(), 20.0f);
    float widest = 0.0f;
    bool attacked = false;
    for (int frame = 0; frame < 600 && !attacked; ++frame) {
        steps(1);
        const glm::vec3 p = npc.transform().position();
        // The wall covers 5 m to each side in x and 0.25 m in z, and the NPC's centre must keep
        // 0.2 m clear of that. At (5.1, 0.3) it would fail, while at (5.3, 0) it is past the end
        // and passes.
        EXPECT_FALSE(std::abs(p.x) < 5.0f + 0.2f && std::abs(p.z) < 0.25f + 0.2f) << "walked into the wall at x "
                                                                                  << p.x << " z " << p.z;
        widest = std::max(widest, std::abs(p.x));
        attacked = mind.state() == NpcState::Attack;
    }
    EXPECT_TRUE(attacked) << "it came round the wall and saw the player; state " << npcStateName(mind.state());
    // The bound is a little under the wall's half-length of 5 m because the loop stops at the
    // first attack, which may come before the NPC has passed the end.
    EXPECT_GT(widest, 4.5f) << "it went round the end of the wall";
    EXPECT_TRUE(mind.canSee(*player.marker));
}

struct AimCase {
    const char* name;
    float accuracy;
    float distance; // metres between the NPC and the player
    float minHitShare, maxHitShare;
};

class NpcAimTest : public NpcScene, public ::testing::WithParamInterface<AimCase> {};

TEST_P(NpcAimTest, FiresAtThePlayerWithItsAccuracy) {
    const AimCase& c = GetParam();
    // The NPC stands at z = -12 so that even the 25 m case, with the player at z = 13, fits on a
    // floor reaching 20 m each way.
    NpcTarget player = target({0, 0, -12.0f + c.distance});
    KitNpc& npc = spawnNpc({0, 0, -12});
    NpcAi& mind = ai(npc);
    mind.accuracy = c.accuracy;
    // With one point of damage per hit, the hit points lost are the number of hits. Ten rounds a
    // second for 4 s is about 40 shots, too few to kill a player with 100 points.
    mind.damage = 1.0f;
    mind.fireRate = 10.0f;
    mind.attackRange = 30.0f;

    run(4.0);
    const int shots = mind.shotsFired();
    const float hits = player.rig.player->maximumHitPoints - player.rig.player->hitPoints;
    // About a second is allowed for noticing and aiming. The check also keeps the division below
    // away from zero and from a sample too small to judge.
    ASSERT_GE(shots, 30);
    const float share = hits / static_cast<float>(shots);
    EXPECT_GE(share, c.minHitShare) << hits << " hits of " << shots;
    EXPECT_LE(share, c.maxHitShare) << hits << " hits of " << shots;
    EXPECT_FALSE(player.rig.player->dead());
    EXPECT_FALSE(world->system<TracerSystem>()->tracers().empty()) << "shots leave tracers";
}

// A lower and upper share of 1 means that not one shot may miss. At zero accuracy up to 0.3 is
// accepted, which is 12 hits in 40 shots.
INSTANTIATE_TEST_SUITE_P(Cases, NpcAimTest,
                         ::testing::Values(AimCase{"accuracyOneHitsEveryShot", 1.0f, 10.0f, 1.0f, 1.0f},
                                           AimCase{"accuracyZeroMostlyMissesAtRange", 0.0f, 25.0f, 0.0f, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcAiTest, ResumedMidFightItFightsOn) {
    NpcTarget player = target({0, 0, 8});
    KitNpc& npc = spawnNpc({0, 0, 0});
    NpcAi& mind = ai(npc);
    run(2.0);
    ASSERT_EQ(mind.state(), NpcState::Attack);
    ASSERT_EQ(mind.target(), player.marker);
    const int shots = mind.shotsFired();
    ASSERT_GT(shots, 0);

    pauseAndResume(mind, 1.0);
    EXPECT_EQ(mind.shotsFired(), shots) << "a paused NPC holds its fire";
    // A single frame is enough, so the target and the attack must be back at once.
    steps(1);
    EXPECT_EQ(mind.target(), player.marker);
    EXPECT_EQ(mind.state(), NpcState::Attack);
    run(1.0);
    EXPECT_GT(mind.shotsFired(), shots) << "and fires again at once, with no idle of a fresh spawn";
}

TEST_F(NpcAiTest, ResumedOnItsRoundsItWalksOnToTheWaypointItWasHeadingFor) {
    KitNpc& npc = spawnNpc({0, 0, 0});
    NpcAi& mind = ai(npc);
    mind.idleTime = 0.5f;
    mind.waypointWait = 0.2f;
    const glm::vec3 second{6, 0, 6};
    mind.waypoints = {Handle<GameObject>(waypoint({6, 0, 0})), Handle<GameObject>(waypoint(second)),
                      Handle<GameObject>(waypoint({-6, 0, 0}))};
    for (int frame = 0; frame < 600 && mind.waypointIndex() != 1; ++frame) steps(1);
    ASSERT_EQ(mind.waypointIndex(), 1);
    // Half a second is longer than the 0.2 s wait at a waypoint, so the pause catches the NPC on
    // its way to the second one.
    run(0.5);
    const glm::vec3 pausedAt = npc.transform().position();

    pauseAndResume(mind, 1.0);
    EXPECT_LT(flatDistance(npc.transform().position(), pausedAt), 0.05f) << "it stood while paused";
    steps(1);
    EXPECT_EQ(mind.state(), NpcState::Patrol);
    // The index must survive the pause; going back to 0 would mean the rounds had started over.
    EXPECT_EQ(mind.waypointIndex(), 1);
    for (int frame = 0; frame < 400 && mind.waypointIndex() == 1; ++frame) steps(1);
    EXPECT_EQ(mind.waypointIndex(), 2);
    EXPECT_LT(flatDistance(npc.transform().position(), second), mind.waypointReach + 0.1f)
        << "it reached the waypoint it was walking to before the pause";
}

TEST_F(NpcAiTest, SquadKeepsFormationAndTakesTheLeadersTarget) {
    // The player stands behind the whole squad, which faces and walks towards +Z, so nobody sees
    // him on the way.
    NpcTarget player = target({0, 0, -15});
    KitNpc& leader = spawnNpc({0, 0, 0});
    KitNpc& left = spawnNpc({-4, 0, -6});
    KitNpc& right = spawnNpc({4, 0, -8});
    auto& squad = leader.gameObject().addComponent<SquadLeader>();
    // The order of followers is the order of formation places: left takes point 0 and right takes
    // point 1.
    squad.followers = {Handle<NpcAi>(&ai(left)), Handle<NpcAi>(&ai(right))};
    ai(leader).waypoints = {Handle<GameObject>(waypoint({0, 0, 10}))};
    ai(leader).idleTime = 0.0f;

    run(8.0);
    // The squad must still be without a target here, or the one found below would not prove that
    // the shot was heard.
    ASSERT_EQ(ai(leader).target(), nullptr);
    EXPECT_LT(flatDistance(left.transform().position(), squad.formationPoint(0)), 1.0f);
    EXPECT_LT(flatDistance(right.transform().position(), squad.formationPoint(1)), 1.0f);
    EXPECT_LT(left.transform().position().z, leader.transform().position().z) << "followers walk behind";

    // Only the leader hears the shot; the followers take its target at once.
    NpcAi::hearShot(*world, leader.transform().position() + glm::vec3(0, 0, 1), 1.5f);
    // Two frames let a follower that is updated before its leader pick up the new target on the
    // second.
    steps(2);
    ASSERT_EQ(ai(leader).target(), player.marker);
    EXPECT_EQ(ai(left).target(), player.marker);
    EXPECT_EQ(ai(right).target(), player.marker);
}

} // namespace
} // namespace df::test
