// The end of a mission: the two-second delay, the one-shot guard between the complete and fail dialogs,
// the reason each fail gives, unlock and reward (wrapping at the integer limit), the adverts and the stopped
// clock under a dialog, the next control with its character hint, and the reward chest of levels 2 and 3.
#include "mission_scene.h"

#include "mission/time_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace df::test {
namespace {

using LevelEnd = MissionScene;

// A store past its first run holding `cash`.
void storeCash(PrefsStore& prefs, int cash) {
    prefs.setInt("DefaultCash", 1);
    prefs.setInt("cashEarned", cash);
}

// A row pairs the level played with the highest one unlocked beforehand. Winning 3 of 3 moves the
// unlock to 4, while replaying 2 of 3 leaves it at 3.
struct UnlockCase {
    int selected;
    int unlocked;
    int unlockedAfter;
};

// Each row starts from an emptied store with 1000 in cash and calls the complete dialog directly,
// which skips the two-second delay. The reward is 100 times the level number, so the rows end at
// 1300, 1200 and 1100; the middle one shows that a replay pays without unlocking.
TEST_F(LevelEnd, CompletionPaysTheRewardAndUnlocksOnlyFromTheHighestLevel) {
    for (const UnlockCase c : {UnlockCase{3, 3, 4}, UnlockCase{2, 3, 3}, UnlockCase{1, 1, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.selected) + " of " + std::to_string(c.unlocked));
        // The vibration must be counted once per mission; without this the lines of earlier rows
        // would be added in.
        log::clearCaptured();
        prefs().deleteAll();
        storeCash(prefs(), 1000);
        prefs().setInt("SelectedLevelPrefs", c.selected);
        prefs().setInt("UnlockedLevelsPrefs", c.unlocked);
        load();
        const int reward = 100 * c.selected;
        gsh().level_complete_dailoug();
        EXPECT_TRUE(gsh().level_complete_or_fail_event);
        EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), c.unlockedAfter);
        EXPECT_EQ(gsh().unlockedLevel_Prefs, c.unlockedAfter);
        EXPECT_EQ(prefs().getInt("cashEarned"), 1000 + reward) << "paid also for a level done before";
        EXPECT_EQ(m.rewardLabel->text, std::to_string(reward));
        EXPECT_TRUE(m.completeDialog->activeSelf());
        EXPECT_FALSE(m.level(c.selected).object->activeSelf());
        EXPECT_EQ(log::count("device: vibrate"), 1);
        EXPECT_FALSE(m.gp[0]->activeSelf());
    }
}

// A level the scene does not hold yet is stepped over: winning the one before it opens the one after it.
TEST_F(LevelEnd, WinningTheLastLevelBeforeAMissingOneUnlocksTheNextLevelHeld) {
    // totalLevels is indexed by level number, so the empty handle in slot 2 takes level 2 away.
    // Winning level 1 then has to store 3, where a plain increment would store 2.
    configure = [](MissionObjects& o) { o.gsh->totalLevels[2] = Handle<GameObject>(); };
    storeCash(prefs(), 0);
    prefs().setInt("SelectedLevelPrefs", 1);
    prefs().setInt("UnlockedLevelsPrefs", 1);
    load();
    gsh().level_complete_dailoug();
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 3);
    EXPECT_EQ(gsh().unlockedLevel_Prefs, 3);
}

// Whichever dialog opens first keeps the other shut. Timed from the last kill, the fail comes at
// 1.0 s, the pending completion falls due at 2.0 s, the one started by the late death at 3.0 s,
// and the checks are made at 3.5 s.
TEST_F(LevelEnd, AFailWithinTwoSecondsOfTheLastKillWins) {
    storeCash(prefs(), 500);
    load();
    steps(1);
    LevelModel& level = *m.level(1).model;
    // Three kills bring level 1's count to zero; the next test reports five and finds it at -2.
    for (int kill = 0; kill < 3; ++kill) level.EnemiesKilled();
    run(1.0);
    gsh().level_fail_dailoug(); // a fail volume
    EXPECT_TRUE(m.failDialog->activeSelf());
    level.EnemiesKilled(); // late deaths start more delays; none of them opens anything
    run(2.5);
    EXPECT_FALSE(m.completeDialog->activeSelf());
    EXPECT_EQ(prefs().getInt("cashEarned"), 500) << "no reward";
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs", 1), 1) << "no unlock";
    EXPECT_EQ(log::count("device: vibrate"), 1);
    gsh().level_complete_dailoug();
    EXPECT_FALSE(m.completeDialog->activeSelf());
}

// The last counted death and the two extra ones fall at 0, 0.5 and 1.0 s, so their delays run out
// at about 2.0, 2.5 and 3.0 s, and the checks come at 4.0 s. The first delay to end opens the
// dialog and pays; the other two find the mission already ended.
TEST_F(LevelEnd, DeathsAfterTheLastKillCompleteOncePayingOnce) {
    storeCash(prefs(), 500);
    load();
    steps(1);
    LevelModel& level = *m.level(1).model;
    for (int kill = 0; kill < 3; ++kill) level.EnemiesKilled();
    run(0.5);
    level.EnemiesKilled(); // two more deaths than the level counts, each with a delay of its own
    run(0.5);
    level.EnemiesKilled();
    EXPECT_EQ(level.RemainingNoEnemies, -2);
    run(3.0);
    EXPECT_TRUE(m.completeDialog->activeSelf());
    EXPECT_EQ(prefs().getInt("cashEarned"), 600) << "the reward of level 1, once";
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 2) << "one level unlocked";
    EXPECT_EQ(log::count("device: vibrate"), 1);
    gsh().level_fail_dailoug();
    EXPECT_FALSE(m.failDialog->activeSelf()) << "a later fail does nothing either";
}

// Goes through the player's real death instead of calling the dialog, then looks on both sides of
// the delay: still shut 1.9 s after the death, open at 2.1 s.
TEST_F(LevelEnd, ThePlayersDeathFailsTheMissionTwoSecondsLaterAndStoresNothing) {
    storeCash(prefs(), 500);
    load();
    run(2.1);
    gsh().Ok_dailoug_pressed();
    run(1.0);
    m.player->applyDamage(1000.0f, nullptr, false);
    ASSERT_TRUE(m.player->dead());
    run(1.9);
    EXPECT_FALSE(m.failDialog->activeSelf());
    run(0.2);
    EXPECT_TRUE(m.failDialog->activeSelf());
    EXPECT_FALSE(m.level(1).object->activeSelf());
    EXPECT_FALSE(m.level(1).enemies->activeInHierarchy());
    EXPECT_EQ(prefs().getInt("cashEarned"), 500);
    // Asks for the key itself, because a default value read back could hide an unwanted write.
    EXPECT_FALSE(prefs().hasKey("UnlockedLevelsPrefs"));
}

// Every way of losing, through the path the game takes, and the reason the fail dialog gives.
struct FailCase {
    const char* name;
    std::function<void()> cause;
    double delay;       // seconds from the cause to the dialog
    const char* reason; // the reason display's text; null: the display stays hidden
};

TEST_F(LevelEnd, TheFailDialogSaysWhyTheMissionFailed) {
    const FailCase cases[] = {
        {"killed", [this] { m.player->applyDamage(1000.0f, nullptr, false); }, 2.0, "You were killed."},
        {"time ran out",
         [this] {
             // The clock starts with 3 seconds and the row expects the dialog after 3.0 s, not 5.0
             // s, so running out of time adds no two-second delay of its own.
             auto& timer = world->createObject("Clock", m.level(1).object).addComponent<TimeScript>();
             timer.TimerVal = 3.0f;
         },
         3.0, "Time ran out."},
        {"fail volume", [this] { gsh().failMission("You were seen at the gate."); }, 0.0, "You were seen at the gate."},
        {"companion died", [this] { gsh().CompanionDied(); }, 2.0, "Your companion did not make it."},
        {"test switch", [this] { gsh().level_fail_test = true; }, 0.02, nullptr},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        run(2.1);
        gsh().Ok_dailoug_pressed();
        c.cause();
        // Causes that act at once have no earlier moment to look at: 0.02 - 0.1 would be a
        // negative time to run.
        if (c.delay > 0.1) {
            run(c.delay - 0.1);
            EXPECT_FALSE(m.failDialog->activeSelf()) << "too early";
        }
        ASSERT_TRUE(runUntil([&] { return m.failDialog->activeSelf(); }, 0.6));
        EXPECT_FALSE(m.completeDialog->activeSelf());
        EXPECT_EQ(m.failReason->activeSelf(), c.reason != nullptr);
        if (c.reason) {
            EXPECT_EQ(m.failReasonLabel->text, c.reason);
        }
    }
}

// Three reasons compete: the death at 0 s, whose dialog is due at 2.0 s, a volume at 1.0 s, which
// opens the dialog at once, and another volume at 3.0 s. The middle one must stay, so nothing may
// rewrite the reason once the dialog is open.
TEST_F(LevelEnd, TheFailThatOpensTheDialogGivesItsReason) {
    load();
    run(2.1);
    gsh().Ok_dailoug_pressed();
    m.player->applyDamage(1000.0f, nullptr, false);
    run(1.0);
    gsh().failMission("You were seen at the gate."); // a fail volume, before the death's dialog
    EXPECT_TRUE(m.failDialog->activeSelf());
    run(2.0);
    gsh().failMission("You left the area.");
    EXPECT_EQ(m.failReasonLabel->text, "You were seen at the gate.") << "neither the death nor a later volume";
}

// Reaches the same sum in two ways, by AddCash(100) and by the mission's own reward, and both must
// wrap alike. Signed overflow is undefined in C++, so a plain int addition could not be relied on
// for this.
TEST_F(LevelEnd, TheRewardWrapsAtTheIntegerLimitAsTheLedgerDoes) {
    constexpr int kTop = std::numeric_limits<int32_t>::max();
    struct Case {
        int cash;
        int expected; // after level 1's reward of 100
    };
    // The first row lands exactly on 2147483647. The second, kTop - 99 + 100, passes it by one and
    // gives -2147483648; the third passes it by 100 and gives the minimum plus 99.
    for (const Case c : {Case{kTop - 100, kTop}, Case{kTop - 99, std::numeric_limits<int32_t>::min()},
                         Case{kTop, std::numeric_limits<int32_t>::min() + 99}}) {
        SCOPED_TRACE(c.cash);
        prefs().deleteAll();
        storeCash(prefs(), c.cash);
        MyGameConstants::AddCash(100);
        const int ledger = prefs().getInt("cashEarned");

        // AddCash has changed the stored cash, so the start value is put back; otherwise the
        // mission would pay on top of the ledger's result.
        storeCash(prefs(), c.cash);
        load();
        gsh().level_complete_dailoug();
        EXPECT_EQ(prefs().getInt("cashEarned"), c.expected);
        EXPECT_EQ(prefs().getInt("cashEarned"), ledger);
    }
}

// Both endings share the same after-dialog step. The two runs add up to 1.72 s, which holds the
// step between 1.66 s and 1.72 s after the dialog: before it the clock runs at full speed with no
// big banner, after it both have changed.
TEST_F(LevelEnd, TheClockStopsAndTheAdvertsComeOnePointSevenSecondsAfterEitherDialog) {
    AdService::of(*world).setFill(AdFill::Placeholders); // the big banner and the interstitial show
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "fail");
        log::clearCaptured();
        load();
        complete ? gsh().level_complete_dailoug() : gsh().level_fail_dailoug();
        run(1.66);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_FALSE(AdService::of(*world).overlay().bigBannerShowing);
        run(0.06);
        EXPECT_EQ(timeScale(), kStoppedTimeScale);
        const AdOverlay& ads = AdService::of(*world).overlay();
        EXPECT_TRUE(ads.bigBannerShowing);
        EXPECT_EQ(ads.bigBannerPosition, BannerPosition::Left);
        EXPECT_EQ(ads.placement, 2);
        EXPECT_EQ(log::count("Interstitial Call Sent Now Show Ad = Gameplay(Fail/Complete) Interstitial"), 1);
        gsh().gameObject().setActive(false);
        EXPECT_FALSE(AdService::of(*world).overlay().bigBannerShowing) << "a disabled controller hides the big banner";
    }
}

TEST_F(LevelEnd, SoundManagerPlaysTheJingleAndLetsTheListenerGo) {
    for (const bool complete : {true, false}) {
        SoundManager_Script* kept = SoundManager_Script::_instance.get(); // it outlives the first mission
        // The first pass may have to add a sound manager, while the second finds the one that
        // survived, so a mission that starts with an existing instance is covered too.
        SoundManager_Script& sound = kept ? *kept : addSoundManager();
        load();
        AudioListener& listener = *sound.gameObject().getComponent<AudioListener>();
        // On the second pass this also shows that the new mission has the listener on again, after
        // the first ending switched it off.
        ASSERT_TRUE(listener.enabled());
        complete ? gsh().level_complete_dailoug() : gsh().level_fail_dailoug();
        EXPECT_FALSE(sound.source(0)->isPlaying()) << "the mission music stops";
        EXPECT_EQ(sound.source(3)->clip(), clip(complete ? "level_complete" : "level_fail"));
        EXPECT_TRUE(sound.source(3)->isPlaying());
        EXPECT_FALSE(listener.enabled());
        gsh().next_button_pressed();
        EXPECT_FALSE(sound.source(3)->isPlaying());
        steps(1);
    }
}

struct HintCase {
    int cash;
    std::vector<const char*> owned; // characters bought
    int hint;                       // the stored "characterSelection"
};

// The rows stand on both sides of a limit: the hint is 1 from 2200 with nothing owned, from 3100
// with robot1 and from 5000 with robot1 and robot2, and 0 one unit below each. With all three
// owned, even 9000 gives 0.
TEST_F(LevelEnd, NextReturnsToTheLevelSelectionWithACharacterHint) {
    const HintCase cases[] = {
        {2200, {}, 1},
        {2199, {}, 0},
        {3100, {"robot1"}, 1},
        {3099, {"robot1"}, 0},
        {5000, {"robot1", "robot2"}, 1},
        {4999, {"robot1", "robot2"}, 0},
        {9000, {"robot1", "robot2", "robot3"}, 0},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE("cash " + std::to_string(c.cash) + ", " + std::to_string(c.owned.size()) + " owned");
        prefs().deleteAll();
        storeCash(prefs(), c.cash - 100); // level 1 pays 100
        for (const char* robot : c.owned) prefs().setInt(robot, 1);
        // Stores the opposite of the expected hint, 0 for 1 and 1 for 0, so a next control that
        // wrote nothing would fail the check.
        prefs().setInt("characterSelection", 1 - c.hint);
        load();
        gsh().level_complete_dailoug();
        run(2.0);
        // Puts in a fixed step other than 0.02 first; otherwise the check for 0.02 could pass
        // without a reset.
        world->time().setFixedDeltaTime(0.005f);
        gsh().NextButtonNewForChest();
        EXPECT_EQ(prefs().getInt("characterSelection", -1), c.hint);
        EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
        EXPECT_EQ(prefs().getInt("ChartBoastPart", -1), 0);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(world->time().fixedDeltaTime(), 0.02f);
        EXPECT_FALSE(AdService::of(*world).overlay().bigBannerShowing);
        steps(1);
        EXPECT_EQ(world->activeSceneName(), "MainMenu");
    }
}

// Levels 1 and 4 lie just outside the two chest levels, so a condition off by one would show. On
// levels 2 and 3 the scene stays, the return key is not stored, and the dialog and mission
// displays give way to the chest.
TEST_F(LevelEnd, NextAfterLevelsTwoAndThreeOpensTheChestInstead) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        prefs().deleteAll();
        prefs().setInt("SelectedLevelPrefs", level);
        load();
        gsh().level_complete_dailoug();
        // Long enough for the clock to have stopped, so the later check for full speed proves that
        // the chest started it again.
        run(2.0);
        gsh().NextButtonNewForChest();
        steps(1);
        const bool chest = level == 2 || level == 3;
        EXPECT_EQ(world->activeSceneName(), chest ? "GamePlay" : "MainMenu");
        if (!chest) continue;
        EXPECT_FALSE(prefs().hasKey("Coming_From_GP"));
        EXPECT_TRUE(m.chest->activeSelf());
        EXPECT_TRUE(m.chestItems[static_cast<std::size_t>(level)]->activeSelf());
        EXPECT_TRUE(m.chestOpenButton->activeSelf());
        EXPECT_TRUE(m.tapToOpen->gameObject().activeSelf());
        for (GameObject* hidden : {m.completeDialog, m.ammoCounter, m.ammoCounterBg, m.crossHair, m.miniMap})
            EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
        EXPECT_EQ(timeScale(), 1.0f) << "the chest's presentation runs in game time";
        EXPECT_FALSE(AdService::of(*world).overlay().bigBannerShowing);
    }
}

// The chest from the open control to the claim control, for a weapon, grenades and an item of neither
// kind; opened both before and after the after-dialog step has stopped the clock.
struct ChestCase {
    int level;
    float openAfter; // seconds from the complete dialog to the next control
    const char* message;
    // For a gun the reload is enabled and the item's second child is turned by 90 degrees.
    bool gun;
    bool rescaled;
};

// The runs bracket each change: the sunshine replaces the message between 1.5 s and 1.7 s after
// the opening and gives way to the item between 4.5 s and 4.7 s. The level 3 row opens the chest
// 0.5 s after the dialog, so the 1.7 s after-dialog step would fall due during the presentation,
// and the same times must still hold.
TEST_F(LevelEnd, ChestPresentsItsItemAndOffersTheClaim) {
    const ChestCase cases[] = {
        {2, 2.0f, "New Weapon Available", true, true},
        {3, 0.5f, "Gernade Available", false, true},
        {1, 2.0f, "Tap To Open", false, false},
    };
    for (const ChestCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        prefs().deleteAll();
        storeCash(prefs(), 100);
        prefs().setInt("SelectedLevelPrefs", c.level);
        load();
        GameObject& item = *m.chestItems[static_cast<std::size_t>(c.level)];
        Transform& secondChild = *item.transform().children()[1];
        gsh().level_complete_dailoug();
        run(c.openAfter);
        // Level 1's next control leaves for the menu, so the chest is called up directly to reach
        // the case of an item of neither kind.
        if (c.level == 1) {
            gsh().chestBoxHandler();
        } else {
            gsh().NextButtonNewForChest();
        }
        // Taken after the reward and the next control have stored their values, so any difference
        // at the end comes from the chest.
        const int cashAfterReward = prefs().getInt("cashEarned");
        const std::size_t keysBefore = prefs().keyCount();

        gsh().ChestBoxOpener();
        EXPECT_TRUE(log::contains("OPEN"));
        EXPECT_TRUE(m.chestAnim->isPlaying("Opening"));
        EXPECT_EQ(m.tapToOpen->text, c.message);
        EXPECT_TRUE(m.swoosh->enabled());
        EXPECT_TRUE(m.swoosh->isPlaying());
        run(1.5);
        EXPECT_TRUE(m.tapToOpen->gameObject().activeSelf());
        EXPECT_FALSE(m.sunshine->activeSelf());
        run(0.2); // 1.7 s: the sunshine
        EXPECT_FALSE(m.tapToOpen->gameObject().activeSelf());
        EXPECT_TRUE(m.sunshine->activeSelf());
        EXPECT_GT(angle(m.chestHead->transform().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), 1.0f)
            << "the lid has opened";
        run(2.8); // 4.5 s
        EXPECT_TRUE(m.sunshine->activeSelf());
        EXPECT_FALSE(m.claim->activeSelf());
        run(0.2); // 4.7 s: the item
        EXPECT_FALSE(m.sunshine->activeSelf());
        EXPECT_FALSE(m.chestHead->activeSelf());
        EXPECT_FALSE(m.chestBase->activeSelf());
        EXPECT_TRUE(m.claim->activeSelf());
        EXPECT_EQ(m.reload->enabled(), c.gun);
        EXPECT_EQ(item.transform().localScale(), glm::vec3(c.rescaled ? 3.0f : 1.0f));
        EXPECT_NEAR(secondChild.localEulerAngles().y, c.gun ? 90.0f : 0.0f, 1e-3f);
        EXPECT_EQ(prefs().getInt("cashEarned"), cashAfterReward) << "the chest grants nothing";
        EXPECT_EQ(prefs().keyCount(), keysBefore);
    }
}

} // namespace
} // namespace df::test
