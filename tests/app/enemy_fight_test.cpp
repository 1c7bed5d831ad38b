// The depot fought to the end on the shipped gameplay scene, headless: the scripted player clears level 2's six
// enemy soldiers of every kind while they hunt it, take cover, step out, fire and throw grenades, and the
// level completes with the player hurt but alive. Played under several seeds, so that the win does not hang
// on one roll of the dice.
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_manager.h"
#include "platform/anim/animator.h"
#include "platform/engine/prefs_store.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_player.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace df {
namespace {

using test::loggedLines;

constexpr const char* kDepot = "Level 2 Depot";
constexpr int kDepotLevel = 2;
constexpr int kSoldiers = 6;
constexpr double kFightLimitSeconds = 90.0; // the fight takes about 20 s of game time

// What a soldier was seen doing at some frame of the fight while it was alive.
struct Seen {
    bool fired = false;      // its attack routine ran
    bool inCover = false;    // it stood at the spot its cover search found
    bool steppedOut = false; // it walked from that spot to fire
};

class EnemyFightTest : public ::testing::TestWithParam<std::uint64_t> {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("enemy_fight"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void SetUp() override {
        // The first shot of the process releases every OnFirstFire soldier, in this mission or any later one:
        // here none has been fired yet, so those soldiers guard until the fight starts.
        EnemyBehaviourAI::IsFirstFire = false;
        m_game = std::make_unique<test::ShippedGame>(GetParam());
        ASSERT_TRUE(m_game->loadLevel(kDepotLevel)) << loggedLines();
    }
    void TearDown() override { m_game.reset(); }

    bool shown(std::string_view path) { return m_game->object(path).activeInHierarchy(); }
    // Runs until the element is on the screen, at most `seconds`; whether it came.
    bool runUntilShown(std::string_view path, double seconds) {
        for (auto n = std::lround(seconds / test::ShippedGame::kStep); n > 0 && !shown(path); --n) m_game->runFrames(1);
        return shown(path);
    }

    std::unique_ptr<test::ShippedGame> m_game;
};

TEST_P(EnemyFightTest, TheScriptedPlayerClearsTheDepotsSixSoldiersUnderTheirFire) {
    test::ShippedGame& game = *m_game;
    const std::vector<EnemyBehaviourAI*> soldiers =
        game.object(std::string(kDepot) + "/Enemies").getComponentsInChildren<EnemyBehaviourAI>(true);
    ASSERT_EQ(soldiers.size(), static_cast<std::size_t>(kSoldiers));
    std::set<GuardType> guards;
    std::set<HuntPlayer> hunts;
    std::set<AttackType> attacks;
    std::set<bool> hiding, grenades, ragdolls;
    std::vector<bool> ragdoll; // each soldier's, read while it lives
    for (const EnemyBehaviourAI* s : soldiers) {
        guards.insert(s->m_Data.m_GuardType);
        hunts.insert(s->m_Data.m_HuntPlayer);
        attacks.insert(s->m_Data.m_AttackType);
        hiding.insert(s->m_Data.m_Booleans.isHideable);
        grenades.insert(s->m_Data.m_Booleans.isUseGernede);
        ragdolls.insert(s->m_Data.m_Booleans.isRagdol);
        ragdoll.push_back(s->m_Data.m_Booleans.isRagdol);
    }
    EXPECT_EQ(guards.size(), 3u) << "standing, wandering and patrolling guards";
    EXPECT_EQ(hunts.size(), 3u) << "every hunt trigger";
    EXPECT_EQ(attacks.size(), 2u);
    EXPECT_EQ(hiding.size(), 2u);
    EXPECT_EQ(grenades.size(), 2u);
    EXPECT_EQ(ragdolls.size(), 2u);

    ASSERT_TRUE(runUntilShown("Dialogs/Objectives Dialog", 2.5));
    game.tap("Dialogs/Objectives Dialog/Panel/OK Button");
    FpsPlayer& player = game.component<FpsPlayer>("Player");
    game.object("Player").addComponent<FpsBot>();

    std::vector<Handle<EnemyBehaviourAI>> handles(soldiers.begin(), soldiers.end());
    std::vector<Seen> seen(soldiers.size());
    for (auto frames = std::lround(kFightLimitSeconds / test::ShippedGame::kStep); frames > 0; --frames) {
        if (shown("Dialogs/Level Complete Dialog") || player.dead()) break;
        game.runFrames(1);
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const EnemyBehaviourAI* s = handles[i].get();
            if (!s || s->m_Data.Health <= 0.0f) continue;
            const Booleans& flags = s->m_Data.m_Booleans;
            seen[i].fired |= flags.isStartShooting;
            seen[i].inCover |= flags.isHideable && s->IsLocationSet && flags.IsReachedToLocation;
            seen[i].steppedOut |= s->isStartGoingToShootPosition && !flags.IsReachedToLocation;
        }
    }

    const std::string score = game.component<Text>("Interface/Kill Counter/Targets Killed").text;
    ASSERT_TRUE(shown("Dialogs/Level Complete Dialog")) << "health " << player.hitPoints << ", kills " << score;
    EXPECT_FALSE(player.dead());
    EXPECT_FALSE(shown("Dialogs/Level Fail Dialog"));
    EXPECT_EQ(score, "6 / 6");
    // The depot holds soldiers only: every point lost is a soldier's hit or a soldier's grenade.
    EXPECT_LT(player.hitPoints, player.maximumHitPoints);
    EXPECT_GT(log::count("Player Hitted !") + log::count("DamagePlayer"), 0);

    int fired = 0, inCover = 0, steppedOut = 0;
    for (const Seen& s : seen) {
        fired += s.fired ? 1 : 0;
        inCover += s.inCover ? 1 : 0;
        steppedOut += s.steppedOut ? 1 : 0;
    }
    EXPECT_GE(fired, kSoldiers / 2) << "half the soldiers or more lived to open fire";
    EXPECT_GE(inCover, 1) << "a hiding soldier reached the spot behind its cover";
    EXPECT_GE(steppedOut, 1) << "and stepped out of it to fire";

    // Each death left the registry; the ragdolls took the place of their soldiers, the others lie where they fell.
    const EnemyManager* registry = EnemyManager::Instance(game.world());
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(registry->enemyList.empty());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EnemyBehaviourAI* s = handles[i].get();
        if (ragdoll[i]) {
            EXPECT_EQ(s, nullptr) << "soldier " << i + 1 << " became a ragdoll";
            continue;
        }
        ASSERT_NE(s, nullptr) << "soldier " << i + 1 << " stays in its death animation";
        const Animator& animator = *s->gameObject().getComponent<Animator>();
        EXPECT_EQ(animator.getFloat("HitType"), 1.0f) << "the death variant";
        EXPECT_TRUE(animator.getBool("IsHited"));
        for (const Collider* collider : s->gameObject().getComponentsInChildren<Collider>(true))
            EXPECT_FALSE(collider->enabled()) << s->gameObject().name() << " takes no more hits";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EnemyFightTest, ::testing::Values(1u, 2u, 3u, 4u, 5u),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

} // namespace
} // namespace df
