// The dropfront executable with its window: a screenshot of the sandbox taken under a private X server
// and read back, and the headless demo it falls back to where no display answers.
#include "support/display.h"
#include "support/png_read.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using df::test::GameRun;
using df::test::runGame;

// A display that no server answers.
constexpr const char* kNoDisplay = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:7391";

int brightness(glm::u8vec4 p) { return (p.r + p.g + p.b) / 3; }

std::string show(glm::u8vec4 p) {
    return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class WindowRunTest : public ::testing::Test {
protected:
    df::test::TempDir dir{"window"};
};

TEST_F(WindowRunTest, ScreenshotOfTheSandboxShowsSkyGroundAndPanel) {
    std::string reason;
    if (!df::test::displayAvailable(&reason)) GTEST_SKIP() << reason;

    // A file left by an earlier run is replaced, not taken for this one's.
    const fs::path shot = dir / "sandbox.png";
    { std::ofstream(shot) << "an older file, no PNG"; }
    const GameRun run = runGame("--scene Sandbox --window 640x360 --screenshot " + shot.string() + " --at 2 --prefs " +
                                (dir / "progress.db").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("screenshot: " + shot.string()), std::string::npos) << run.output;

    std::string error;
    const auto image = df::test::readPng(shot, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->size, glm::ivec2(640, 360));

    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".part") << "no half-written file is left behind: " << entry.path();

    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->size.y; y += 4) {
        for (int x = 0; x < image->size.x; x += 4) {
            const glm::u8vec4 p = image->at(x, y);
            colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
        }
    }
    EXPECT_GT(colours.size(), 200u) << "a lit, textured yard is no flat fill";

    // The camera looks down on the yard from 9 m up, so the top of the picture is sky above the
    // horizon and the bottom the ground in front of it.
    const glm::u8vec4 sky = image->at(320, 6);
    EXPECT_GT(sky.b, sky.r + 20) << "sky is blue: " << show(sky);
    EXPECT_GE(sky.b, sky.g) << show(sky);
    EXPECT_GT(brightness(sky), 110) << show(sky);
    const glm::u8vec4 ground = image->at(320, 352);
    EXPECT_LT(ground.b, ground.g) << "grass and dirt have little blue: " << show(ground);
    EXPECT_LT(ground.b, ground.r + 10) << show(ground);

    // The panel sits 20 canvas units (10 pixels at this size) in from the top left corner.
    const glm::u8vec4 outside = image->at(4, 4);
    const glm::u8vec4 panel = image->at(16, 16);
    EXPECT_GT(outside.b, outside.r + 20) << "sky around the panel: " << show(outside);
    EXPECT_LT(brightness(panel), 70) << "the dark panel: " << show(panel);
    EXPECT_LT(brightness(panel) + 50, brightness(outside));
}

// A screenshot that cannot be written fails the run, whatever already sits at the path, and leaves
// what was there as it was.
TEST_F(WindowRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    std::string reason;
    if (!df::test::displayAvailable(&reason)) GTEST_SKIP() << reason;

    const fs::path folderAtPath = dir / "folder.png";
    fs::create_directories(folderAtPath);
    const fs::path plain = dir / "plain.txt";
    { std::ofstream(plain) << "a plain file"; }
    // A stale screenshot in a folder this run may not write to (root writes anywhere, so that case
    // needs an ordinary user).
    const fs::path readOnly = dir / "read-only";
    fs::create_directories(readOnly);
    const fs::path stale = readOnly / "stale.png";
    { std::ofstream(stale) << "an older screenshot"; }
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);

    const struct {
        fs::path shot;
        std::string why;
        bool needsOrdinaryUser;
    } cases[] = {
        {folderAtPath, folderAtPath.string() + ": is a folder, not a file", false},
        {plain / "shot.png", (plain / "shot.png").string() + ": cannot make the folder " + plain.string(), false},
        {stale, stale.string() + ": ", true},
    };
    for (const auto& c : cases) {
        if (c.needsOrdinaryUser && ::geteuid() == 0) continue;
        SCOPED_TRACE(c.shot.string());
        const GameRun run = runGame("--scene Sandbox --window 320x180 --screenshot " + c.shot.string() + " --prefs " +
                                    (dir / "progress.db").string());
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("screenshot failed: " + c.why), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("dropfront: the screenshot " + c.shot.string() + " was not written"),
                  std::string::npos)
            << run.output;
    }
    EXPECT_TRUE(fs::is_directory(folderAtPath));
    EXPECT_EQ(fs::file_size(plain), std::string("a plain file").size());
    EXPECT_EQ(fs::file_size(stale), std::string("an older screenshot").size()) << "the stale file is left as it was";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(readOnly)) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing half-written beside it";
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(WindowRunTest, WithoutADisplayTheDemoRunsHeadless) {
    const GameRun run = runGame("--prefs " + (dir / "progress.db").string(), kNoDisplay);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto line = run.output.find("dropfront: no display (");
    ASSERT_NE(line, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("); running the headless demo instead\n", line), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dropfront: running scene \"Sandbox\"\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dropfront: the scripted player plays \"Player\""), std::string::npos) << run.output;
    std::smatch ran;
    ASSERT_TRUE(std::regex_search(
        run.output, ran, std::regex("dropfront: ran ([0-9]+) frames, ([0-9.]+) s of game time, scene \"Sandbox\"")))
        << run.output;
    EXPECT_NEAR(std::stod(ran[2].str()), 10.0, 0.02) << "the default ten seconds of 60 frames each";
    EXPECT_NEAR(std::stoi(ran[1].str()), 600, 1);

    const fs::path shot = dir / "never.png";
    const GameRun asked =
        runGame("--screenshot " + shot.string() + " --prefs " + (dir / "progress.db").string(), kNoDisplay);
    EXPECT_EQ(asked.exitCode, 1) << asked.output;
    EXPECT_NE(asked.output.find("no screenshot can be taken"), std::string::npos) << asked.output;
    EXPECT_FALSE(fs::exists(shot));
}

} // namespace
