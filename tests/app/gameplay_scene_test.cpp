// The shipped gameplay scene played headless as the app builds it, through the interface as a person
// plays it: the loading overlay and the sky-dive's opening, level 2's objectives releasing its soldiers, the
// sky-dive landed by the scripted player with its reward and unlock, the timed level failing when the clock
// runs out, the fail dialog's reasons, pause and resume in the middle of a fight, and level 2's weapons and
// chest.
#include "app/bot_driver.h"
#include "enemy/enemy_behaviour_ai.h"
#include "mission/gameplay_hud.h"
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "mission/time_script.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/prefs_store.h"
#include "platform/input/scripted_input.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "skydive/diver_bot.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace df {
namespace {


using test::loggedLines;
// Tests compare the time scale with this by exact equality, so it must be the same float the game
// sets when it stops. It is tiny but above zero, so a check against 0 would not recognise a
// stopped game.
constexpr float kStoppedTimeScale = 0.0000001f;

// Each test gets a new game and must call play() or load() before it uses mission() or any path
// into the scene. The ASSERTs inside these void helpers end only the helper: after a failed load
// or tap the test body goes on, so the first failure in the output is the one to read.
class GameplaySceneTest : public ::testing::Test {
protected:
    // One navigation cache for the suite: the first test of a level bakes it, the others load it.
    static void SetUpTestSuite() { test::SuiteNavCache::open("gameplay"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void SetUp() override {
        m_game = std::make_unique<test::ShippedGame>();
        const auto& buildList = world().buildList();
        // The size is asserted before index 2 is read, since a shorter list would be read past its
        // end. A fatal failure in SetUp makes googletest skip the test body.
        ASSERT_GT(buildList.size(), 2u);
        ASSERT_EQ(buildList[2], "GamePlay") << "weapon selection loads the gameplay scene by build index 2";
    }
    void TearDown() override { m_game.reset(); }

    // Loads the gameplay scene for `level`, with levels 1 to `unlocked` playable.
    void play(int level, int unlocked) {
        // Both values are stored before the load because the mission picks its level while the
        // scene loads: tests check which level is active straight after play(), with no frame run
        // in between. With nothing stored, the mission chosen is level 1.
        prefs().setInt(MyGameConstants::currentLevelPref, level);
        prefs().setInt(MyGameConstants::unlockedLevelPref, unlocked);
        load();
    }
    // The load is complete when this returns, so a test can inspect the scene at once. It leaves
    // the stored progress as it is, which is how a test gets a first run.
    void load() { ASSERT_TRUE(world().loadSceneNow("GamePlay")) << loggedLines(); }

    World& world() { return m_game->world(); }
    PrefsStore& prefs() { return world().prefs(); }
    // The instance is looked up on each call. Restart brings a fresh mission, so a reference kept
    // from before it must not be used in place of a new call.
    Gameplay_Script_Handler& mission() { return *Gameplay_Script_Handler::gsh; }
    ScriptedInput& script() { return m_game->script(); }
    float timeScale() { return world().time().timeScale(); }
    std::uint64_t frame() const { return m_game->frame(); }
    void runFrames(int n) { m_game->runFrames(static_cast<std::uint64_t>(n)); }
    void runFor(double seconds) { m_game->runFor(seconds); }
    bool runUntil(const std::function<bool()>& done, double seconds) { return m_game->runUntil(done, seconds); }

    // A missing object or component ends the test with its path. Inactive objects are found too.
    GameObject& object(std::string_view path) { return m_game->object(path); }
    template <typename T>
    T& component(std::string_view path) {
        return m_game->component<T>(path);
    }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    std::string textOf(std::string_view path) { return component<Text>(path).text; }
    // A person's tap on a button that is on the screen.
    void tap(std::string_view path) {
        // Without this check a test could press a button no person could reach and still pass.
        ASSERT_TRUE(shown(path)) << path << " is not on the screen";
        m_game->tap(path);
    }

    FpsPlayer& player() { return component<FpsPlayer>("Player"); }
    WeaponInventory& weapons() { return component<WeaponInventory>("Player/Main Camera/Weapons"); }
    std::vector<KitNpc*> enemiesOf(std::string_view level) {
        // The argument true takes in inactive objects as well. The timed level needs that: its
        // guards are counted after the level has been switched off under the fail dialog, when a
        // search of active objects would find none and the loop over them would check nothing.
        return object(std::string(level) + "/Enemies").getComponentsInChildren<KitNpc>(true);
    }
    std::vector<EnemyBehaviourAI*> soldiersOf(std::string_view level) {
        return object(std::string(level) + "/Enemies").getComponentsInChildren<EnemyBehaviourAI>(true);
    }
    TargetMarker& marker() { return component<TargetMarker>("Player"); }
    bool failsWith(const std::string& reason) {
        // Visibility is tested first and both halves must hold, because a label can carry its text
        // while its dialog is hidden.
        return shown("Dialogs/Level Fail Dialog/Panel/Fail Reason") &&
               textOf("Dialogs/Level Fail Dialog/Panel/Fail Reason") == reason;
    }

    // Past the loading overlay, the objectives confirmed through their OK button.
    void confirmObjectives() {
        // The overlay lifts about 2 s after the load, so 2.5 s leaves half a second of slack. A
        // level that opens with a cut scene, as level 1 does, shows no objectives and would fail
        // here.
        ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Objectives Dialog"); }, 2.5));
        tap("Dialogs/Objectives Dialog/Panel/OK Button");
        ASSERT_FALSE(shown("Dialogs/Objectives Dialog"));
    }

private:
    // TEST_F makes each test a subclass of the fixture, so private keeps the test bodies to the
    // helpers above.
    std::unique_ptr<test::ShippedGame> m_game;
};

// These are the names of the levels' root objects, used as the first part of longer paths;
// renaming a root in the scene breaks each path built on it.
constexpr const char* kLevel1 = "Level 1 Drop Zone";
constexpr const char* kLevel2 = "Level 2 Depot";
constexpr const char* kLevel3 = "Level 3 Camp";

// Nothing stored: the first mission, the sky-dive, which opens with the aeroplane instead of objectives.
TEST_F(GameplaySceneTest, FirstRunLoadsLevelOneBehindTheOverlayAndOpensWithTheAeroplane) {
    load();
    EXPECT_EQ(mission().selectedLevel_Prefs, 1);
    EXPECT_TRUE(object(kLevel1).activeSelf());
    EXPECT_FALSE(object(kLevel2).activeSelf());
    EXPECT_FALSE(object(kLevel3).activeSelf());
    EXPECT_EQ(LevelModel::instance(), object(kLevel1).getComponent<LevelModel>());
    EXPECT_TRUE(shown("Dialogs/Loading Screen"));
    runFrames(1);
    EXPECT_FALSE(object("Player").activeSelf()) << "no first-person player in the sky";

    // Two checks bracket the overlay's 2 s: one frame plus 1.9 s is still short of it, and 0.2 s
    // more, about 2.1 s in all, is past it. The margin is a tenth of a second each way, so frames
    // added before this line eat into it.
    runFor(1.9);
    EXPECT_TRUE(shown("Dialogs/Loading Screen"));
    EXPECT_FALSE(shown(std::string(kLevel1) + "/Opening"));
    runFor(0.2);
    EXPECT_FALSE(shown("Dialogs/Loading Screen"));
    EXPECT_TRUE(shown(std::string(kLevel1) + "/Opening")) << "the level's cut scene begins";
    EXPECT_TRUE(object(kLevel1).getComponent<LevelModel>()->aeroplaneSceneRunning());
    // About 4.2 s after the load, the opening has had a little over 2 s to reach its next part.
    runFor(2.1);
    EXPECT_TRUE(shown(std::string(kLevel1) + "/First Level Cut Scene"));
    EXPECT_FALSE(shown("Dialogs/Objectives Dialog"));
}

TEST_F(GameplaySceneTest, LevelTwoLoadsBehindTheOverlayAndTheObjectivesReleaseTheEnemies) {
    play(2, 2);
    EXPECT_TRUE(object(kLevel2).activeSelf());
    EXPECT_FALSE(object(kLevel1).activeSelf());

    // The rig woke after set-up chose its first weapon: the pistol, with the level's machine gun and
    // grenades beside it and nothing bought.
    runFrames(1);
    EXPECT_TRUE(object("Player").activeSelf());
    ASSERT_NE(weapons().currentWeapon(), nullptr);
    EXPECT_EQ(weapons().currentSlot(), 2);
    EXPECT_EQ(weapons().currentWeapon()->gameObject().name(), "M1911");
    for (const char* unowned : {"Shotgun", "MP5", "Sniper"})
        EXPECT_FALSE(component<Weapon>(std::string("Player/Main Camera/Weapons/") + unowned).owned) << unowned;
    const glm::vec3 start = object(std::string(kLevel2) + "/Player Start").transform().position();
    // The distance counts height as well as ground position, so half a metre has to cover any
    // settling in the first frame.
    EXPECT_LT(glm::distance(object("Player").transform().position(), start), 0.5f);

    runFor(1.9);
    EXPECT_TRUE(shown("Dialogs/Loading Screen"));
    EXPECT_FALSE(shown("Dialogs/Objectives Dialog"));
    runFor(0.2);
    EXPECT_FALSE(shown("Dialogs/Loading Screen"));
    ASSERT_TRUE(shown("Dialogs/Objectives Dialog"));
    EXPECT_NE(textOf("Dialogs/Objectives Dialog/Panel/Objective Text").find("depot"), std::string::npos);
    // The soldiers are checked as hidden just before the tap and shown just after it, with no time
    // run between, so the OK button itself must be what releases them.
    EXPECT_FALSE(shown(std::string(kLevel2) + "/Enemies"));
    EXPECT_EQ(textOf("Interface/Kill Counter/Targets Killed"), "0 / 6");

    tap("Dialogs/Objectives Dialog/Panel/OK Button");
    EXPECT_FALSE(shown("Dialogs/Objectives Dialog"));
    EXPECT_TRUE(shown(std::string(kLevel2) + "/Enemies"));
    EXPECT_TRUE(shown("Interface/Mini Map"));

    // Level 2 does not mark the player for the kit's NPCs, so it holds none: the game's soldiers find the
    // player on their own, standing on the level's navigation mesh; the display follows the player.
    EXPECT_FALSE(marker().enabled());
    EXPECT_TRUE(enemiesOf(kLevel2).empty());
    const std::vector<EnemyBehaviourAI*> soldiers = soldiersOf(kLevel2);
    ASSERT_EQ(soldiers.size(), 6u);
    runFor(5.0);
    for (EnemyBehaviourAI* soldier : soldiers) {
        // After 5 s of guarding and moving about, a soldier that sank through the floor or floated
        // off the navigation mesh would be outside the 0.2 band around height 0.
        EXPECT_NEAR(soldier->transform().position().y, 0.0f, 0.2f) << soldier->gameObject().name() << " on the ground";
    }
    EXPECT_TRUE(shown("Interface/Combat Controls"));
    EXPECT_EQ(component<GameplayHud>("Interface").shownEnemyDots().size(), 6u);
    EXPECT_EQ(textOf("Interface/Ammo Counter"), "7 / 42");
    // The bar is compared with the player's present health rather than with 1, so the check holds
    // whether or not the soldiers have hit the player in those 5 s.
    EXPECT_FLOAT_EQ(component<Image>("Interface/Health Bar/Fill").fillAmount(),
                    player().hitPoints / player().maximumHitPoints);
}

TEST_F(GameplaySceneTest, TheScriptedPlayerLandsTheSkyDiveForItsRewardAndNextReturnsToTheMenu) {
    load();
    // The balance is read before the mission so that the reward is checked as a difference,
    // whatever the player starts with.
    const int cash = MyGameConstants::getCash();
    // The bot goes straight onto the diver, without the BotDriver system. The dialogs therefore
    // stay up for the test to tap through itself.
    object(std::string(kLevel1) + "/Player Diver").addComponent<DiverBot>();

    ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Level Complete Dialog"); }, 120.0)) << loggedLines();
    EXPECT_FALSE(shown("Dialogs/Level Fail Dialog"));
    EXPECT_FALSE(object(kLevel1).activeSelf()) << "the level ends under its dialog";
    EXPECT_EQ(textOf("Dialogs/Level Complete Dialog/Panel/Reward/Reward Cash/Cash"), "500");
    EXPECT_EQ(MyGameConstants::getCash(), cash + 500);
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 2);

    // Rate us and back, then on to the menu's level selection.
    runFor(2.0);
    EXPECT_EQ(timeScale(), kStoppedTimeScale);
    tap("Dialogs/Level Complete Dialog/Panel/Rate Button");
    EXPECT_TRUE(shown("Dialogs/Rate Us Dialog"));
    EXPECT_FALSE(shown("Dialogs/Level Complete Dialog"));
    tap("Dialogs/Rate Us Dialog/Panel/Not Now Button");
    EXPECT_TRUE(shown("Dialogs/Level Complete Dialog"));
    EXPECT_FALSE(shown("Dialogs/Rate Us Dialog"));

    // Read as empty just before the tap, so the "Yes" that follows can only come from the Next
    // button.
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "");
    tap("Dialogs/Level Complete Dialog/Panel/Next Button");
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    // The complete dialog had stopped time; if the scale were not put back, the menu would open
    // all but frozen.
    EXPECT_EQ(timeScale(), 1.0f);
}

// As `dropfront --headless --bot` plays: the driver hands the player to a bot and taps the mission on.
TEST_F(GameplaySceneTest, TheBotDriverPlaysLevelTwoThroughItsDialogsAndChestToTheMenu) {
    world().addSystem<app::BotDriver>(world());
    play(2, 2);
    const int cash = MyGameConstants::getCash();
    ASSERT_TRUE(runUntil([&] { return world().activeSceneName() == "MainMenu"; }, 90.0))
        << "kills " << textOf("Interface/Kill Counter/Targets Killed") << "\n"
        << loggedLines();
    EXPECT_EQ(MyGameConstants::getCash(), cash + 750);
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 3);
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
    // The driver's taps are gathered from the log in order and compared as a whole list, so a
    // missing, repeated or reordered tap fails the test even when the run still reaches the menu.
    std::vector<std::string> taps;
    for (const LogLine& line : log::captured()) {
        if (line.text.starts_with("dropfront: the scripted player taps")) taps.push_back(line.text);
    }
    const std::vector<std::string> expected{
        "dropfront: the scripted player taps \"OK Button\"", "dropfront: the scripted player taps \"Next Button\"",
        "dropfront: the scripted player taps \"Open Button\"", "dropfront: the scripted player taps \"Claim Button\""};
    EXPECT_EQ(taps, expected);
}

TEST_F(GameplaySceneTest, TheTimedLevelFailsWhenTheClockRunsOutAndStoresNothing) {
    play(3, 3);
    EXPECT_TRUE(object(kLevel3).activeSelf());
    confirmObjectives();
    auto& timer = component<TimeScript>(std::string(kLevel3) + "/Enemies");
    const float startValue = timer.TimerVal;
    EXPECT_GT(startValue, 30.0f);
    const int cash = MyGameConstants::getCash();
    // Counting the keys catches a failed mission that stores something under a new name, which the
    // checks of known keys below would miss.
    const std::size_t keys = prefs().keyCount();

    // The player stays near its start, out of the guards' sight, while the clock runs down.
    runFor(10.5);
    // The clock drops in whole seconds: after 10.5 s it has taken ten steps, so the expected value
    // is the start less 10. The odd half second keeps the reading midway between two steps, where
    // a frame early or late changes nothing.
    EXPECT_FLOAT_EQ(timer.TimerVal, startValue - 10.0f);
    EXPECT_EQ(textOf(std::string(kLevel3) + "/Timer Display/Timer Panel/Timer Text"), plainNumber(startValue - 10.0f));
    EXPECT_FALSE(shown("Dialogs/Level Fail Dialog"));
    // The limit is the whole starting value though ten seconds are already gone. With a start of
    // 60, about 50 would be left, so the wait has ten to spare.
    ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Level Fail Dialog"); }, startValue))
        << "the clock reads " << timer.TimerVal;
    EXPECT_EQ(timer.TimerVal, 0.0f);
    EXPECT_TRUE(failsWith("Time ran out."));
    EXPECT_FALSE(shown("Dialogs/Level Complete Dialog"));
    EXPECT_FALSE(shown("Interface/Combat Controls"));
    EXPECT_FALSE(object(kLevel3).activeSelf());
    EXPECT_FLOAT_EQ(player().hitPoints, player().maximumHitPoints) << "no guard came near";
    for (KitNpc* npc : enemiesOf(kLevel3)) EXPECT_FALSE(npc->dead());

    EXPECT_EQ(MyGameConstants::getCash(), cash);
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 3);
    EXPECT_EQ(prefs().getInt(MyGameConstants::currentLevelPref), 3);
    EXPECT_EQ(prefs().keyCount(), keys);

    // Restart plays the same level again from its overlay.
    tap("Dialogs/Level Fail Dialog/Panel/Restart Button");
    // The scene had this name before the restart too, so this line alone proves little; the
    // cleared end-of-mission flag and the returned overlay show that it was loaded anew.
    EXPECT_EQ(world().activeSceneName(), "GamePlay");
    EXPECT_FALSE(mission().level_complete_or_fail_event) << "a fresh mission";
    EXPECT_FALSE(shown("Dialogs/Level Fail Dialog"));
    EXPECT_TRUE(object(kLevel3).activeSelf());
    EXPECT_TRUE(shown("Dialogs/Loading Screen"));
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(GameplaySceneTest, ThePlayersDeathFailsTheMissionAndHomeLeavesForTheMenu) {
    play(2, 2);
    confirmObjectives();
    const int cash = MyGameConstants::getCash();
    // One hit worth the full maximum kills the player whatever health is left.
    player().applyDamage(player().maximumHitPoints, nullptr, false);
    ASSERT_TRUE(player().dead());
    runFor(1.9);
    EXPECT_FALSE(shown("Dialogs/Level Fail Dialog")) << "two seconds after the death";
    // With 1.9 s already run, 0.2 s more pins the dialog to between 1.9 and 2.1 s after the death.
    ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Level Fail Dialog"); }, 0.2));
    EXPECT_TRUE(failsWith("You were killed."));
    EXPECT_EQ(MyGameConstants::getCash(), cash);
    // The default of 1 differs from the expected 2, so a lost key fails here.
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref, 1), 2);

    tap("Dialogs/Level Fail Dialog/Panel/Home Button");
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

TEST_F(GameplaySceneTest, TheBackKeyPausesMidFightTheDialogResumesItAndHomeLeavesForTheMenu) {
    play(3, 3); // a level that marks the player for the kit's guards
    confirmObjectives();
    EXPECT_TRUE(marker().enabled());
    const std::vector<KitNpc*> guards = enemiesOf(kLevel3);
    ASSERT_EQ(guards.size(), 3u);
    // A shot the guards hear: they come for the player.
    NpcAi::hearShot(world(), object("Player").transform().position(), 200.0f);
    runFor(1.0);
    // The target is compared by address: each guard must be after this very marker. Were one not
    // hunting yet, the checks after the pause could not show that it remembered its target.
    for (KitNpc* npc : guards) ASSERT_EQ(npc->gameObject().getComponent<NpcAi>()->target(), &marker());

    // The key is scripted for the next frame, since the current one has already run.
    script().tapKey(frame() + 1, "escape");
    runFrames(2);
    EXPECT_TRUE(shown("Dialogs/Pause Dialog"));
    EXPECT_FALSE(shown("Interface/Move Controls"));
    EXPECT_TRUE(player().paused);
    EXPECT_EQ(timeScale(), 1.0f) << "the game stops half a second after the pause";
    runFor(0.6);
    EXPECT_EQ(timeScale(), kStoppedTimeScale);
    for (KitNpc* npc : guards) EXPECT_FALSE(npc->gameObject().getComponent<NpcAi>()->enabled());
    const glm::vec3 held = guards[0]->transform().position();
    runFor(1.0);
    // The guards were chasing a moment ago, so staying within a millimetre for a second shows that
    // the pause really holds them.
    EXPECT_LT(glm::distance(guards[0]->transform().position(), held), 1e-3f);

    tap("Dialogs/Pause Dialog/Panel/Resume Button");
    EXPECT_FALSE(shown("Dialogs/Pause Dialog"));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(shown("Interface/Move Controls"));
    EXPECT_FALSE(player().paused);
    EXPECT_TRUE(player().enabled());
    for (KitNpc* npc : guards) {
        const NpcAi& ai = *npc->gameObject().getComponent<NpcAi>();
        EXPECT_TRUE(ai.enabled());
        EXPECT_EQ(ai.target(), &marker()) << npc->gameObject().name() << " forgot the player";
    }
    // A second is longer than the pause's half-second delay, so a stop left pending across the
    // resume would have struck by the time the scale is read below.
    runFor(1.0);
    for (KitNpc* npc : guards) {
        const NpcAi& ai = *npc->gameObject().getComponent<NpcAi>();
        // Either state will do, since a guard that has come close enough attacks while the others
        // still run.
        EXPECT_TRUE(ai.state() == NpcState::Chase || ai.state() == NpcState::Attack)
            << npc->gameObject().name() << " " << npcStateName(ai.state());
    }
    EXPECT_FALSE(shown("Dialogs/Pause Dialog"));
    EXPECT_EQ(timeScale(), 1.0f) << "the pause's delayed step did not come back";

    // The second pause comes from the button on the screen instead of the key, and Home is tapped
    // at once, before the delayed stop is due.
    tap("Interface/Weapon Controls/Pause Button");
    EXPECT_TRUE(shown("Dialogs/Pause Dialog"));
    tap("Dialogs/Pause Dialog/Panel/Home Button");
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "") << "home opens the menu on its main panel";
}

TEST_F(GameplaySceneTest, LevelTwoIssuesGrenadesAndTheMachineGunAndItsNextOpensTheWeaponChest) {
    play(2, 2);
    confirmObjectives();
    const Weapon& grenades = component<Weapon>("Player/Main Camera/Weapons/Grenades");
    EXPECT_TRUE(grenades.owned);
    // The count is compared with the level's own setting, so tuning the level does not break the
    // test; the check above zero below rules out a match of 0 with 0.
    EXPECT_EQ(grenades.ammo, object(kLevel2).getComponent<LevelModel>()->GernadesValue);
    EXPECT_GT(grenades.ammo, 0);
    // The briefing's machine gun: in the kit beside the pistol that is drawn first, one NEXT away.
    EXPECT_NE(textOf("Dialogs/Objectives Dialog/Panel/Objective Text").find("machine gun"), std::string::npos);
    EXPECT_TRUE(component<Weapon>("Player/Main Camera/Weapons/MachineGun").owned);
    ASSERT_NE(weapons().currentWeapon(), nullptr);
    EXPECT_EQ(weapons().currentWeapon()->gameObject().name(), "M1911");
    script().tapKey(frame() + 1, "]");
    runFor(1.0);
    ASSERT_NE(weapons().currentWeapon(), nullptr);
    EXPECT_EQ(weapons().currentWeapon()->gameObject().name(), "MachineGun");

    const int cash = MyGameConstants::getCash();
    for (EnemyBehaviourAI* soldier :
         object(std::string(kLevel2) + "/Enemies").getComponentsInChildren<EnemyBehaviourAI>())
        soldier->ApplyDamage(true);
    EXPECT_EQ(textOf("Interface/Kill Counter/Targets Killed"), "6 / 6");
    ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Level Complete Dialog"); }, 2.5));
    EXPECT_EQ(MyGameConstants::getCash(), cash + 750);
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 3);
    runFor(2.0);

    tap("Dialogs/Level Complete Dialog/Panel/Next Button");
    // Next after level 1 goes straight to the menu; here the scene stays and the chest opens
    // within it, so the scene name has to be read together with the chest checks below.
    EXPECT_EQ(world().activeSceneName(), "GamePlay") << "the chest comes before the menu";
    EXPECT_FALSE(shown("Dialogs/Level Complete Dialog"));
    EXPECT_TRUE(shown("Dialogs/Chest Box"));
    EXPECT_TRUE(shown("Dialogs/Chest Box/GunGroup"));
    EXPECT_FALSE(shown("Dialogs/Chest Box/GernadeGroup"));
    EXPECT_FALSE(shown("Interface/Cross Hair"));
    EXPECT_FALSE(shown("Interface/Ammo Counter"));
    EXPECT_EQ(textOf("Dialogs/Chest Box/Tap To Open"), "Tap To Open");
    const AudioSource& swoosh = component<AudioSource>("Dialogs/Chest Box/Swoosh");
    const AudioSource& reload = component<AudioSource>("Dialogs/Chest Box/Reload");
    // Silence before the tap is what makes the playing swoosh below evidence of the opening.
    EXPECT_FALSE(swoosh.isPlaying());

    tap("Dialogs/Chest Box/Open Button");
    EXPECT_FALSE(shown("Dialogs/Chest Box/Open Button")) << "one tap opens it";
    EXPECT_EQ(textOf("Dialogs/Chest Box/Tap To Open"), "New Weapon Available");
    EXPECT_TRUE(component<Animation>("Dialogs/Chest Box").isPlaying("Opening"));
    EXPECT_TRUE(swoosh.isPlaying()) << "the swoosh is switched on with the opening";
    EXPECT_FALSE(reload.isPlaying());
    ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Chest Box/Claim Button"); }, 5.0));
    // The source is checked as switched on rather than as playing, which holds even if the clip
    // has already ended when the claim button appears.
    EXPECT_TRUE(reload.enabled()) << "a weapon comes with the reload sound";
    EXPECT_FALSE(shown("Dialogs/Chest Box/ChestBoxHead"));
    EXPECT_FALSE(shown("Dialogs/Chest Box/ChestBoxBase"));
    // This is exact equality, so the gun must have finished growing to a scale of 3 by the time
    // the claim button shows.
    EXPECT_EQ(object("Dialogs/Chest Box/GunGroup").transform().localScale(), glm::vec3(3.0f));

    tap("Dialogs/Chest Box/Claim Button");
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
}

} // namespace
} // namespace df
