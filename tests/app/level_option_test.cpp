// --level on the command line plays only a level the gameplay scene holds: after the last level is won the
// unlocked count runs past them, and a level beyond is refused, naming those there are.
#include "platform/engine/prefs_store.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LevelOption, ALevelTheGameDoesNotHoldIsRefusedNamingThoseItHolds) {
    df::test::TempDir dir{"level"};
    const std::string prefs = (dir / "progress.db").string();
    {
        auto opened = df::PrefsStore::open(prefs);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->setInt("UnlockedLevelsPrefs", 6); // level 5 won
    }
    const struct {
        int level;
        int exitCode;
        std::string line;
    } cases[] = {
        {6, 1, "dropfront: there is no level 6: the game holds levels 1 to 5 and 7"},
        {12, 1, "dropfront: there is no level 12: the game holds levels 1 to 5 and 7"},
        {7, 0, "dropfront: running scene \"GamePlay\""}, // only the missing 6 stands before it
        {5, 0, "dropfront: running scene \"GamePlay\""},
    };
    for (const auto& c : cases) {
        const df::test::GameRun run =
            df::test::runGame("--headless --level " + std::to_string(c.level) + " --frames 2 --prefs " + prefs);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    }
    auto reopened = df::PrefsStore::open(prefs);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->getInt("SelectedLevelPrefs", 0), 5) << "only the level played was stored";
}

} // namespace
