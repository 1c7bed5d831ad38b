// Level set-up: where the player starts, the weapons it owns and draws first, the character model, the
// target marker of levels 3 and 5, the kill and head-shot counts, the ground-reached hook and the first
// level's aeroplane cut scene.
#include "mission_scene.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

using LevelSetup = MissionScene;

// Level 4 is stored before the load, and set-up must bring in that level alone, with the player
// standing on its marker. Body and view are both checked for the marker's yaw of 120 degrees,
// since a body turned without the view would leave the player looking elsewhere.
TEST_F(LevelSetup, PlacesThePlayerAndBringsTheLevelIn) {
    prefs().setInt("SelectedLevelPrefs", 4);
    load();
    MissionLevel& level = m.level(4);
    EXPECT_EQ(LevelModel::instance(), level.model);
    EXPECT_TRUE(level.object->activeSelf());
    EXPECT_TRUE(level.environment->activeInHierarchy());
    EXPECT_TRUE(level.aiNodes->activeInHierarchy());
    EXPECT_TRUE(m.mainFps->activeSelf());
    EXPECT_FALSE(level.enemies->activeInHierarchy()) << "enemies wait for the objectives";
    for (int n = 1; n <= kMissionLevels; ++n) EXPECT_EQ(m.level(n).object->activeSelf(), n == 4) << "level " << n;
    const Transform& body = m.player->gameObject().transform();
    EXPECT_NEAR(glm::distance(body.position(), level.playerPos->transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(body.eulerAngles().y, 120.0f, 1e-3f);
    EXPECT_NEAR(gsh().GetYRotation(), 120.0f, 1e-3f) << "the view starts from the marker's yaw";
}

// The stored number is a zero-based index, so 2 picks the third character.
TEST_F(LevelSetup, ShowsOnlyTheStoredCharacter) {
    prefs().setInt("characterPrefs", 2);
    load();
    const std::vector<GameObject*>& characters = m.level(1).characters;
    EXPECT_FALSE(characters[0]->activeSelf());
    EXPECT_FALSE(characters[1]->activeSelf());
    EXPECT_TRUE(characters[2]->activeSelf());
}

// The first-weapon fall-back chain against stored ownership and the stored choice.
struct ChainCase {
    // Also used as the suffix of the generated test's name, so it must be unique and hold no
    // spaces or punctuation.
    const char* name;
    std::vector<int> ownedSlots;        // stored "Weapons" + slot = 1
    int equipped;                       // stored "equippedWeapon"; -1: nothing stored
    Weapons sceneFirst;                 // the level's FirstWeapon in the scene
    int expectedSlot;                   // the kit's first weapon after set-up
    std::vector<const char*> chainLogs; // every "gunSlection" line, in order
};

class FirstWeaponChain : public MissionScene, public ::testing::WithParamInterface<ChainCase> {};

// The chain starts at the choice and steps down one slot at a time, logging each weapon it looks
// at, until it finds an owned one; the knife in slot 1 ends it regardless. With slots 2 and 5
// owned and 7 chosen, it looks at 7, 6 and 5 and stops there. A stored 0 or 9 is out of range, so
// the level's own FirstWeapon is the start instead.
TEST_P(FirstWeaponChain, StartsWithTheHighestOwnedWeaponAtOrBelowTheChoice) {
    const ChainCase& c = GetParam();
    for (int slot : c.ownedSlots) prefs().setInt(MyGameConstants::weaponKey(slot), 1);
    // With -1 the key is left out altogether, which differs from a stored 0: without a key the
    // chain starts at the sniper, with 0 at the scene's weapon.
    if (c.equipped >= 0) prefs().setInt("equippedWeapon", c.equipped);
    configure = [&](MissionObjects& o) {
        o.level(1).model->FirstWeapon = c.sceneFirst;
        // The knife is taken without a look at its owned flag: with the flag cleared it must still be drawn.
        o.inventory->weapon(1)->owned = false;
    };
    load();
    EXPECT_EQ(m.inventory->firstWeapon, c.expectedSlot);
    std::vector<std::string> chain;
    for (const LogLine& line : log::captured()) {
        if (line.text.starts_with("gunSlection")) chain.push_back(line.text);
    }
    // Comparing the whole list in order catches a weapon looked at twice or out of turn, which the
    // final slot alone would not show.
    EXPECT_EQ(chain, std::vector<std::string>(c.chainLogs.begin(), c.chainLogs.end()));
    steps(2);
    EXPECT_EQ(m.inventory->currentSlot(), c.expectedSlot) << "the kit draws it when play begins";
    // With nothing stored this line is expected to say 2, although the chain itself starts at slot
    // 7.
    EXPECT_TRUE(log::contains("Equiped weapon" + std::to_string(c.equipped >= 0 ? c.equipped : 2)));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, FirstWeaponChain,
    ::testing::Values(ChainCase{"NothingStoredEndsAtTheKnife",
                                {},
                                -1,
                                Weapons::M1911,
                                1,
                                {"gunSlectionSniper", "gunSlectionM4", "gunSlectionAK47", "gunSlectionMP5",
                                 "gunSlectionShotgun", "gunSlectionM1911", "gunSlectionKnife"}},
                      ChainCase{"PistolAndRifleOwnedGiveTheRifle",
                                {2, 5},
                                7,
                                Weapons::M1911,
                                5,
                                {"gunSlectionSniper", "gunSlectionM4", "gunSlectionAK47"}},
                      ChainCase{"ChosenShotgunOwned", {3}, 3, Weapons::M1911, 3, {"gunSlectionShotgun"}},
                      ChainCase{"ChosenShotgunMissingFallsToThePistol",
                                {2},
                                3,
                                Weapons::M1911,
                                2,
                                {"gunSlectionShotgun", "gunSlectionM1911"}},
                      ChainCase{"HigherOwnedWeaponsAreNotPicked",
                                {2, 7},
                                4,
                                Weapons::M1911,
                                2,
                                {"gunSlectionMP5", "gunSlectionShotgun", "gunSlectionM1911"}},
                      ChainCase{"ChosenKnifeIsNotTestedForOwnership", {7}, 1, Weapons::M1911, 1, {"gunSlectionKnife"}},
                      ChainCase{"StoredValueOutOfRangeKeepsTheSceneChoice", {6}, 9, Weapons::M4, 6, {"gunSlectionM4"}},
                      ChainCase{"StoredZeroKeepsTheSceneChoice",
                                {},
                                0,
                                Weapons::Shotgun,
                                1,
                                {"gunSlectionShotgun", "gunSlectionM1911", "gunSlectionKnife"}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// The store names slot 3 and holds no ownership of the sniper. The level's flag must override
// both: it makes the sniper's slot owned, makes it the first weapon and writes 7 as the equipped
// weapon, so the earlier choice of 3 is gone from the store.
TEST_F(LevelSetup, SniperLevelStoresAndStartsWithTheSniper) {
    prefs().setInt("equippedWeapon", 3);
    configure = [](MissionObjects& o) { o.level(1).model->isSniperlevel = true; };
    load();
    EXPECT_EQ(prefs().getInt("equippedWeapon"), 7);
    EXPECT_TRUE(m.inventory->weapon(kSniperSlot)->owned);
    EXPECT_EQ(m.inventory->firstWeapon, kSniperSlot);
    EXPECT_EQ(m.level(1).model->FirstWeapon, Weapons::Sniper);
    EXPECT_TRUE(log::contains("Equiped weapon7"));
}

// The counterpart of the levels with a sniper, machine-gun or grenade flag: with none set, nothing
// is granted and the stored 3 survives.
TEST_F(LevelSetup, OtherLevelsLeaveTheStoredChoiceAndTheirSpecialWeaponsAlone) {
    prefs().setInt("equippedWeapon", 3);
    load();
    EXPECT_EQ(prefs().getInt("equippedWeapon"), 3);
    EXPECT_FALSE(m.inventory->weapon(kSniperSlot)->owned);
    EXPECT_FALSE(m.inventory->weapon(kMachineGunSlot)->owned);
    EXPECT_FALSE(m.inventory->weapon(kGrenadeSlot)->owned);
    EXPECT_EQ(m.inventory->weapon(kGrenadeSlot)->ammo, 0);
}

TEST_F(LevelSetup, MachineGunLevelGrantsTheMachineGun) {
    configure = [](MissionObjects& o) { o.level(1).model->haveMachiingun = true; };
    load();
    EXPECT_TRUE(m.inventory->weapon(kMachineGunSlot)->owned);
}

// A stored stock, even 0, goes before the level's count, which serves when the key is missing. So
// 5 gives 5, 0 gives an owned but empty slot, and no key gives the level's 4.
TEST_F(LevelSetup, GrenadeLevelGivesTheStoredStockOrTheLevelsCount) {
    for (const auto& [stored, expected] : {std::pair{-1, 4}, std::pair{5, 5}, std::pair{0, 0}}) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        prefs().deleteAll();
        if (stored >= 0) prefs().setInt("GernadesGiven", stored);
        configure = [](MissionObjects& o) { o.level(1).model->haveGernade = true; };
        load();
        Weapon& grenades = *m.inventory->weapon(kGrenadeSlot);
        EXPECT_TRUE(grenades.owned);
        EXPECT_EQ(grenades.ammo, expected);
        if (expected > 0) {
            steps(2);
            EXPECT_TRUE(m.inventory->throwGrenade());
            EXPECT_EQ(grenades.ammo, expected - 1);
        }
        // The default of -1 matches the row's mark for a missing key, so one comparison covers all
        // three rows: 5 stays 5 after a throw, and no key is created where there was none.
        EXPECT_EQ(prefs().getInt("GernadesGiven", -1), stored) << "thrown grenades stay in the stored stock";
    }
}

// The marker is switched on before each set-up, so levels 1 and 6 pass only if set-up turns it
// off.
TEST_F(LevelSetup, TargetMarkerIsOnInLevelsThreeAndFiveOnly) {
    configure = [](MissionObjects& o) { o.marker->setEnabled(true); }; // as the player template carries it
    for (const auto& [level, on] : {std::pair{1, false}, std::pair{3, true}, std::pair{5, true}, std::pair{6, false}}) {
        prefs().setInt("SelectedLevelPrefs", level);
        load();
        EXPECT_EQ(m.marker->enabled(), on) << "level " << level;
    }
}

// The label is empty after the load and filled by the first step. It counts kills upwards, while
// RemainingNoEnemies starts at the total and counts down.
TEST_F(LevelSetup, SceneStartPublishesTheKillCounter) {
    configure = [](MissionObjects& o) { o.level(1).model->TotalNoEnemies = 10; };
    load();
    EXPECT_EQ(m.targetsKilled->text, "");
    steps(1);
    EXPECT_EQ(m.level(1).model->RemainingNoEnemies, 10);
    EXPECT_EQ(m.targetsKilled->text, "0 / 10");
    for (int i = 0; i < 3; ++i) m.level(1).model->EnemiesKilled();
    EXPECT_EQ(m.targetsKilled->text, "3 / 10");
}

// Uses two spawned enemies, so the count runs through their deaths and not through direct calls.
// The 3.0 s after the first death outlast the two-second delay, so a completion started too early
// would have shown. After the second death the dialog must be shut at 1.9 s and open at 2.1 s.
TEST_F(LevelSetup, EnemyDeathsCountDownToTheCompleteDialog) {
    configure = [this](MissionObjects& o) {
        o.level(1).model->TotalNoEnemies = 2;
        spawnEnemy(o.level(1), {4.0f, 0.0f, 8.0f});
        spawnEnemy(o.level(1), {-4.0f, 0.0f, 8.0f});
    };
    load();
    run(2.1);
    // The enemies stay inactive until the objectives are accepted, so this comes before the kills.
    gsh().Ok_dailoug_pressed();
    steps(2);
    m.enemies[0]->kill();
    EXPECT_EQ(m.targetsKilled->text, "1 / 2");
    run(3.0);
    EXPECT_FALSE(m.completeDialog->activeSelf()) << "one enemy still stands";
    m.enemies[1]->kill();
    EXPECT_EQ(m.targetsKilled->text, "2 / 2");
    EXPECT_FALSE(m.gp[0]->activeSelf()) << "the controls go at once";
    run(1.9);
    EXPECT_FALSE(m.completeDialog->activeSelf()) << "the dialog waits two seconds";
    run(0.2);
    EXPECT_TRUE(m.completeDialog->activeSelf());
    EXPECT_FALSE(m.level(1).object->activeSelf());
}

// Level 6 completes on its last kill only with the head-shot target met; otherwise the mission fails and
// says why.
TEST_F(LevelSetup, HeadshotLevelDecidesOnItsLastKill) {
    // Both rows report the same two kills and differ by one head shot. The verdict falls on the
    // last kill: a missed target switches the reason display on at once, and the dialog follows
    // after the delay.
    for (const bool met : {true, false}) {
        SCOPED_TRACE(met ? "target met" : "target missed");
        prefs().deleteAll();
        prefs().setInt("SelectedLevelPrefs", 6);
        configure = [](MissionObjects& o) {
            o.level(6).model->TotalNoEnemies = 2;
            o.level(6).model->TotalHeadshotsEnemies = 1;
        };
        load();
        steps(1);
        LevelModel& level = *m.level(6).model;
        // A head shot is reported apart from the kill, so two kills still follow it. It has to
        // come before the last of them, when the target is judged.
        if (met) level.Update_Headshots();
        level.EnemiesKilled();
        level.EnemiesKilled();
        EXPECT_EQ(m.failReason->activeSelf(), !met);
        run(2.1);
        EXPECT_EQ(m.completeDialog->activeSelf(), met);
        EXPECT_EQ(m.failDialog->activeSelf(), !met);
    }
}

// No head shot is reported here, and the single kill still completes the level.
TEST_F(LevelSetup, OtherLevelsCompleteWithoutHeadShots) {
    prefs().setInt("SelectedLevelPrefs", 5);
    configure = [](MissionObjects& o) { o.level(5).model->TotalNoEnemies = 1; };
    load();
    steps(1);
    m.level(5).model->EnemiesKilled();
    run(2.1);
    EXPECT_TRUE(m.completeDialog->activeSelf());
}

// The flag is set by a reported shot, not by the target alone: with 3 needed it turns on at the
// third shot, and with 0 needed it is still off after loading and turns on at the first. One more
// shot, past the target, must not clear it.
TEST_F(LevelSetup, HeadShotTargetIsMetWhenTheCountRunsOut) {
    for (const auto& [needed, shotsToMeet] : {std::pair{3, 3}, std::pair{0, 1}}) {
        load();
        LevelModel& level = *m.level(1).model;
        level.TotalHeadshotsEnemies = needed;
        for (int shot = 1; shot < shotsToMeet; ++shot) level.Update_Headshots();
        EXPECT_FALSE(level.Headshot_level) << needed << " needed";
        level.Update_Headshots();
        EXPECT_TRUE(level.Headshot_level) << needed << " needed";
        level.Update_Headshots();
        EXPECT_TRUE(level.Headshot_level) << "it stays met";
    }
}

// Loading is over after 2.1 s and the cut scene takes the place of the objectives; five more
// seconds bring no dialog, so no timer opens it in that time. The landing is reported by calling
// OnReachedGround() directly, which ends the cut scene, shows the objectives and starts the fade
// from black.
TEST_F(LevelSetup, CutSceneLevelShowsObjectivesWhenTheGroundIsReached) {
    configure = [](MissionObjects& o) { o.level(1).model->hasCutScene = true; };
    load();
    run(2.1);
    MissionLevel& level = m.level(1);
    EXPECT_FALSE(m.loading->activeSelf());
    EXPECT_TRUE(level.cutScene->activeSelf()) << "the cut scene runs instead of the objectives";
    EXPECT_FALSE(m.objectiveDialog->activeSelf());
    run(5.0);
    EXPECT_FALSE(m.objectiveDialog->activeSelf()) << "objectives wait for the ground";

    level.model->OnReachedGround();
    EXPECT_FALSE(level.cutScene->activeSelf());
    EXPECT_TRUE(m.objectiveDialog->activeSelf());
    EXPECT_EQ(m.objectiveLabel->text, "Objective of level 1");
    EXPECT_TRUE(gsh().showingPrimaryObjectives);
    const ScreenFader& fader = ScreenFader::of(*world);
    EXPECT_TRUE(fader.fading());
    EXPECT_NEAR(fader.overlay().a, 1.0f, 0.02f) << "the screen starts black";
    run(1.6);
    EXPECT_FALSE(fader.fading()) << "and clears within 1.5 seconds";
}

// The aeroplane cut scene's steps, at the times they happen, on a device with and without the memory for
// its particles.
TEST_F(LevelSetup, AeroplaneSceneRunsItsStepsAndReleasesTheDiver) {
    for (const auto& [memory, particles] : {std::pair{2000, false}, std::pair{2100, true}}) {
        SCOPED_TRACE(std::to_string(memory) + " MB");
        Device::of(*world).overrideSystemMemorySize(memory);
        load();
        LevelModel& level = *m.level(1).model;
        GameObject& plane = *m.level(1).aeroplane;
        level.AeroplaneScene();
        EXPECT_EQ(m.cutsceneAudio->clip(), clip("aeroplane_engine"));
        EXPECT_TRUE(m.cutsceneAudio->isPlaying());
        EXPECT_FALSE(m.gp[3]->activeSelf());
        EXPECT_TRUE(m.screenFader->activeSelf());
        run(2.1);
        EXPECT_FALSE(m.screenFader->activeSelf());
        EXPECT_TRUE(plane.activeSelf());
        EXPECT_FALSE(m.skip->activeSelf());
        EXPECT_FALSE(voicePlaying("male_voice"));
        run(5.0); // 7.1 s
        EXPECT_TRUE(m.skip->activeSelf());
        EXPECT_TRUE(voicePlaying("male_voice"));
        run(2.0); // 9.1 s
        EXPECT_EQ(m.particles->activeSelf(), particles);
        EXPECT_TRUE(m.parachute->isKinematic);
        EXPECT_EQ(m.cutsceneAudio->clip(), clip("aeroplane_engine"));
        EXPECT_TRUE(m.cutsceneAudio->isPlaying());
        // The clip is the same one as at the start, so its playing position is what shows that it
        // was started again.
        EXPECT_LT(m.cutsceneAudio->time(), 0.5f) << "the aeroplane sound starts again at 9 s";
        EXPECT_FALSE(voicePlaying("wind"));
        run(4.0); // 13.1 s
        EXPECT_FALSE(m.particles->activeSelf());
        // The fader is up while the aeroplane is still there and gone once it has been removed, so
        // the change from cut scene to play is covered.
        EXPECT_TRUE(m.screenFader->activeSelf());
        EXPECT_TRUE(plane.activeSelf());
        EXPECT_TRUE(voicePlaying("wind"));
        run(1.0); // 14.1 s
        EXPECT_FALSE(m.screenFader->activeSelf());
        EXPECT_FALSE(plane.activeSelf());
        EXPECT_FALSE(m.parachute->isKinematic) << "physics takes the diver";
        EXPECT_TRUE(m.gp[3]->activeSelf());
        EXPECT_FALSE(m.skip->activeSelf());
        EXPECT_FALSE(m.cutsceneAudio->isPlaying());
        EXPECT_FALSE(voicePlaying("wind")) << "stopping the cut-scene audio ends its one-shots too";
    }
}

// The skip control ends the cut scene where it stands and lets the diver go as its last step does, once;
// before the cut scene and after it, it does nothing.
TEST_F(LevelSetup, SkippingTheAeroplaneSceneReleasesTheDiverAtOnce) {
    load();
    LevelModel& level = *m.level(1).model;
    int released = 0;
    level.DiverReleased.addListener([&] { ++released; });
    // With no cut scene running, a skip must leave the diver held and raise nothing; otherwise the
    // release would come before the scene.
    level.SkipAeroplaneScene();
    EXPECT_TRUE(m.parachute->isKinematic) << "no cut scene runs yet";
    EXPECT_EQ(released, 0);

    // Gives enough memory for the particles, and 9.1 s is just after they start, so the skip has
    // to clear something that is really showing.
    Device::of(*world).overrideSystemMemorySize(4000);
    level.AeroplaneScene();
    run(9.1);
    ASSERT_TRUE(m.skip->activeSelf());
    ASSERT_TRUE(m.particles->activeSelf());
    level.SkipAeroplaneScene();
    EXPECT_FALSE(level.aeroplaneSceneRunning());
    // The remaining steps must be gone as well: one left over could raise the fader again at 13 s
    // and release the diver a second time at 14 s.
    EXPECT_FALSE(level.hasRoutines());
    EXPECT_FALSE(m.parachute->isKinematic) << "physics takes the diver";
    EXPECT_FALSE(m.level(1).aeroplane->activeSelf());
    EXPECT_FALSE(m.particles->activeSelf());
    EXPECT_FALSE(m.screenFader->activeSelf());
    EXPECT_FALSE(m.skip->activeSelf());
    EXPECT_TRUE(m.gp[3]->activeSelf());
    EXPECT_FALSE(m.cutsceneAudio->isPlaying());
    EXPECT_EQ(released, 1);

    // 9.1 + 6.0 = 15.1 s, past the 14 s at which the routine would have ended by itself.
    run(6.0);
    level.SkipAeroplaneScene();
    EXPECT_EQ(released, 1) << "the routine's own end never comes, and a second skip does nothing";
}

// The cut scene played to its end raises the release once too.
TEST_F(LevelSetup, TheAeroplaneSceneRaisesTheReleaseAtItsEnd) {
    load();
    LevelModel& level = *m.level(1).model;
    int released = 0;
    level.DiverReleased.addListener([&] { ++released; });
    level.AeroplaneScene();
    run(13.9);
    EXPECT_EQ(released, 0);
    run(0.3);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(level.aeroplaneSceneRunning());
}

// The mission fails 3 s into the cut scene, and its end takes the routine away without running the
// last step. The diver stays held and gp[3] stays hidden, so a late skip must depend on whether
// the scene still runs, not on whether it was ever started.
TEST_F(LevelSetup, EndingTheMissionStopsTheAeroplaneScene) {
    load();
    m.level(1).model->AeroplaneScene();
    run(3.0);
    gsh().level_fail_dailoug();
    steps(1);
    LevelModel& level = *m.level(1).model;
    EXPECT_FALSE(level.hasRoutines());
    EXPECT_FALSE(level.aeroplaneSceneRunning());
    level.SkipAeroplaneScene(); // a skip arriving after the mission has ended
    EXPECT_TRUE(m.parachute->isKinematic) << "a cut scene that has gone lets no diver go";
    EXPECT_FALSE(m.gp[3]->activeSelf());
}

} // namespace
} // namespace df::test
