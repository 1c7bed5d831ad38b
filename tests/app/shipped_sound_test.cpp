// The shipped game's sound, played headless from the splash on: one sound manager, made by the splash,
// carries the menu music, the click and the mission's music and jingles through every scene load, and the
// game always hears through exactly one place, the camera of the moment.
#include "app/app.h"
#include "menus/menus_script_handler.h"
#include "mission/gameplay_script_handler.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/prefs_store.h"
#include "platform/graphics/camera.h"
#include "platform/kit/fps_player.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace df {
namespace {

using test::loggedLines;

constexpr std::size_t kMusic = 0, kClick = 2, kJingle = 3, kEffects = 4;

class ShippedSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("shipped_sound"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void SetUp() override { m_game = std::make_unique<test::ShippedGame>(); }
    void TearDown() override { m_game.reset(); }

    World& world() { return m_game->world(); }
    bool shown(std::string_view path) { return m_game->object(path).activeInHierarchy(); }
    void tap(std::string_view path) {
        ASSERT_TRUE(shown(path)) << path << " is not on the screen";
        m_game->tap(path);
    }
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (auto n = std::lround(seconds / test::ShippedGame::kStep); n > 0; --n) {
            if (done()) return true;
            m_game->runFrames(1);
        }
        return done();
    }

    // The one sound manager of the world; a second one, or none, fails the test.
    SoundManager_Script& manager() {
        const auto all = world().findObjectsOfType<SoundManager_Script>(true);
        EXPECT_EQ(all.size(), 1u) << "sound managers in \"" << world().activeSceneName() << "\"";
        if (all.empty()) throw std::runtime_error("no sound manager");
        EXPECT_EQ(SoundManager_Script::_instance.get(), all.front());
        return *all.front();
    }
    AudioListener& managersListener() { return *manager().gameObject().getComponent<AudioListener>(); }

    void expectMusic(const char* clip) {
        const AudioSource& music = *manager().source(kMusic);
        ASSERT_NE(music.clip(), nullptr) << "no music in \"" << world().activeSceneName() << "\"";
        EXPECT_EQ(music.clip()->name(), clip) << "in \"" << world().activeSceneName() << "\"";
        EXPECT_TRUE(music.isPlaying()) << "in \"" << world().activeSceneName() << "\"";
        EXPECT_FLOAT_EQ(music.volume(), SoundManager_Script::kDefaultMusicVolume);
    }

    // A press that played the click just now, at the effects volume.
    void expectClick() {
        const AudioSource& click = *manager().source(kClick);
        ASSERT_NE(click.clip(), nullptr);
        EXPECT_EQ(click.clip()->name(), "click");
        EXPECT_TRUE(click.isPlaying());
        EXPECT_LT(click.time(), 3 * test::ShippedGame::kStep) << "a click of this press, not an older one";
        EXPECT_FLOAT_EQ(click.volume(), SoundManager_Script::kDefaultVolume);
    }
    // Long enough for the click of the last press to have played out.
    void letTheClickEnd() {
        ASSERT_TRUE(runUntil([&] { return !manager().source(kClick)->isPlaying(); }, 1.0));
    }

    // The backend hears from the main camera, and every listener that is switched on sits there too: none
    // hears from anywhere else.
    void expectHearingFromTheCamera() {
        m_game->runFrames(1);
        const Camera* camera = Camera::main(world());
        ASSERT_NE(camera, nullptr) << "no camera in \"" << world().activeSceneName() << "\"";
        const glm::vec3 eyes = camera->transform().position();
        const auto& heard = dynamic_cast<NullAudioBackend&>(world().system<AudioSystem>()->backend()).listener();
        ASSERT_TRUE(heard.present) << "nothing hears in \"" << world().activeSceneName() << "\"";
        EXPECT_LT(glm::distance(heard.position, eyes), 0.1f) << "in \"" << world().activeSceneName() << "\"";
        for (const AudioListener* listener : world().findObjectsOfType<AudioListener>()) {
            if (!listener->isActiveAndEnabled()) continue;
            EXPECT_LT(glm::distance(listener->transform().position(), eyes), 0.1f)
                << listener->gameObject().name() << " hears from elsewhere in \"" << world().activeSceneName() << "\"";
        }
    }

    void confirmObjectives() {
        ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Objectives Dialog"); }, 2.5));
        letTheClickEnd();
        tap("Dialogs/Objectives Dialog/Panel/OK Button");
        expectClick();
    }

    std::unique_ptr<test::ShippedGame> m_game;
};

TEST_F(ShippedSound, OneManagerFromTheSplashPlaysTheMenuAndMissionMusicAndEveryClick) {
    world().prefs().setInt(MyGameConstants::unlockedLevelPref, 2); // the depot: a mission with objectives
    ASSERT_TRUE(world().loadSceneNow("Splash")) << loggedLines();
    // The splash moves on to the menu as it starts: its manager is there from its loading on.
    SoundManager_Script& made = manager();
    EXPECT_FALSE(made.source(kMusic)->isPlaying()) << "the splash plays no music";
    const Handle<SoundManager_Script> first = &made;

    ASSERT_TRUE(runUntil([&] { return world().activeSceneName() == "MainMenu"; }, 2.0));
    m_game->runFrames(1);
    EXPECT_EQ(&manager(), first.get()) << "the splash's manager survived the load";
    // Nothing was stored: the defaults apply.
    for (std::size_t effects : {kClick, kJingle, kEffects})
        EXPECT_FLOAT_EQ(manager().source(effects)->volume(), SoundManager_Script::kDefaultVolume) << effects;
    expectMusic("menu_music");
    EXPECT_FALSE(managersListener().enabled()) << "the scene's camera hears outside a mission";
    expectHearingFromTheCamera();

    // The menu's road to level 2, each press with its click: the store opened and closed, play, the character,
    // the level, and on weapon selection back to the owned weapon and select.
    m_game->runFor(Menus_Script_Handler::kLoadingSeconds); // under the loading overlay
    for (const auto& [operation, argument] : std::vector<std::pair<const char*, std::optional<Argument>>>{
             {"onStoreClick", true}, {"onStoreClick", false}, {"playButton_new", {}}, {"SelectClicked", {}}, {"PlayLevel", 2}, {"LeftButtonPressed", {}}}) {
        SCOPED_TRACE(operation);
        letTheClickEnd();
        m_game->tapCalling(operation, argument);
        expectClick();
    }
    letTheClickEnd();
    m_game->tapCalling("SelectButtonPressed");
    expectClick();
    m_game->runFrames(1);
    EXPECT_EQ(world().activeSceneName(), "GamePlay");
    m_game->runFrames(1);
    EXPECT_EQ(&manager(), first.get());
    expectMusic("gameplay_music");
    EXPECT_TRUE(managersListener().enabled()) << "the mission switches the manager's listener on";
    expectHearingFromTheCamera();

    confirmObjectives();
    ASSERT_TRUE(runUntil([&] { return shown("Interface/Weapon Controls/Pause Button"); }, 3.0));
    letTheClickEnd();
    tap("Interface/Weapon Controls/Pause Button");
    expectClick();
    EXPECT_FALSE(manager().source(kMusic)->isPlaying()) << "the pause stops the music";
    letTheClickEnd();
    tap("Dialogs/Pause Dialog/Panel/Home Button");
    expectClick();
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    m_game->runFrames(1);
    EXPECT_EQ(&manager(), first.get());
    expectMusic("menu_music");
    expectHearingFromTheCamera();

    world().loadScene("Sandbox");
    m_game->runFrames(1);
    EXPECT_EQ(world().activeSceneName(), "Sandbox");
    EXPECT_EQ(&manager(), first.get()) << "a scene without a manager keeps the one it has";
}

// --level and --scene start past the splash: the run brings the splash's manager itself, once.
TEST_F(ShippedSound, ARunThatStartsPastTheSplashStillHasItsOneManager) {
    world().prefs().setInt(MyGameConstants::currentLevelPref, 2);
    world().prefs().setInt(MyGameConstants::unlockedLevelPref, 2);
    app::bringSoundManager(world(), "GamePlay", world().buildList());
    ASSERT_TRUE(world().loadSceneNow("GamePlay")) << loggedLines();
    confirmObjectives();
    expectMusic("gameplay_music");
    expectHearingFromTheCamera();
    app::bringSoundManager(world(), "GamePlay", world().buildList());
    m_game->runFrames(1);
    manager(); // still exactly one
    world().loadSceneNow("MainMenu");
    m_game->runFrames(2);
    expectMusic("menu_music");
}

TEST_F(ShippedSound, AMissionsEndPlaysItsJingleAndLeavesTheCameraHearing) {
    ASSERT_TRUE(world().loadSceneNow("Splash")) << loggedLines();
    m_game->runFrames(1);
    world().prefs().setInt(MyGameConstants::currentLevelPref, 2);
    world().prefs().setInt(MyGameConstants::unlockedLevelPref, 2);
    for (int mission = 0; mission < 2; ++mission) {
        if (mission == 0) {
            ASSERT_TRUE(world().loadSceneNow("GamePlay")) << loggedLines();
        }
        SCOPED_TRACE(mission == 0 ? "first mission" : "restarted mission");
        m_game->runFrames(1);
        expectMusic("gameplay_music");
        EXPECT_TRUE(managersListener().enabled());
        confirmObjectives();

        FpsPlayer& player = m_game->component<FpsPlayer>("Player");
        player.applyDamage(player.maximumHitPoints, nullptr, false);
        ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Level Fail Dialog"); }, 2.5));
        const AudioSource& jingle = *manager().source(kJingle);
        ASSERT_NE(jingle.clip(), nullptr);
        EXPECT_EQ(jingle.clip()->name(), "level_fail");
        EXPECT_TRUE(jingle.isPlaying());
        EXPECT_FALSE(manager().source(kMusic)->isPlaying());
        EXPECT_FALSE(managersListener().enabled()) << "the end dialog lets the manager's listener go";
        expectHearingFromTheCamera(); // the player's camera, so the jingle is heard

        letTheClickEnd();
        tap(mission == 0 ? "Dialogs/Level Fail Dialog/Panel/Restart Button"
                         : "Dialogs/Level Fail Dialog/Panel/Home Button");
        expectClick();
    }
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    m_game->runFrames(1);
    expectMusic("menu_music");
    EXPECT_FALSE(managersListener().enabled());
    expectHearingFromTheCamera();
}

} // namespace
} // namespace df
