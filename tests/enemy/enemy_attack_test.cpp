// EnemyBehaviourAI's attack: shots and what they cost the player, the cover cycle of a hiding enemy, the
// change of place, the choice of a grenade, the throw on the animation's events and the grenade's launch.
#include "enemy_scene.h"
#include "grenade_templates.h"

#include "enemy/hide_location_script.h"
#include "platform/fx/tracer_system.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace df::test {
namespace {

constexpr int kCoverLayer = 9;
constexpr float kGrenadeDamage = 30.0f;
constexpr float kGrenadeRange = 6.0f;

class EnemyAttackTest : public EnemyScene {
protected:
    // Frame by frame until `done` holds, at most `seconds`; the seconds it took, or -1 when it never did.
    // `each` runs after every frame.
    double runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        const double from = world->time().time();
        for (int i = 0; i < static_cast<int>(seconds / kEnemyFrame); ++i) {
            steps(1);
            if (each) each();
            if (done()) return world->time().time() - from;
        }
        return -1.0;
    }
    void writeGrenade() {
        writeTemplate(kBlastTemplateName, kBlastTemplate);
        writeTemplate(kGrenadeTemplateName, grenadeTemplate(kGrenadeDamage, kGrenadeRange, 100.0f));
    }
};

TEST_F(EnemyAttackTest, EveryHitCostsThePlayerTwoAndShotsIntoAWallCountWithoutDamage) {
    PlayerRig& rig = player({0, 0, 10});
    SoldierRig s = soldier({0, 0, 0});
    s.values().shootAccuracy = 0.6f; // most shots on the player's capsule
    ASSERT_FALSE(EnemyBehaviourAI::IsFirstFire);
    auto hits = [] { return log::count("Player Hitted !"); };

    // In the open: every hit shows the muzzle flash and a tracer, and costs 2.
    int seenHits = 0;
    int flashesOnHits = 0;
    int tracersOnHits = 0;
    runUntil([] { return false; }, 6.0, [&] {
        if (hits() == seenHits) return;
        seenHits = hits();
        flashesOnHits += s.muzzleFlash->activeSelf() ? 1 : 0;
        tracersOnHits += world->system<TracerSystem>()->tracers().empty() ? 0 : 1;
    });
    EXPECT_TRUE(EnemyBehaviourAI::IsFirstFire);
    ASSERT_GT(seenHits, 2);
    EXPECT_EQ(flashesOnHits, seenHits);
    EXPECT_EQ(tracersOnHits, seenHits);
    EXPECT_EQ(log::count("Uff"), seenHits);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f - 2.0f * static_cast<float>(seenHits));
    EXPECT_GE(s.values().shootCount, seenHits);

    // Behind a wall: the shots still count, nothing reaches the player, no flash.
    box("Wall", {0.0f, 1.5f, 5.0f}, {4.0f, 3.0f, 0.5f});
    log::clearCaptured();
    const float hitPointsBefore = rig.player->hitPoints;
    const int countedBefore = s.values().shootCount;
    bool flashed = false;
    runUntil([] { return false; }, 6.0, [&] { flashed = flashed || s.muzzleFlash->activeSelf(); });
    EXPECT_EQ(hits(), 0);
    EXPECT_FALSE(flashed);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, hitPointsBefore);
    // About one pass each 0.55 s (0.5 s between passes, 0.05 s after a counted shot).
    EXPECT_GE(s.values().shootCount - countedBefore, 8);
    EXPECT_LE(s.values().shootCount - countedBefore, 11);
}

TEST_F(EnemyAttackTest, HidingEnemyWaitsInCoverStepsOutForFourShotsAndGoesBack) {
    // The cover of the worked example lifted onto the floor: a 2 x 2 x 2 box with the player 10 ahead.
    GameObject& cover = box("Cover", {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, kCoverLayer);
    cover.addComponent<HideLocationScript>();
    rebakeNav();
    PlayerRig& rig = player({0, 0, 10});
    SoldierRig s = soldier({0, 0, -25});
    s.flags().isHideable = true;
    s.values().HideLayer = static_cast<std::int32_t>(layerBit(kCoverLayer));
    auto idle = [&] { return trueStateFlags(*s.animator) == std::vector<std::string>{"IsIdel"}; };

    // It runs to cover and opens fire on arrival.
    ASSERT_GT(runUntil([&] { return s.flags().isStartShooting; }, 20.0), 0.0);
    ASSERT_TRUE(s.ai->IsLocationSet);
    const glm::vec3 coverSpot = s.position();
    EXPECT_LT(glm::distance(coverSpot, s.ai->myAgentDestination), 2.0f);
    const glm::vec3 shootPosition = s.ai->ShootPosition;
    ASSERT_GT(glm::distance(coverSpot, shootPosition), 2.0f);

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // 2 s in cover, idle, not firing, then it sets out for the shooting spot.
        bool quietInCover = true;
        const double inCover = runUntil([&] { return s.flags().moveFlag; }, 5.0, [&] {
            if (s.flags().moveFlag) return;
            quietInCover = quietInCover && idle() && s.values().hideShootCount == 0 &&
                           glm::distance(s.position(), coverSpot) < 2.0f;
        });
        EXPECT_NEAR(inCover, 2.0, 0.05);
        EXPECT_TRUE(quietInCover);
        EXPECT_LT(glm::distance(s.ai->tempstartpos, coverSpot), 2.0f);

        // Its first counted shot comes from the shooting spot.
        ASSERT_GT(runUntil([&] { return s.values().hideShootCount > 0; }, 10.0), 0.0);
        EXPECT_LT(glm::distance(s.position(), shootPosition), 2.5f);

        // After four counted shots it walks back, arriving within 2 of where it stood in cover.
        int most = 0;
        ASSERT_GT(runUntil([&] { return s.values().hideShootCount == 0; }, 10.0,
                           [&] { most = std::max(most, s.values().hideShootCount); }),
                  0.0);
        EXPECT_EQ(most, 4);
        EXPECT_FALSE(s.ai->isStartGoingToShootPosition);
        ASSERT_GT(runUntil([&] { return s.flags().IsReachedToLocation && !s.flags().moveFlag; }, 10.0), 0.0);
        EXPECT_LT(glm::distance(s.position(), coverSpot), 2.5f);
    }
    EXPECT_TRUE(s.flags().isStartShooting);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f - 2.0f * static_cast<float>(log::count("Player Hitted !")));
}

TEST_F(EnemyAttackTest, HidingEnemyWithoutCoverStillWaitsThenStepsOutToItsLastShootingSpot) {
    player({10, 0, 0});
    SoldierRig s = soldier({10, 0, -10});
    s.flags().isHideable = true;
    s.values().HideLayer = static_cast<std::int32_t>(layerBit(kCoverLayer)); // nothing on it

    // The search fails, so it counts as arrived and opens fire at once.
    ASSERT_GT(runUntil([&] { return s.flags().isStartShooting; }, 0.5), 0.0);
    EXPECT_FALSE(s.ai->IsLocationSet);
    bool quiet = true;
    const double waited =
        runUntil([&] { return s.flags().moveFlag; }, 5.0, [&] { quiet = quiet && s.values().hideShootCount == 0; });
    EXPECT_NEAR(waited, 2.0, 0.05);
    EXPECT_TRUE(quiet);
    // No search ever computed a shooting spot: it walks to the zero vector before firing.
    ASSERT_GT(runUntil([&] { return s.values().hideShootCount > 0; }, 15.0), 0.0);
    EXPECT_LT(glm::length(s.position()), 2.5f);
}

TEST_F(EnemyAttackTest, AHidingEnemyKilledInCoverLiesStillInItsDeathAnimation) {
    player({10, 0, 0});
    SoldierRig s = soldier({10, 0, -10});
    s.flags().isHideable = true;
    s.values().HideLayer = static_cast<std::int32_t>(layerBit(kCoverLayer)); // nothing on it: it waits where it is
    s.values().walkSpeed = s.values().runSpeed = s.values().injurdRunSpeed = 4.0f;
    ASSERT_GT(runUntil([&] { return s.flags().isStartShooting; }, 0.5), 0.0);
    run(1.0); // halfway through its wait in cover

    s.ai->ApplyDamage(true);
    run(1.0);
    const glm::vec3 fallen = s.position();
    run(3.0); // past the end of the wait it died in, when it would have stepped out
    EXPECT_LT(glm::distance(s.position(), fallen), 0.01f) << "the body stays where it fell";
    EXPECT_TRUE(s.agent->isStopped());
    EXPECT_TRUE(s.animator->getBool("IsHited"));
    EXPECT_EQ(s.animator->getFloat("HitType"), 1.0f);
    EXPECT_FALSE(s.animator->getBool("IsRun"));
}

TEST_F(EnemyAttackTest, OnlyAnEnemyOfDifferentPlacesMovesOnAfterSevenToTenShots) {
    player({0, 0, 10});
    SoldierRig moving = soldier({-3, 0, 0}, 0.0f, "Moving");
    moving.data().m_AttackType = AttackType::AttackFromDifferentPlaces;
    SoldierRig staying = soldier({3, 0, 0}, 0.0f, "Staying");

    std::vector<int> shotsPerPlace;
    int lastCount = 0;
    bool wasShooting = false;
    bool stayingStarted = false;
    bool stayingStopped = false;
    runUntil([&] { return shotsPerPlace.size() >= 6; }, 60.0, [&] {
        const bool shooting = moving.flags().isStartShooting;
        if (wasShooting && !shooting) {
            shotsPerPlace.push_back(lastCount);
            // It gives its place up for a new hunt, which the next tick sets up.
            EXPECT_FALSE(moving.flags().IsHuntPlayerStart);
            EXPECT_TRUE(moving.flags().moveFlag);
            EXPECT_EQ(moving.values().shootCount, 0);
        }
        wasShooting = shooting;
        lastCount = moving.values().shootCount;
        if (staying.flags().isStartShooting) {
            stayingStarted = true;
        } else if (stayingStarted) {
            stayingStopped = true;
        }
    });
    ASSERT_EQ(shotsPerPlace.size(), 6u);
    for (int shots : shotsPerPlace) {
        EXPECT_GE(shots, 7);
        EXPECT_LE(shots, 10);
    }
    EXPECT_TRUE(stayingStarted);
    EXPECT_FALSE(stayingStopped);
    EXPECT_GT(staying.values().shootCount, 10 * 3);
}

struct GrenadeCase {
    const char* name;
    bool useGrenades;
    int chance;     // GernadeThrowChance, tenths
    int passes;     // isCheckForGernade: shooting passes since the last grenade
    float distance; // of the player
    double rate;    // expected share of passes that throw
    bool draws;     // a random number is drawn
};

TEST_F(EnemyAttackTest, GrenadeChoiceFollowsTheChanceThePassCountAndTheRange) {
    const GrenadeCase cases[] = {
        {"grenades off", false, 9, 10, 50.0f, 0.0, false},
        {"chance 0", true, 0, 10, 50.0f, 0.0, true},
        {"chance 9 from the first pass", true, 9, 0, 50.0f, 0.9, true},
        {"chance 10 from the first pass", true, 10, 0, 50.0f, 1.0, true},
        {"chance 5 after 3 passes", true, 5, 3, 50.0f, 0.0, false},
        {"chance 5 after 4 passes", true, 5, 4, 50.0f, 0.5, true},
        {"chance 3 after 4 passes", true, 3, 4, 50.0f, 0.3, true},
        {"chance 9 just beyond the range", true, 9, 10, 50.01f, 0.0, false},
    };
    player({0, 0, 50});
    SoldierRig s = soldier({0, 0, 0});
    s.values().shotRange = 1.0f; // it never notices the player: only the choice is asked for
    steps(2);
    constexpr int kDraws = 4000;
    for (const GrenadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        s.flags().isUseGernede = c.useGrenades;
        s.values().GernadeThrowChance = c.chance;
        s.ai->isCheckForGernade = c.passes;
        placePlayer(s.position() + glm::vec3(0.0f, 0.0f, c.distance));

        const Random before = world->random();
        s.ai->WillThrowGernade();
        Random expected = before;
        if (c.draws) expected.range(0, 10);
        Random now = world->random();
        EXPECT_EQ(now.bits(), expected.bits());

        int throws = 0;
        for (int i = 0; i < kDraws; ++i) throws += s.ai->WillThrowGernade() ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(throws) / kDraws, c.rate, 0.03);
        if (c.rate == 0.0 || c.rate == 1.0) {
            EXPECT_EQ(throws, static_cast<int>(c.rate * kDraws));
        }
    }
}

TEST_F(EnemyAttackTest, ThrowRunsOnTheAnimationEventsAndLaunchesOnTheTickAfterTheRelease) {
    writeGrenade();
    player({0, 0, 15});
    SoldierRig s = soldier({0, 0, 0});
    s.flags().isUseGernede = true;
    s.values().GernadeThrowChance = 10; // every pass
    s.values().GernadeAccuracy = 0.0f;
    s.data().Gernade = TemplateRef{kGrenadeTemplateName};

    ASSERT_GT(runUntil([] { return log::contains("g2"); }, 1.0), 0.0);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsGernade"});
    EXPECT_TRUE(s.ai->isGernadeStart);
    EXPECT_TRUE(s.inHandGrenade->activeSelf());
    // Placed once at the hold point, which the throw animation then moves on with the chest.
    EXPECT_LT(glm::distance(s.gun->transform().position(), s.gunPosition->transform().position()), 0.1f);
    EXPECT_EQ(s.values().shootCount, 3);
    EXPECT_EQ(s.values().hideShootCount, 3);
    EXPECT_EQ(s.ai->isCheckForGernade, 0);

    // The release event; the tick after it launches the grenade from the hand.
    ASSERT_GT(runUntil([] { return log::contains("love1"); }, 2.0), 0.0);
    EXPECT_EQ(world->find(kGrenadeTemplateName), nullptr);
    steps(1);
    EXPECT_FALSE(s.ai->isgernadethrow);
    EXPECT_NE(world->find(kGrenadeTemplateName), nullptr);
    EXPECT_FALSE(s.inHandGrenade->activeSelf());

    // The end event lets the routine go on once the 2 s of the throw are over: the gun goes back.
    ASSERT_GT(runUntil([] { return log::contains("love"); }, 2.0), 0.0);
    EXPECT_FALSE(s.ai->isGernadeStart);
    ASSERT_GT(runUntil([&] { return !s.animator->getBool("IsGernade"); }, 2.0), 0.0);
    steps(1);
    EXPECT_LT(glm::distance(s.gun->transform().localPosition(), kSoldierGunLocal), 1e-4f);

    // The next pass throws again: the chance of 10 passes without any pass count. The throw plays from its
    // start once more, with both events, and a second grenade flies.
    ASSERT_GT(runUntil([] { return log::count("g2") == 2; }, 1.0), 0.0);
    EXPECT_TRUE(s.inHandGrenade->activeSelf());
    EXPECT_TRUE(s.ai->isGernadeStart);
    ASSERT_GT(runUntil([] { return log::count("love1") == 2; }, 2.0), 0.0);
    steps(1);
    EXPECT_FALSE(s.inHandGrenade->activeSelf());
    ASSERT_GT(runUntil([] { return log::count("love") == 2; }, 2.0), 0.0);
    EXPECT_FALSE(s.ai->isGernadeStart);
    // And the fight goes on: a third throw, without the routine waiting on the last one's end.
    ASSERT_GT(runUntil([] { return log::count("g2") == 3; }, 3.0), 0.0);
    EXPECT_LE(log::count("gernade"), 2);
}

TEST_F(EnemyAttackTest, AThrowCutShortByAHitIsGivenUpAndTheFightGoesOn) {
    writeGrenade();
    player({0, 0, 15});
    SoldierRig s = soldier({0, 0, 0});
    s.flags().isUseGernede = true;
    s.values().GernadeThrowChance = 10;
    s.data().Gernade = TemplateRef{kGrenadeTemplateName};

    ASSERT_GT(runUntil([] { return log::contains("g2"); }, 1.0), 0.0);
    run(0.2); // into the throw, before its release
    s.ai->HittedAction();
    steps(5);
    EXPECT_EQ(s.animator->currentStateName(), "Hit");

    // The throw's events never come; the soldier stops waiting for them and drops the unthrown grenade.
    const double heldFor = runUntil([&] { return !s.ai->isGernadeStart; }, 8.0);
    ASSERT_GT(heldFor, 0.0);
    EXPECT_LT(heldFor, 6.0);
    EXPECT_FALSE(log::contains("love1"));
    EXPECT_FALSE(s.inHandGrenade->activeSelf());
    EXPECT_EQ(world->find(kGrenadeTemplateName), nullptr);
    EXPECT_TRUE(log::contains("enemy soldier \"Soldier\" at (0.0, 0.1, 0.0): the throw never ended; going on"));

    // The next throw plays whole from the hit reaction.
    ASSERT_GT(runUntil([] { return log::count("g2") == 2; }, 2.0), 0.0);
    ASSERT_GT(runUntil([] { return log::contains("love"); }, 2.0), 0.0);
    EXPECT_EQ(log::count("love1"), 1);
}

TEST_F(EnemyAttackTest, AHidingSoldierThatCannotReachItsShootingSpotFightsFromWhereItStopped) {
    // No cover search computed a shooting spot, so it is the zero vector: inside this block, off the mesh.
    box("Block", {0.0f, 1.5f, 0.0f}, {6.0f, 3.0f, 6.0f});
    rebakeNav();
    player({10, 0, 0});
    SoldierRig s = soldier({10, 0, -10});
    s.flags().isHideable = true;
    s.values().HideLayer = static_cast<std::int32_t>(layerBit(kCoverLayer)); // nothing on it

    ASSERT_GT(runUntil([&] { return s.flags().isStartShooting; }, 0.5), 0.0);
    // 2 s in cover, then a walk that ends at the block; 3 s after its last real progress (the crowd eases
    // into its last quarter metre meanwhile) it gives the spot up and fires.
    glm::vec3 last = s.position();
    double lastMoved = world->time().time();
    ASSERT_GT(runUntil([&] { return s.values().hideShootCount > 0; }, 15.0,
                       [&] {
                           if (glm::distance(s.position(), last) < 0.01f) return;
                           last = s.position();
                           lastMoved = world->time().time();
                       }),
              0.0);
    EXPECT_GT(world->time().time() - lastMoved, 1.0);
    EXPECT_LT(world->time().time() - lastMoved, 3.2);
    EXPECT_GT(glm::length(s.position()), 3.0f) << "it stopped short of the spot";
    auto cannotReach = [] {
        int n = 0;
        for (const LogLine& line : log::captured())
            n += line.text.find("cannot reach (0.0, 0.0, 0.0): it fights from where it stands") != std::string::npos;
        return n;
    };
    EXPECT_EQ(cannotReach(), 1);

    // Cycle after cycle it goes on firing; the fault is warned about once.
    const int shotsBefore = s.values().shootCount;
    run(20.0);
    EXPECT_GE(s.values().shootCount - shotsBefore, 5);
    EXPECT_GE(cannotReach(), 2);
    int warned = 0;
    for (const LogLine& line : log::captured())
        warned += line.level == LogLevel::Warning && line.text.find("cannot reach") != std::string::npos;
    EXPECT_EQ(warned, 1);
}

TEST_F(EnemyAttackTest, LevelThrowAtFortyUnitsLeavesAtTwentyAcrossAndGravityUp) {
    writeGrenade();
    PlayerRig& rig = player({0, 0, 40});
    SoldierRig s = soldier({0, 0, 0});
    s.values().shotRange = 1.0f; // quiet: the throw is released as the animation's event would
    s.values().GernadeAccuracy = 0.0f;
    s.data().Gernade = TemplateRef{kGrenadeTemplateName};
    s.inHandGrenade->setActive(true);
    steps(2);

    s.ai->typeInfo()->operation("ThrowGernade")->invoke(*s.ai);
    EXPECT_TRUE(s.ai->isgernadethrow);
    steps(1);
    GameObject* grenade = world->find(kGrenadeTemplateName);
    ASSERT_NE(grenade, nullptr);
    EXPECT_FALSE(s.inHandGrenade->activeSelf());
    EXPECT_EQ(grenade->transform().rotation(), kIdentityRotation);

    const float g = glm::length(PhysicsWorld::of(*world).gravity());
    const glm::vec3 v = grenade->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 0.0f, 0.01f);
    EXPECT_NEAR(v.z, 20.0f, 0.01f);
    EXPECT_NEAR(v.y, g, 0.01f); // a flight of 40 / 20 = 2 s

    // Two seconds later it reaches the player.
    const Handle<GameObject> flying(*grenade);
    run(1.8);
    EXPECT_TRUE(flying);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    run(0.5);
    EXPECT_FALSE(flying);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f - kGrenadeDamage);
}

} // namespace
} // namespace df::test
