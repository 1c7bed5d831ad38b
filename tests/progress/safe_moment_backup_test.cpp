// The game's safe moments, played on the shipped game with a progress file: leaving the menus for a level
// and each end of a mission (complete or fail) leave a backup holding what the game had stored by then.
#include "menus/menus_script_handler.h"
#include "mission/gameplay_script_handler.h"
#include "platform/engine/prefs_store.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace df {
namespace {

namespace fs = std::filesystem;

// The int stored under `key` in a backup file, read straight through SQLite; empty when it has none.
std::optional<int> storedInt(const fs::path& backup, const char* key) {
    sqlite3* db = nullptr;
    std::optional<int> value;
    // Read-only without the create flag, so a missing backup fails to open and yields empty
    // instead of leaving a new file that the exists checks would then find.
    if (sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = 1", -1, &select, nullptr) ==
            SQLITE_OK) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so `key` has to stay
            // alive until the step is done.
            sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int(select, 0);
        }
        // The statement goes before the connection, since sqlite3_close refuses while one is open.
        // Both calls accept null, and the close is needed even after a failed open, which can
        // still hand back a handle.
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
}

// Runs the shipped game on a progress file in a temporary directory and reads the backups straight
// from disk. The game borrows the store, so the store is opened first and released last. Backup 1
// is the newest; a further safe moment pushes it to 2.
class SafeMomentBackups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("backups"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void SetUp() override {
        PrefsStore::OpenResult opened = PrefsStore::open(m_dir / "progress.db");
        ASSERT_TRUE(opened.ok()) << opened.error;
        m_store = std::move(opened.store);
        m_game = std::make_unique<test::ShippedGame>(1, m_store.get());
    }
    void TearDown() override {
        m_game.reset();
        m_store.reset();
    }

    fs::path backup(int n) const { return PrefsStore::backupPath(m_store->path(), n); }
    std::optional<int> newest(const char* key) const { return storedInt(backup(1), key); }
    World& world() { return m_game->world(); }
    PrefsStore& prefs() { return *m_store; }
    Gameplay_Script_Handler& mission() { return *Gameplay_Script_Handler::gsh; }
    // Steps the game a frame at a time until `done` holds or the time is used up. It tests before
    // each frame and once more after the last, so a condition met by the final frame still counts,
    // and 0 seconds just tests once.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (auto n = std::lround(seconds / test::ShippedGame::kStep); n > 0; --n) {
            if (done()) return true;
            m_game->runFrames(1);
        }
        return done();
    }

    test::TempDir m_dir{"safe-moments"};
    std::unique_ptr<PrefsStore> m_store;
    std::unique_ptr<test::ShippedGame> m_game;
};

TEST_F(SafeMomentBackups, LeavingTheMenusAndCompletingALevelEachLeaveABackup) {
    MyGameConstants::getCash(); // the first read grants the starting cash
    // Has to follow the getCash above: with no grant on record, a later read would reset the 1250
    // to 10.
    MyGameConstants::SetCash(1250);
    ASSERT_TRUE(world().loadSceneNow("Splash")) << test::loggedLines();
    ASSERT_TRUE(world().loadSceneNow("MainMenu")) << test::loggedLines();
    m_game->runFrames(2);
    EXPECT_FALSE(fs::exists(backup(1))) << "showing the menu is no safe moment";

    m_game->runFor(Menus_Script_Handler::kLoadingSeconds); // under the loading overlay
    m_game->tapCalling("playButton_new");
    m_game->tapCalling("SelectClicked");
    EXPECT_FALSE(fs::exists(backup(1))) << "choosing a character is no safe moment";
    m_game->tapCalling("PlayLevel", 1); // level 1 starts at once
    m_game->runFrames(1);
    ASSERT_EQ(world().activeSceneName(), "GamePlay");
    EXPECT_EQ(newest("SelectedLevelPrefs"), 1);
    EXPECT_EQ(newest("cashEarned"), 1250);

    mission().AllEnemiesKilled();
    // The end of the mission comes some frames after the last kill, so the test waits up to 3 s
    // for it, then runs one more frame before it looks at the backup.
    ASSERT_TRUE(runUntil([&] { return mission().level_complete_or_fail_event; }, 3.0));
    m_game->runFrames(1);
    const int paid = MyGameConstants::getCash();
    ASSERT_GT(paid, 1250) << "level 1 pays a reward";
    EXPECT_EQ(newest("cashEarned"), paid);
    EXPECT_EQ(newest("UnlockedLevelsPrefs"), 2);
    EXPECT_EQ(storedInt(backup(2), "cashEarned"), 1250) << "the menu's backup moved down the rotation";
}

TEST_F(SafeMomentBackups, AFailedMissionLeavesABackup) {
    // Starts the mission straight from the scene, without the menus, so no backup exists until the
    // mission ends and the one found then can only come from the failure.
    prefs().setInt(MyGameConstants::currentLevelPref, 1);
    ASSERT_TRUE(world().loadSceneNow("GamePlay")) << test::loggedLines();
    m_game->runFrames(2);
    // Takes the grant first, so that the 3000 set next is not replaced by the starting cash.
    MyGameConstants::getCash();
    MyGameConstants::SetCash(3000); // earned during the mission, before it fails
    EXPECT_FALSE(fs::exists(backup(1)));

    mission().PlayerDied();
    ASSERT_TRUE(runUntil([&] { return mission().level_complete_or_fail_event; }, 3.0));
    m_game->runFrames(1);
    EXPECT_EQ(newest("cashEarned"), 3000);
    EXPECT_EQ(newest("SelectedLevelPrefs"), 1);
}

} // namespace
} // namespace df
