// The dropfront executable run as a player or a bot would run it: a headless run, its exit codes and its
// error lines.
#include "platform/engine/prefs_store.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using df::test::GameRun;
using df::test::runGame;

// Runs the game executable through runGame and judges it by its exit code, its printed output and
// the progress file it leaves behind. The fixture gives each test a temporary folder for its
// stores and asset files, and writeFile fills in the input. The expected codes are 0 for success,
// 1 for a run or check that fails, and 2 for an unknown option.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class AppTest : public ::testing::Test {
protected:
    df::test::TempDir dir{"app"};
};

TEST_F(AppTest, HeadlessRunPlaysTheGivenSceneAndSavesToTheGivenFile) {
    // The test does not create "nested", so the run has to make the folder as well as the file.
    const fs::path prefs = dir / "nested" / "progress.db";
    const GameRun run = runGame("--headless --verbose --scene Demo --frames 90 --step 0.02 --prefs " + prefs.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("dropfront: running scene \"Demo\""), std::string::npos) << run.output;
    // 90 frames of 0.02 s make 1.8 s, printed with six decimals.
    EXPECT_NE(run.output.find("dropfront: ran 90 frames, 1.800000 s of game time"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("blink"), std::string::npos) << "the demo's routine ran: " << run.output;
    EXPECT_TRUE(fs::exists(prefs));
}

TEST_F(AppTest, MistakesAreNamedWithTheirExitCodes) {
    // An ordinary file that one case below uses as if it were a folder, so that no progress store
    // can be opened inside it.
    const fs::path file = dir / "a-file";
    writeFile(file, "");
    // Code 2 goes with an option that cannot be understood. Code 1 goes with arguments that are
    // understood but cannot be carried out, such as scene 9, which the build list does not have,
    // or level 2 while only level 1 is unlocked.
    const struct {
        std::string arguments;
        int exitCode;
        std::string line;
    } cases[] = {
        {"--warp", 2, "dropfront: unknown option \"--warp\""},
        {"--headless --scene Nowhere --frames 1 --prefs " + (dir / "p.db").string(), 1, "scene load refused"},
        {"--headless --scene 9 --frames 1", 1, "dropfront: no scene \"9\" in the build list"},
        {"--headless --frames 1 --prefs " + (file / "progress.db").string(), 1, "cannot open progress store"},
        {"--headless --level 2 --frames 1 --prefs " + (dir / "p.db").string(), 1,
         "dropfront: level 2 is locked: levels 1 to 1 are unlocked"},
    };
    for (const auto& c : cases) {
        const GameRun run = runGame(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        // The line is searched for in the whole output, so other lines may stand around it.
        EXPECT_NE(run.output.find(c.line), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST_F(AppTest, LevelOptionStoresTheSelectionAndPlaysTheGameplayScene) {
    const fs::path prefs = dir / "progress.db";
    const GameRun run = runGame("--headless --verbose --level 1 --frames 30 --prefs " + prefs.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("dropfront: running scene \"GamePlay\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Equiped weapon"), std::string::npos) << "the level was set up: " << run.output;
    // The store is opened after the run has ended, so the value read below is the one that was
    // saved. The fallback of 0 differs from the expected 1, so a missing key fails the test.
    auto opened = df::PrefsStore::open(prefs);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.store->getInt("SelectedLevelPrefs", 0), 1);
}

TEST_F(AppTest, CheckPassesOnTheShippedAssetsAndFailsOnABrokenFolder) {
    const GameRun shipped = runGame("--check");
    EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
    EXPECT_NE(shipped.output.find("assets ok:"), std::string::npos);

    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    writeFile(assets / "build.json", R"({"scenes": ["Demo"]})");
    // This is well-formed JSON with a number where the name belongs, so the error comes from
    // checking the contents and can give the path /objects/0/name.
    writeFile(assets / "scenes" / "Demo.json", R"({"objects": [{"name": 3}]})");
    const GameRun broken = runGame("--check --assets " + assets.string());
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("assets/scenes/Demo.json: /objects/0/name: expected a string, found 3"),
              std::string::npos)
        << broken.output;
}

} // namespace
