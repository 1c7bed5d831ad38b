// The command line: every option read, and each mistake named.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace df::app {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    const auto r = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "120", "--step", "0.02", "--seed",
                                     "42", "--prefs", "/tmp/p.db", "--assets", "/tmp/a", "--bot"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, "GamePlay");
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_FLOAT_EQ(r.options.step, 0.02f);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.prefs, "/tmp/p.db");
    EXPECT_EQ(r.options.assets, "/tmp/a");
    EXPECT_TRUE(r.options.bot);
    EXPECT_FALSE(parseCommandLine({}).options.bot);
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.analytics);
    EXPECT_TRUE(parseCommandLine({"--analytics", "--prefs", "/tmp/p.db"}).options.analytics);
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_FALSE(r.options.screenshot);
    EXPECT_FALSE(r.options.level);
    EXPECT_EQ(parseCommandLine({"--level", "3"}).options.level, 3);
    EXPECT_FALSE(r.options.verbose);
    EXPECT_TRUE(parseCommandLine({"--verbose", "--headless"}).options.verbose);
}

TEST(CommandLine, AdvertsShowNothingUnlessPlaceholdersAreAskedFor) {
    EXPECT_EQ(parseCommandLine({}).options.ads, AdFill::None);
    EXPECT_EQ(parseCommandLine({"--ads", "none"}).options.ads, AdFill::None);
    const auto r = parseCommandLine({"--ads", "placeholders", "--level", "1"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.ads, AdFill::Placeholders);
    EXPECT_NE(std::string(usage()).find("  --ads KIND "), std::string::npos) << "the help text offers it";
}

TEST(CommandLine, ReadsTheWindowOptions) {
    const auto r =
        parseCommandLine({"--window", "640x360", "--fullscreen", "--screenshot", "/tmp/f.png", "--at", "2.5"});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.windowWidth, 640);
    EXPECT_EQ(r.options.windowHeight, 360);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.screenshot, "/tmp/f.png");
    EXPECT_DOUBLE_EQ(r.options.screenshotAt, 2.5);

    const auto firstFrame = parseCommandLine({"--screenshot", "f.png"});
    ASSERT_EQ(firstFrame.error, "");
    EXPECT_DOUBLE_EQ(firstFrame.options.screenshotAt, 0.0) << "without --at the first frame is taken";
}

TEST(CommandLine, NamesEachMistake) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--seconds"}, "--seconds needs a number of seconds"},
        {{"--seconds", "soon"}, "--seconds: expected a number of seconds, 0 or more, found \"soon\""},
        {{"--frames", "1.5"}, "--frames: expected a whole number of frames, 0 or more, found \"1.5\""},
        {{"--frames", "-3"}, "--frames: expected a whole number of frames, 0 or more, found \"-3\""},
        {{"--step", "0"}, "--step: expected a frame time above 0 and at most 1 second, found \"0\""},
        {{"--seed", "x"}, "--seed: expected a whole number 0 or more, found \"x\""},
        {{"--seconds", "1", "--frames", "2"}, "--seconds and --frames cannot be given together"},
        {{"--window"}, "--window needs a size WxH"},
        {{"--window", "640"}, "--window: expected a size WxH such as 1280x720, both above 0, found \"640\""},
        {{"--window", "0x360"}, "--window: expected a size WxH such as 1280x720, both above 0, found \"0x360\""},
        {{"--window", "640x-1"}, "--window: expected a size WxH such as 1280x720, both above 0, found \"640x-1\""},
        {{"--window", "640x360x2"},
         "--window: expected a size WxH such as 1280x720, both above 0, found \"640x360x2\""},
        {{"--window", "x360"}, "--window: expected a size WxH such as 1280x720, both above 0, found \"x360\""},
        {{"--at", "2"}, "--at needs --screenshot PATH: it says when the screenshot is taken"},
        {{"--screenshot", "f.png", "--at", "-1"}, "--at: expected a number of seconds, 0 or more, found \"-1\""},
        {{"--screenshot"}, "--screenshot needs a file path"},
        {{"--headless", "--screenshot", "f.png"}, "--screenshot needs the window and cannot be given with --headless"},
        {{"--level", "0"}, "--level: expected a level number, 1 or more, found \"0\""},
        {{"--ads"}, "--ads needs none or placeholders"},
        {{"--ads", "real"}, "--ads: expected none or placeholders, found \"real\""},
        {{"--ads", "Placeholders"}, "--ads: expected none or placeholders, found \"Placeholders\""},
        {{"--level", "2", "--scene", "Demo"},
         "--level and --scene cannot be given together: a level is played in the gameplay scene"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.back();
}

} // namespace
} // namespace df::app
