// The mission controller: gsh, creation and the loading overlay, objectives, the control groups, pause and
// resume with their delayed steps, the back key, restart and home, the test switches, rate us, the screen
// colour and the shooting hook.
#include "mission/gameplay_script_handler.h"

#include "mission_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/kit/npc_ai.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// A controller takes over gsh when it wakes, not when it is added. Here `second` is added first
// but sleeps, `first` wakes and is registered, and activating `later` hands gsh to `second`.
// Ending a controller clears gsh only if gsh still points to that one.
TEST(Gameplay_Script_Handler, GshIsTheControllerThatWokeLastUntilItIsDestroyed) {
    {
        // The inner braces end the world's lifetime before the last expectation, so its destructor
        // is part of what is tested.
        World world{WorldOptions{.seed = 1}};
        ASSERT_EQ(Gameplay_Script_Handler::gsh, nullptr);
        GameObject& later = world.createObject("Later");
        // The object has to be inactive before the component is added, otherwise the controller
        // would wake at once and the order of waking could not be chosen.
        later.setActive(false);
        auto& second = later.addComponent<Gameplay_Script_Handler>();
        EXPECT_EQ(Gameplay_Script_Handler::gsh, nullptr) << "asleep on an inactive object";
        EXPECT_TRUE(second.allowMouseInput);

        auto& first = world.createObject("First").addComponent<Gameplay_Script_Handler>();
        EXPECT_EQ(Gameplay_Script_Handler::gsh, &first);
        later.setActive(true);
        EXPECT_EQ(Gameplay_Script_Handler::gsh, &second);

        world.destroy(first.gameObject());
        world.step(0.02f);
        EXPECT_EQ(Gameplay_Script_Handler::gsh, &second) << "the older controller's end leaves the newer in place";

        // destroy() only marks the object. Until the next step runs, gsh still points to a live
        // controller, so code later in the same frame can go on using it.
        world.destroy(second.gameObject());
        EXPECT_EQ(Gameplay_Script_Handler::gsh, &second) << "destruction waits for the end of the frame";
        world.step(0.02f);
        EXPECT_EQ(Gameplay_Script_Handler::gsh, nullptr);

        // One controller is left alive on purpose, so that the closing brace has something to
        // clear. gsh is static and would otherwise carry a dangling pointer into the following
        // tests.
        world.createObject("Last").addComponent<Gameplay_Script_Handler>();
        EXPECT_NE(Gameplay_Script_Handler::gsh, nullptr);
    }
    EXPECT_EQ(Gameplay_Script_Handler::gsh, nullptr) << "the world's end destroys its controller";
}

using test::kMissionFrame;
using test::kStoppedTimeScale;
using MissionController = test::MissionScene;

// This is not the opposite of allControlsHidden: with one of the three groups shown, both return
// false. A test must therefore name the state it expects rather than negate the other helper.
bool allControlsShown(const test::MissionObjects& o) {
    return o.gp[0]->activeSelf() && o.gp[1]->activeSelf() && o.gp[2]->activeSelf();
}
bool allControlsHidden(const test::MissionObjects& o) {
    return !o.gp[0]->activeSelf() && !o.gp[1]->activeSelf() && !o.gp[2]->activeSelf();
}

TEST_F(MissionController, FirstRunPlaysLevelOneBehindTwoSecondsOfLoading) {
    AdService::of(*world).setFill(AdFill::Placeholders); // a banner that shows, for the controller to hide
    AdService::of(*world).showBanner();
    // The clock is slowed before loading so that the later check for 1.0 proves a reset. From the
    // default scale it would pass even if the controller never touched the clock.
    world->time().setTimeScale(0.3f);
    load();
    EXPECT_EQ(Gameplay_Script_Handler::gsh, m.gsh);
    EXPECT_EQ(gsh().selectedLevel_Prefs, 1);
    EXPECT_EQ(gsh().unlockedLevel_Prefs, 1);
    EXPECT_EQ(gsh().currentLevel(), m.level(1).model);
    EXPECT_TRUE(m.level(1).object->activeSelf());
    EXPECT_EQ(prefs().getInt("ChartBoastPart"), 1);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(log::contains("Hide Banner and Log Screen Event Call Sent"));
    EXPECT_FALSE(AdService::of(*world).overlay().bannerShowing);

    EXPECT_TRUE(m.loading->activeSelf());
    // 1.9 s and then 2.1 s in total bracket the two seconds of loading, with a tenth of a second
    // to spare on each side for the frame length.
    run(1.9);
    EXPECT_TRUE(m.loading->activeSelf());
    EXPECT_FALSE(m.objectiveDialog->activeSelf());
    run(0.2);
    EXPECT_FALSE(m.loading->activeSelf());
    EXPECT_TRUE(m.objectiveDialog->activeSelf());
    EXPECT_EQ(m.objectiveLabel->text, "Objective of level 1");
    EXPECT_TRUE(gsh().showingPrimaryObjectives);
}

TEST_F(MissionController, PlaysTheStoredLevel) {
    // The preferences must be written before load(), which is when the controller reads them.
    // Different values, 3 and 5, would reveal a mix-up of the selected and the unlocked level.
    prefs().setInt("SelectedLevelPrefs", 3);
    prefs().setInt("UnlockedLevelsPrefs", 5);
    load();
    EXPECT_EQ(gsh().selectedLevel_Prefs, 3);
    EXPECT_EQ(gsh().unlockedLevel_Prefs, 5);
    // Every level is checked, not just the third, so a neighbour left active fails as well.
    for (int n = 1; n <= test::kMissionLevels; ++n) EXPECT_EQ(m.level(n).object->activeSelf(), n == 3) << n;
    run(2.1);
    EXPECT_EQ(m.objectiveLabel->text, "Objective of level 3");
}

TEST_F(MissionController, ALevelTheSceneDoesNotHoldActivatesNothing) {
    prefs().setInt("SelectedLevelPrefs", 9);
    load();
    EXPECT_EQ(gsh().currentLevel(), nullptr);
    for (int n = 1; n <= test::kMissionLevels; ++n) EXPECT_FALSE(m.level(n).object->activeSelf()) << n;
    run(2.1);
    EXPECT_TRUE(m.objectiveDialog->activeSelf());
    EXPECT_EQ(m.objectiveLabel->text, "");
    // With currentLevel() null, these calls have no level to act on. They are expected to return
    // normally, and the rotation query falls back to zero.
    gsh().Ok_dailoug_pressed();
    gsh().pause_game_play();
    gsh().resume_game_play();
    EXPECT_EQ(gsh().GetYRotation(), 0.0f);
}

TEST_F(MissionController, ConfirmingObjectivesReleasesTheEnemiesAndHidesTheControlsForHalfASecond) {
    load();
    run(2.1);
    gsh().Ok_dailoug_pressed();
    EXPECT_FALSE(m.objectiveDialog->activeSelf());
    EXPECT_TRUE(m.miniMap->activeSelf());
    // activeInHierarchy also takes the parents into account, so this proves the enemies are really
    // live in the scene and not merely flagged active under an inactive level.
    EXPECT_TRUE(m.level(1).enemies->activeInHierarchy());
    EXPECT_TRUE(allControlsHidden(m));
    // 0.45 s is just short of the half second, and the next 0.1 s brings the total to 0.55 s, just
    // past it.
    run(0.45);
    EXPECT_TRUE(allControlsHidden(m));
    run(0.1);
    EXPECT_TRUE(allControlsShown(m));

    // The primary flag stays set, so a secondary objective's confirmation hides the controls again.
    gsh().showSecondaryObjectives(8);
    EXPECT_TRUE(m.objectiveDialog->activeSelf());
    EXPECT_EQ(m.objectiveLabel->text, "Secondary objective");
    gsh().Ok_dailoug_pressed();
    EXPECT_TRUE(allControlsHidden(m));
    run(0.55);
    EXPECT_TRUE(allControlsShown(m));
}

TEST_F(MissionController, SecondaryObjectivesBeforeThePrimaryOnesLeaveTheControlsAlone) {
    // A level with a cut scene does not raise the primary flag after loading, which lets the
    // secondary objective come first. The hook must be set before load() to affect the scene.
    configure = [](test::MissionObjects& o) { o.level(1).model->hasCutScene = true; };
    load();
    run(2.1);
    gsh().showSecondaryObjectives(8);
    EXPECT_FALSE(gsh().showingPrimaryObjectives);
    gsh().Ok_dailoug_pressed();
    // Checked without running any time: had the primary flag been set, the controls would be
    // hidden at this very moment.
    EXPECT_TRUE(allControlsShown(m));
    EXPECT_TRUE(m.level(1).enemies->activeInHierarchy());
}

// A level with two kit soldiers, the objectives confirmed and the game running.
class PauseAndResume : public test::MissionScene {
protected:
    // Brings every pause test to the same starting point. The order matters: the soldiers are
    // configured before the load, and the objectives can be confirmed only after the loading time
    // is over.
    void SetUp() override {
        MissionScene::SetUp();
        AdService::of(*world).setFill(AdFill::Placeholders); // the pause interstitial shows
        configure = [this](test::MissionObjects& o) {
            spawnEnemy(o.level(1), {3.0f, 0.0f, 10.0f});
            spawnEnemy(o.level(1), {-3.0f, 0.0f, 10.0f});
        };
        load();
        run(2.1);
        gsh().Ok_dailoug_pressed();
        // 0.6 s outlasts the half second for which the confirmation hides the controls, so the
        // tests start with them shown and no hiding step pending.
        run(0.6);
        // Emptied last, so that the counts in the tests cover only what happens after the setup.
        log::clearCaptured();
    }
    std::vector<NpcAi*> npcs() { return m.level(1).enemies->getComponentsInChildren<NpcAi>(); }
    int interstitials() const { return log::count("Interstitial Call Sent Now Show Ad = Pause Interstitial"); }
};

TEST_F(PauseAndResume, PauseStopsEverythingAndTheClockHalfASecondLater) {
    ASSERT_EQ(npcs().size(), 2u);
    gsh().pause_game_play();
    EXPECT_FALSE(gsh().allowMouseInput);
    EXPECT_TRUE(allControlsHidden(m));
    EXPECT_FALSE(m.player->enabled());
    EXPECT_TRUE(m.player->paused);
    EXPECT_TRUE(m.pauseDialog->activeSelf());
    // The soldiers are switched off one by one because the clock runs on for another half second.
    // Stopping the clock alone would leave them acting during that time.
    for (NpcAi* ai : npcs()) EXPECT_FALSE(ai->enabled());

    // 0.46 s falls before the delayed step and 0.52 s after it. The clock stop and the
    // interstitial belong to that same step, so both change between these two points.
    run(0.46);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(interstitials(), 0);
    run(0.06);
    EXPECT_EQ(timeScale(), kStoppedTimeScale);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(log::count("ads: show interstitial 3"), 1);
    EXPECT_EQ(AdService::of(*world).overlay().placement, 3);
    run(3.0);
    EXPECT_EQ(interstitials(), 1) << "asked once";
}

TEST_F(PauseAndResume, ResumeRunsAtOnceButLookInputWaitsHalfARealSecond) {
    gsh().pause_game_play();
    run(1.0);
    ASSERT_EQ(timeScale(), kStoppedTimeScale);

    gsh().resume_game_play();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(allControlsShown(m));
    EXPECT_FALSE(m.pauseDialog->activeSelf());
    EXPECT_TRUE(m.player->enabled());
    EXPECT_FALSE(m.player->paused);
    for (NpcAi* ai : npcs()) EXPECT_TRUE(ai->enabled());
    EXPECT_FALSE(gsh().allowMouseInput);
    world->time().setTimeScale(0.1f); // slow motion does not stretch the real-time wait
    // At a scale of 0.1, half a second of game time would take five real seconds. Look input must
    // stay off for 24 frames and be on after 26, which only a wait in real time can meet.
    for (int frame = 1; frame <= 24; ++frame) {
        steps(1);
        ASSERT_FALSE(gsh().allowMouseInput) << frame * kMissionFrame << " real seconds after the resume";
    }
    steps(2);
    EXPECT_TRUE(gsh().allowMouseInput);
}

TEST_F(PauseAndResume, TheKitsNpcsFightOnAfterAPause) {
    m.marker->setEnabled(true); // as in the levels that mark the player
    NpcAi::hearShot(*world, m.player->gameObject().transform().position(), 30.0f);
    // True only when no soldier is in a state other than Attack. runUntil polls it and gives up
    // after six seconds.
    const auto bothFire = [&] {
        for (NpcAi* ai : npcs())
            if (ai->state() != NpcState::Attack) return false;
        return true;
    };
    ASSERT_TRUE(runUntil(bothFire, 6.0)) << "both come for the player and fire";
    int shots = 0;
    for (NpcAi* ai : npcs()) shots += ai->shotsFired();

    gsh().pause_game_play();
    run(1.0);
    gsh().resume_game_play();
    // A single frame after the resume is enough for the checks below, so the soldiers must have
    // kept their target through the pause rather than found it again over time.
    steps(1);
    int shotsAfter = 0;
    for (NpcAi* ai : npcs()) {
        EXPECT_EQ(ai->target(), m.marker) << ai->gameObject().name() << " still targets the player";
        EXPECT_EQ(ai->state(), NpcState::Attack) << ai->gameObject().name();
    }
    run(1.0);
    // The totals run on across the pause, so a larger sum means that at least one shot was fired
    // within about a second of resuming.
    for (NpcAi* ai : npcs()) shotsAfter += ai->shotsFired();
    EXPECT_GT(shotsAfter, shots) << "the fight goes on at once";
}

TEST_F(PauseAndResume, AResumeWithinTheHalfSecondCancelsTheDelayedStep) {
    gsh().pause_game_play();
    // 0.3 s is inside the half second, so the delayed step is still pending when the resume
    // arrives. Two further seconds would expose it if it had survived, by a stopped clock or an
    // interstitial.
    run(0.3);
    gsh().resume_game_play();
    run(2.0);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(interstitials(), 0);
}

TEST_F(PauseAndResume, APauseWhilePausedLeavesNoStepBehindForAfterTheResume) {
    gsh().pause_game_play();
    run(1.0);
    ASSERT_EQ(timeScale(), kStoppedTimeScale);
    gsh().pause_game_play(); // its own delayed step cannot end at the stopped time scale
    run(1.0);
    gsh().resume_game_play();
    // A step left over from the second pause would start counting again once the clock runs, and
    // would stop the resumed game half a second later. Two seconds leave ample time for that to
    // show.
    run(2.0);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(gsh().allowMouseInput);
    EXPECT_EQ(interstitials(), 1);
}

TEST_F(PauseAndResume, ASecondPauseWithinTheHalfSecondStopsTheClockOnce) {
    gsh().pause_game_play();
    run(0.3);
    gsh().pause_game_play(); // the back key, pressed again on the pause dialog
    // The pauses fall at 0 s and 0.3 s. At 0.6 s the first one's step would have been due since
    // 0.5 s, yet the clock still runs. At 0.9 s it has stopped, as the second one's step was due
    // at 0.8 s.
    run(0.3);
    EXPECT_EQ(timeScale(), 1.0f) << "half a second after the latest pause, not after the first";
    run(0.3);
    EXPECT_EQ(timeScale(), kStoppedTimeScale);
    run(2.0);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(log::count("ads: show interstitial 3"), 1);
    gsh().resume_game_play();
    run(1.0);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(gsh().allowMouseInput);
}

TEST_F(PauseAndResume, APauseRightAfterAResumeKeepsLookInputOff) {
    gsh().pause_game_play();
    run(1.0);
    gsh().resume_game_play();
    // After 0.2 s the resume's wait for look input is still pending. The new pause has to cancel
    // it, or it would switch look input on behind the pause dialog during the next second.
    run(0.2);
    gsh().pause_game_play();
    run(1.0);
    EXPECT_FALSE(gsh().allowMouseInput);
}

TEST_F(PauseAndResume, TheBackKeyPausesAlsoUnderAnEndDialog) {
    // The tap is scheduled for the coming frame, so the two steps cover both the press and the
    // controller's response to it.
    script().tapKey(frame() + 1, "escape");
    steps(2);
    EXPECT_TRUE(m.pauseDialog->activeSelf());
    EXPECT_TRUE(m.player->paused);
    gsh().resume_game_play();
    EXPECT_FALSE(m.pauseDialog->activeSelf());

    gsh().level_complete_dailoug();
    // Lets the end dialog stop the clock first, so the second tap shows that the back key is still
    // handled at the stopped time scale.
    run(2.0);
    ASSERT_EQ(timeScale(), kStoppedTimeScale);
    script().tapKey(frame() + 1, "escape");
    steps(2);
    EXPECT_TRUE(m.pauseDialog->activeSelf());
    EXPECT_TRUE(m.completeDialog->activeSelf());
}

TEST_F(MissionController, RestartAndHomeResetTheClockAndThePhysicsStep) {
    load();
    run(2.1);
    // Restart has to come first: it leaves a new mission scene for the second round, while home
    // ends in the menu, where there is no controller left to call.
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restart" : "home");
        // The physics step is changed together with the time scale, because both outlive the scene
        // and would slow the next one if only one were reset.
        world->time().setFixedDeltaTime(0.005f);
        world->time().setTimeScale(0.3f);
        // The handle turns false once its controller is destroyed. A plain pointer would dangle
        // after the scene change and could not be tested.
        const Handle<Gameplay_Script_Handler> before(m.gsh);
        if (restart) {
            gsh().restart_game_play();
        } else {
            gsh().home();
        }
        // Both values are checked before the step, as the reset happens within the call while the
        // scene changes only in the next frame.
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(world->time().fixedDeltaTime(), 0.02f);
        steps(1);
        EXPECT_EQ(world->activeSceneName(), restart ? "GamePlay" : "MainMenu");
        EXPECT_EQ(Gameplay_Script_Handler::gsh, restart ? m.gsh : nullptr);
        if (restart) {
            EXPECT_FALSE(before) << "a fresh controller";
            EXPECT_TRUE(m.loading->activeSelf()) << "the level starts anew";
        }
    }
    EXPECT_FALSE(prefs().hasKey("Coming_From_GP")) << "home opens the menu on its main panel";
}

TEST_F(MissionController, TestSwitchesOpenTheirDialogInTheNextAfterFrameStep) {
    for (const bool complete : {true, false}) {
        // Each round loads afresh, so the dialog opened by the first switch cannot affect the
        // second.
        load();
        (complete ? gsh().level_complete_test : gsh().level_fail_test) = true;
        EXPECT_FALSE(m.completeDialog->activeSelf());
        steps(1);
        // The switch is cleared as it is handled, so setting it once opens the dialog once and not
        // again in every following frame.
        EXPECT_FALSE(gsh().level_complete_test);
        EXPECT_FALSE(gsh().level_fail_test);
        EXPECT_EQ(m.completeDialog->activeSelf(), complete);
        EXPECT_EQ(m.failDialog->activeSelf(), !complete);
    }
}

TEST_F(MissionController, RateUsOpensTheStorePageOrGoesBackToTheCompleteDialog) {
    load();
    gsh().rateUSButton();
    // An assertion rather than an expectation, since the next line reads the first element and
    // must not run on an empty list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "xdg-open " + gsh().rateUsAddress);
    // Shown by hand, so that the refusal has a panel to hide.
    m.rateUs->setActive(true);
    gsh().not_now_rate();
    EXPECT_FALSE(m.rateUs->activeSelf());
    EXPECT_TRUE(m.completeDialog->activeSelf());
}

TEST_F(MissionController, ScreenColourSwitchesBetweenTheOverlays) {
    load();
    gsh().ScreenColorDown();
    EXPECT_TRUE(log::contains("Down"));
    EXPECT_TRUE(m.boost->gameObject().activeSelf());
    EXPECT_FALSE(m.simple->gameObject().activeSelf());
    gsh().ScreenColorUp();
    EXPECT_TRUE(log::contains("Up"));
    EXPECT_FALSE(m.boost->gameObject().activeSelf());
    EXPECT_TRUE(m.simple->gameObject().activeSelf());
    gsh().ScreenColorDown(); // both overlays start shown, so only now does Down show Boost coming back
    EXPECT_TRUE(m.boost->gameObject().activeSelf());
    EXPECT_FALSE(m.simple->gameObject().activeSelf());
}

TEST_F(MissionController, ShootingHookBringsTheHudAndTheCompanion) {
    load();
    // The controls are hidden first, so finding them shown afterwards is the work of the hook and
    // not left over from loading.
    gsh().hide_all_game_play_buttons();
    gsh().ShootingFun();
    EXPECT_TRUE(allControlsShown(m));
    for (GameObject* piece : {m.ammoCounter, m.ammoCounterBg, m.miniMap, m.crossHair, m.level(1).companion})
        EXPECT_TRUE(piece->activeSelf()) << piece->name();

    // The companion is removed through the hook and the scene loaded again. The cross hair must
    // still appear, so the missing companion may not cut the call short.
    configure = [](test::MissionObjects& o) { o.level(1).model->CompanionObj = nullptr; };
    load();
    gsh().ShootingFun();
    EXPECT_TRUE(m.crossHair->activeSelf()) << "a level without a companion skips it";
}

TEST_F(MissionController, SoundManagerPlaysTheMissionMusicAndPausesIt) {
    // The sound manager is added before the load, so that it is already there when the mission
    // starts its music.
    SoundManager_Script& sound = addSoundManager();
    AudioListener& listener = *sound.gameObject().getComponent<AudioListener>();
    load();
    AudioSource& music = *sound.source(0);
    EXPECT_EQ(music.clip(), clip("gameplay_music"));
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(listener.enabled());
    gsh().pause_game_play();
    // No time is run after the pause: the music stops within the call and does not wait for the
    // half second that delays the clock.
    EXPECT_FALSE(music.isPlaying());
    gsh().resume_game_play();
    EXPECT_TRUE(music.isPlaying());
}

} // namespace
} // namespace df
