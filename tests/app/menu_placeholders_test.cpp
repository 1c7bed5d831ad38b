// The stand-in splash and level list, played from the shipped scenes: the splash moves on to the menu, the
// menu offers the unlocked levels only and starts the one tapped in the gameplay scene.
#include "app/menu_placeholders.h"
#include "platform/engine/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

namespace df {
namespace {

using test::ShippedGame;

TEST(MenuPlaceholders, SplashMovesOnToTheMenuAfterItsMoment) {
    ShippedGame game;
    ASSERT_EQ(game.world().buildList().front(), "Splash") << "the game opens on the splash";
    ASSERT_TRUE(game.world().loadSceneNow("Splash")) << test::loggedLines();
    game.runFor(1.3);
    EXPECT_EQ(game.world().activeSceneName(), "Splash");
    game.runFor(0.4);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu");
}

TEST(MenuPlaceholders, LevelListPlaysOnlyUnlockedLevels) {
    ShippedGame game;
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::unlockedLevelPref, 2);
    MyGameConstants::getCash(); // the first read grants the starting cash
    MyGameConstants::SetCash(1250);
    ASSERT_TRUE(game.world().loadSceneNow("MainMenu")) << test::loggedLines();
    game.runFrames(2);

    EXPECT_EQ(game.component<Text>("Interface/Cash").text, "Cash 1250");
    EXPECT_TRUE(game.component<Button>("Interface/Level 1").interactable());
    EXPECT_TRUE(game.component<Button>("Interface/Level 2").interactable());
    EXPECT_FALSE(game.component<Button>("Interface/Level 3").interactable());

    game.tap("Interface/Level 3");
    game.runFrames(2);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu") << "a locked level does not start";
    game.component<app::LevelList>("Interface").play(3);
    game.runFrames(2);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu") << "not even when asked for directly";
    EXPECT_EQ(prefs.getInt(MyGameConstants::currentLevelPref, 0), 0);

    game.tap("Interface/Level 2");
    game.runFrames(1);
    EXPECT_EQ(prefs.getInt(MyGameConstants::currentLevelPref, 0), 2);
    EXPECT_EQ(game.world().activeSceneName(), "GamePlay");
}

} // namespace
} // namespace df
