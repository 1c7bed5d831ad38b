// Pointers on the shipped gameplay scene's interface stay the interface's: confirming the camp's objectives
// with the mouse or a finger fires no round and alerts no guard, while a click on the open screen fires;
// and the scripted player, playing on top of the window's own input, taps the mission on in the window.
#include "app/bot_driver.h"
#include "app/window_front_end.h"
#include "platform/engine/prefs_store.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/ui_event_system.h"
#include "progress/my_game_constants.h"
#include "support/display.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace df {
namespace {

using test::loggedLines;

constexpr const char* kObjectives = "Dialogs/Objectives Dialog";
constexpr const char* kOk = "Dialogs/Objectives Dialog/Panel/OK Button";
constexpr const char* kEnemies = "Level 2 Depot/Enemies";
constexpr const char* kCampEnemies = "Level 3 Camp/Enemies";

class InterfaceInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("interface_input"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    // A level up to its objectives dialog.
    std::unique_ptr<test::ShippedGame> atObjectives(int level) {
        auto game = std::make_unique<test::ShippedGame>();
        EXPECT_TRUE(game->loadLevel(level)) << loggedLines();
        for (int i = 0; i < 200 && !game->object(kObjectives).activeInHierarchy(); ++i) game->runFrames(1);
        EXPECT_TRUE(game->object(kObjectives).activeInHierarchy()) << loggedLines();
        return game;
    }

    static int shots(test::ShippedGame& game) {
        return game.component<WeaponInventory>("Player/Main Camera/Weapons").shotsFired();
    }
    // The camp's guards that know about the player. They are the kit's, which hear every round fired
    // within its noise radius; the soldiers notice a player in their range whatever he does.
    static std::string alerted(test::ShippedGame& game) {
        std::string names;
        for (NpcAi* ai : game.object(kCampEnemies).getComponentsInChildren<NpcAi>(true))
            if (ai->target()) names += ai->gameObject().name() + " ";
        return names;
    }
};

TEST_F(InterfaceInputTest, ConfirmingTheObjectivesFiresNothingAndAlertsNobodyWhileTheOpenScreenFires) {
    const struct {
        const char* how;
        std::function<void(ScriptedInput&, std::uint64_t, glm::vec2)> plan;
    } cases[] = {
        {"a mouse click", [](ScriptedInput& s, std::uint64_t f,
                             glm::vec2 at) { s.setMousePosition(f, at).pressMouse(f, 0).releaseMouse(f + 1, 0); }},
        {"a slow mouse click, moved on the button",
         [](ScriptedInput& s, std::uint64_t f, glm::vec2 at) {
             s.setMousePosition(f, at).pressMouse(f, 0).moveMouse(f + 3, {15, 5}).releaseMouse(f + 8, 0);
         }},
        {"a finger sliding a little on the button",
         [](ScriptedInput& s, std::uint64_t f, glm::vec2 at) {
             s.touchDown(f, 3, at).touchMove(f + 2, 3, at + glm::vec2(15, 5)).touchUp(f + 4, 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto game = atObjectives(3);
        const float yaw = game->object("Player").transform().eulerAngles().y;
        c.plan(game->script(), game->frame() + 1, game->centreOf(kOk));
        game->runFrames(10);
        ASSERT_FALSE(game->object(kObjectives).activeInHierarchy()) << "OK took the press";
        ASSERT_TRUE(game->object(kCampEnemies).activeInHierarchy());
        game->runFor(0.5); // the release frame and well past it
        EXPECT_EQ(shots(*game), 0);
        EXPECT_EQ(alerted(*game), "");
        EXPECT_FLOAT_EQ(game->object("Player").transform().eulerAngles().y, yaw) << "the press turned the view";
    }

    // The same click on the open screen, where the interface has nothing, is the gun's.
    auto game = atObjectives(3);
    cases[0].plan(game->script(), game->frame() + 1, game->centreOf(kOk));
    game->runFor(1.0);
    const glm::vec2 open = UiEventSystem::of(game->world()).screenSize() * 0.5f; // under the cross-hair
    ASSERT_FALSE(UiEventSystem::of(game->world()).catchesPointer(open));
    ASSERT_EQ(alerted(*game), "");
    const std::uint64_t f = game->frame() + 1;
    game->script().setMousePosition(f, open).pressMouse(f, 0).releaseMouse(f + 2, 0);
    game->runFrames(4);
    EXPECT_GT(shots(*game), 0);
    EXPECT_NE(alerted(*game), "") << "a round fired is heard";
}

// The window's own devices feed the kit, the scripted player's taps go on top of them: with --bot in the
// window the objectives are confirmed as headless.
TEST_F(InterfaceInputTest, InTheWindowTheScriptedPlayerTapsTheObjectivesAway) {
    std::string reason;
    std::unique_ptr<Window> window = test::openHiddenWindow({640, 360}, reason);
    if (!window) GTEST_SKIP() << reason;
    auto game = std::make_unique<test::ShippedGame>();
    World& world = game->world();
    app::addWindowSystems(world, *window);
    world.addSystem<app::BotDriver>(world);
    world.prefs().setInt(MyGameConstants::currentLevelPref, 2);
    world.prefs().setInt(MyGameConstants::unlockedLevelPref, 2);
    ASSERT_TRUE(world.loadSceneNow("GamePlay")) << loggedLines();

    bool shown = false;
    for (int i = 0; i < 600; ++i) {
        window->pumpEvents();
        world.step(test::ShippedGame::kStep);
        window->swapBuffers();
        shown = shown || game->object(kObjectives).activeInHierarchy();
        if (shown && !game->object(kObjectives).activeInHierarchy()) break;
    }
    EXPECT_TRUE(shown) << loggedLines();
    EXPECT_FALSE(game->object(kObjectives).activeInHierarchy()) << loggedLines();
    EXPECT_TRUE(game->object(kEnemies).activeInHierarchy());
    EXPECT_NE(loggedLines().find("the scripted player taps \"OK Button\""), std::string::npos) << loggedLines();
    EXPECT_EQ(loggedLines().find("the scripted player taps \"OK Button\""),
              loggedLines().rfind("the scripted player taps \"OK Button\""))
        << "one tap, one confirmation";
    EXPECT_TRUE(TouchInput::of(world).touchControlsVisible()) << "a tap is a touch on the screen";
    game.reset(); // the world goes before the window it draws into
}

} // namespace
} // namespace df
