// The shipped splash and main menu as a player meets them: the splash hands over to the menu with its sound
// manager; the main-menu panel, the level selection, the dialogs and the loading overlay lie on the screen
// from the smallest to the widest phone with no control covering another; and the controls of those screens
// reach what they are meant to, each mission's card under its own level's button.
#include "menus/menus_script_handler.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs_store.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace df {
namespace {

using test::ShippedGame;

constexpr float kSlack = 0.5f; // pixels of rounding

std::string describe(const UiRect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + ")";
}

bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

bool under(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

class MenuScenes : public ::testing::Test {
protected:
    void SetUp() override {
        MyGameConstants::getCash();                                         // the first read grants the starting cash
        ASSERT_TRUE(world().loadSceneNow("Splash")) << test::loggedLines(); // it brings the sound manager
        ASSERT_TRUE(world().loadSceneNow("MainMenu")) << test::loggedLines();
        game.runFrames(2);
    }
    World& world() { return game.world(); }
    UiEventSystem& ui() { return UiEventSystem::of(world()); }

    ShippedGame game;
};

TEST(MenuSplash, HandsOverToTheMenuWithItsSoundManager) {
    ShippedGame game;
    ASSERT_EQ(game.world().buildList().front(), "Splash") << "the game opens on the splash";
    ASSERT_TRUE(game.world().loadSceneNow("Splash")) << test::loggedLines();
    game.runFrames(3);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu");
    SoundManager_Script* sound = SoundManager_Script::_instance.get();
    ASSERT_NE(sound, nullptr) << "the splash places the sound manager, which outlives it";
    ASSERT_NE(sound->source(0)->clip(), nullptr);
    EXPECT_EQ(sound->source(0)->clip()->name(), "menu_music") << "the menu starts its music on it";
}

// Each screen of the menu, opened as a player opens it, at the smallest, the reference and the widest phone:
// everything it draws is on the screen, no two of its controls overlap, and each control takes a tap at
// its centre (nothing drawn over it catches the finger).
TEST_F(MenuScenes, EveryScreenFitsFromTheSmallestToTheWidestPhone) {
    struct Screen {
        const char* name;
        const char* root;
        std::function<void()> open;
        std::function<void()> close;
        bool hasControls = true;
    };
    const std::vector<Screen> screens = {
        {"main menu", "Main Menu", [] {}, {}},
        {"level selection", "Level Selection",
         [&] {
             world().prefs().setInt(MyGameConstants::unlockedLevelPref, 3);
             Menus_Script_Handler::msh->playButton();
         },
         [&] { Menus_Script_Handler::msh->backButton(); }},
        {"settings", "Dialogs/Settings Dialog", [&] { game.tap("Main Menu/Settings"); },
         [&] { game.tap("Dialogs/Settings Dialog/Panel/Body/Done"); }},
        {"exit", "Dialogs/Exit Dialog", [&] { game.tap("Main Menu/Exit"); },
         [&] { game.tap("Dialogs/Exit Dialog/Panel/No"); }},
        {"loading", "Loading", [&] { game.object("Loading").setActive(true); },
         [&] { game.object("Loading").setActive(false); }, false},
    };
    game.runFor(Menus_Script_Handler::kLoadingSeconds + 0.1); // the visit's loading overlay goes
    for (const glm::vec2 size : {glm::vec2(800, 480), glm::vec2(1280, 720), glm::vec2(2340, 1080)}) {
        ui().setScreenSize(size);
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(int(size.x)) + "x" +
                         std::to_string(int(size.y)));
            s.open();
            game.runFrames(1);
            const GameObject& root = game.object(s.root);
            ASSERT_TRUE(root.activeInHierarchy());
            std::vector<const RectTransform*> drawn;
            for (const RectTransform* element : ui().drawOrder())
                if (under(element->gameObject(), root)) drawn.push_back(element);
            ASSERT_FALSE(drawn.empty());
            std::vector<const Button*> controls;
            for (const RectTransform* element : drawn) {
                const UiRect r = element->screenRect();
                EXPECT_TRUE(r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= size.x + kSlack &&
                            r.max.y <= size.y + kSlack)
                    << element->gameObject().name() << " reaches off the screen: " << describe(r);
                const Button* button = element->gameObject().getComponent<Button>();
                if (button && button->isActiveAndEnabled()) controls.push_back(button);
            }
            ASSERT_EQ(!controls.empty(), s.hasControls);
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const UiRect a = controls[i]->gameObject().getComponent<RectTransform>()->screenRect();
                EXPECT_EQ(ui().controlAt(a.center()), controls[i])
                    << controls[i]->gameObject().name() << " does not take a tap at its centre";
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const UiRect b = controls[j]->gameObject().getComponent<RectTransform>()->screenRect();
                    EXPECT_FALSE(overlap(a, b))
                        << controls[i]->gameObject().name() << " " << describe(a) << " overlaps "
                        << controls[j]->gameObject().name() << " " << describe(b);
                }
            }
            if (s.close) {
                s.close();
                game.runFrames(1);
                EXPECT_FALSE(root.activeInHierarchy()) << "closed again";
            }
        }
    }
}

TEST_F(MenuScenes, ControlsReachTheirScreens) {
    Menus_Script_Handler* menu = Menus_Script_Handler::msh;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(game.object("Loading").activeInHierarchy()) << "every visit starts under the loading overlay";
    game.runFor(Menus_Script_Handler::kLoadingSeconds + 0.1);
    EXPECT_FALSE(game.object("Loading").activeInHierarchy());
    EXPECT_EQ(game.component<Text>("Main Menu/Cash/Cash").text, "10") << "the first run's cash by the coin";

    // Every button of level 1 to 7 sits in the list at its level, its lock first; only level 1 is open.
    ASSERT_EQ(menu->level.size(), 7u);
    ASSERT_NE(menu->WeaponSelection.get(), nullptr);
    menu->playButton();
    game.runFrames(1);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const GameObject* button = menu->level[static_cast<std::size_t>(n - 1)].get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->activeSelf(), n != 6) << "level 6 is not in the gameplay scene: its button hides";
        ASSERT_GT(button->transform().childCount(), 0u);
        EXPECT_EQ(button->transform().child(0).gameObject().name(), "Lock");
        EXPECT_EQ(button->transform().child(0).gameObject().activeSelf(), n != 1);
        if (n == 6) continue;
        // The card under the button, lock and all, shows the picture of that mission.
        const std::string card = "Level Selection/Card " + std::to_string(n);
        EXPECT_EQ(game.object(card).getComponent<RectTransform>()->screenRect(),
                  button->getComponent<RectTransform>()->screenRect());
        EXPECT_EQ(game.component<Image>(card + "/Picture").picture, "mission" + std::to_string(n));
    }
    game.tapCalling("PlayLevel", 2); // locked: nothing
    EXPECT_FALSE(menu->WeaponSelection->activeSelf());
    game.tapCalling("backButton");
    EXPECT_TRUE(game.object("Main Menu").activeInHierarchy());
    EXPECT_FALSE(game.object("Level Selection").activeInHierarchy());

    // The settings dialog: its quality buttons swap their pictures, its sliders drive the sound manager.
    game.tap("Main Menu/Settings");
    ASSERT_TRUE(game.object("Dialogs/Settings Dialog").activeInHierarchy());
    game.tapCalling("changeQuality_Settings", 3);
    EXPECT_EQ(QualitySettings::of(world()).qualityLevel(), 5);
    EXPECT_EQ(game.component<Image>("Dialogs/Settings Dialog/Panel/Body/High").sprite, "ButtonOn");
    EXPECT_EQ(game.component<Image>("Dialogs/Settings Dialog/Panel/Body/Medium").sprite, "ButtonOff");
    SoundManager_Script* sound = SoundManager_Script::_instance.get();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->musicSilder.get(), menu->musicSlider.get());
    EXPECT_EQ(sound->volumeSilder.get(), menu->volumeSlider.get());
    EXPECT_NE(menu->musicSlider.get(), menu->volumeSlider.get());
    game.tapCalling("settingsDialoug", false);
    EXPECT_FALSE(game.object("Dialogs/Settings Dialog").activeInHierarchy());

    // The exit dialog: the back key on the main menu opens it; staying closes it, quitting quits.
    game.script().tapKey(game.frame() + 1, "escape");
    game.runFrames(2);
    ASSERT_TRUE(game.object("Dialogs/Exit Dialog").activeInHierarchy());
    game.tap("Dialogs/Exit Dialog/Panel/No");
    EXPECT_FALSE(game.object("Dialogs/Exit Dialog").activeInHierarchy());
    EXPECT_FALSE(Device::of(world()).quitRequested());
    game.tap("Main Menu/Exit");
    game.tapCalling("Application_quit");
    EXPECT_TRUE(Device::of(world()).quitRequested());
    game.tap("Dialogs/Exit Dialog/Panel/No");

    // An open level other than 1, 4 and 7 goes through weapon selection.
    menu->playButton();
    game.runFrames(1);
    world().prefs().setInt(MyGameConstants::unlockedLevelPref, 3);
    menu->levelCheck();
    game.tapCalling("PlayLevel", 2);
    EXPECT_TRUE(menu->WeaponSelection->activeInHierarchy()) << "level 2 goes through weapon selection";
    EXPECT_EQ(world().prefs().getInt(MyGameConstants::currentLevelPref, 0), 2);
}

} // namespace
} // namespace df
