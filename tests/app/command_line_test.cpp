// The command line: every option read, and each mistake named.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace df::app {
namespace {

// Passes lists of arguments to parseCommandLine and compares the options or the error text it
// returns. An empty error means success, and the longer cases assert that before they look at the
// options. The tests move from ordinary readings and defaults through mistakes and refused number
// spellings to values at the very ends of the ranges. No game is started here; what a run does
// with the options is outside these tests.
TEST(CommandLine, ReadsEveryOption) {
    // The list starts with the first option; the program's own name is not part of it.
    const auto r = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "120", "--step", "0.02", "--seed",
                                     "42", "--prefs", "/tmp/p.db", "--assets", "/tmp/a", "--bot"});
    // The test stops here on an error, since the options of a refused command line would only add
    // misleading failures.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, "GamePlay");
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_FLOAT_EQ(r.options.step, 0.02f);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.prefs, "/tmp/p.db");
    EXPECT_EQ(r.options.assets, "/tmp/a");
    EXPECT_TRUE(r.options.bot);
    // The flag's default is read from an empty command line, because the list above switches it
    // on.
    EXPECT_FALSE(parseCommandLine({}).options.bot);
    // Seconds is optional and stays empty when not given, which keeps it apart from 0, a value the
    // option accepts.
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.analytics);
    EXPECT_TRUE(parseCommandLine({"--analytics", "--prefs", "/tmp/p.db"}).options.analytics);
    // The window size was not given, so these are the defaults; they are filled in even for a
    // headless run.
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_FALSE(r.options.screenshot);
    EXPECT_FALSE(r.options.level);
    // An empty optional never equals 3, so this also shows that the level was set.
    EXPECT_EQ(parseCommandLine({"--level", "3"}).options.level, 3);
    EXPECT_FALSE(r.options.verbose);
    EXPECT_TRUE(parseCommandLine({"--verbose", "--headless"}).options.verbose);
    EXPECT_FALSE(r.options.touch);
    EXPECT_TRUE(parseCommandLine({"--touch", "--level", "7"}).options.touch);
}

TEST(CommandLine, AdvertsShowNothingUnlessPlaceholdersAreAskedFor) {
    EXPECT_EQ(parseCommandLine({}).options.ads, AdFill::None);
    // Asking for none gives the same result as leaving the option out.
    EXPECT_EQ(parseCommandLine({"--ads", "none"}).options.ads, AdFill::None);
    const auto r = parseCommandLine({"--ads", "placeholders", "--level", "1"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.ads, AdFill::Placeholders);
    // The spaces around the text match an option's own entry in the help, so a passing mention of
    // --ads in another sentence would not be enough.
    EXPECT_NE(std::string(usage()).find("  --ads KIND "), std::string::npos) << "the help text offers it";
}

TEST(CommandLine, ReadsTheWindowOptions) {
    // --at is accepted here because --screenshot comes with it, and --screenshot because
    // --headless is absent; the mistakes below cover both combinations being broken.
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
    // The cases cover an unknown option, an option with its value missing ("needs"), a value of
    // the wrong form or range ("expected ... found"), and options that do not go together. The
    // whole text is compared, so changing a message means changing its row.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--seconds"}, "--seconds needs a number of seconds"},
        {{"--seconds", "soon"}, "--seconds: expected a number of seconds from 0 to 86400, found \"soon\""},
        {{"--frames", "1.5"}, "--frames: expected a whole number of frames from 0 to 10000000, found \"1.5\""},
        {{"--frames", "-3"}, "--frames: expected a whole number of frames from 0 to 10000000, found \"-3\""},
        {{"--step", "0"}, "--step: expected a frame time from 0.0001 to 1 second, found \"0\""},
        {{"--seed", "x"}, "--seed: expected a whole number 0 or more, found \"x\""},
        {{"--seconds", "1", "--frames", "2"}, "--seconds and --frames cannot be given together"},
        {{"--window"}, "--window needs a size WxH"},
        {{"--window", "640"}, "--window: expected a size WxH such as 1280x720, each from 1 to 16384, found \"640\""},
        {{"--window", "0x360"},
         "--window: expected a size WxH such as 1280x720, each from 1 to 16384, found \"0x360\""},
        {{"--window", "640x-1"},
         "--window: expected a size WxH such as 1280x720, each from 1 to 16384, found \"640x-1\""},
        {{"--window", "640x360x2"},
         "--window: expected a size WxH such as 1280x720, each from 1 to 16384, found \"640x360x2\""},
        {{"--window", "x360"}, "--window: expected a size WxH such as 1280x720, each from 1 to 16384, found \"x360\""},
        {{"--at", "2"}, "--at needs --screenshot PATH: it says when the screenshot is taken"},
        {{"--screenshot", "f.png", "--at", "-1"}, "--at: expected a number of seconds from 0 to 86400, found \"-1\""},
        {{"--screenshot"}, "--screenshot needs a file path"},
        {{"--headless", "--screenshot", "f.png"}, "--screenshot needs the window and cannot be given with --headless"},
        {{"--level", "0"}, "--level: expected a level number, 1 or more, found \"0\""},
        {{"--ads"}, "--ads needs none or placeholders"},
        {{"--ads", "real"}, "--ads: expected none or placeholders, found \"real\""},
        {{"--ads", "Placeholders"}, "--ads: expected none or placeholders, found \"Placeholders\""},
        {{"--level", "2", "--scene", "Demo"},
         "--level and --scene cannot be given together: a level is played in the gameplay scene"},
    };
    // The last argument labels a failure, so a case must have at least one argument.
    for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.back();
}

// Numbers are plain decimal digits held to a range a run could mean: anything else is named, never read
// as something else (a space skipped, a hex prefix, an exponent, a sign on zero) or let run for ever.
TEST(CommandLine, RefusesHostileNumbers) {
    // Several rows sit just outside a limit: 86400.001 seconds, 1.0001 for the step, 10000001
    // frames and a width of 16385. The seed 18446744073709551616 is 2 to the power 64, one more
    // than 64 unsigned bits can hold, and would turn into 0 if it were allowed to wrap.
    const struct {
        std::string option;
        std::string value;
        std::string expected;
    } cases[] = {
        {"--seconds", " 5", "a number of seconds from 0 to 86400"},
        {"--seconds", "5 ", "a number of seconds from 0 to 86400"},
        {"--seconds", "0x10", "a number of seconds from 0 to 86400"},
        {"--seconds", "1e15", "a number of seconds from 0 to 86400"},
        {"--seconds", "1000000000000000", "a number of seconds from 0 to 86400"},
        {"--seconds", "86400.001", "a number of seconds from 0 to 86400"},
        {"--seconds", "inf", "a number of seconds from 0 to 86400"},
        {"--seconds", "nan", "a number of seconds from 0 to 86400"},
        {"--seconds", "+5", "a number of seconds from 0 to 86400"},
        {"--seconds", "-0", "a number of seconds from 0 to 86400"},
        {"--seconds", "1,5", "a number of seconds from 0 to 86400"},
        {"--seconds", "1.2.3", "a number of seconds from 0 to 86400"},
        {"--seconds", ".", "a number of seconds from 0 to 86400"},
        {"--seconds", "", "a number of seconds from 0 to 86400"},
        {"--step", "1e-45", "a frame time from 0.0001 to 1 second"},
        {"--step", "0.00009", "a frame time from 0.0001 to 1 second"},
        {"--step", "1.0001", "a frame time from 0.0001 to 1 second"},
        {"--step", "-0.5", "a frame time from 0.0001 to 1 second"},
        {"--step", "0x1p-4", "a frame time from 0.0001 to 1 second"},
        {"--frames", "0x10", "a whole number of frames from 0 to 10000000"},
        {"--frames", " 5", "a whole number of frames from 0 to 10000000"},
        {"--frames", "-0", "a whole number of frames from 0 to 10000000"},
        {"--frames", "10000001", "a whole number of frames from 0 to 10000000"},
        {"--frames", "99999999999999999999", "a whole number of frames from 0 to 10000000"},
        {"--frames", "1e3", "a whole number of frames from 0 to 10000000"},
        {"--level", "+3", "a level number, 1 or more"},
        {"--level", "3.0", "a level number, 1 or more"},
        {"--level", "99999999999", "a level number, 1 or more"},
        {"--seed", "0x10", "a whole number 0 or more"},
        {"--seed", "-1", "a whole number 0 or more"},
        {"--seed", "18446744073709551616", "a whole number 0 or more"},
        {"--window", " 640x360", "a size WxH such as 1280x720, each from 1 to 16384"},
        {"--window", "640x 360", "a size WxH such as 1280x720, each from 1 to 16384"},
        {"--window", "+640x360", "a size WxH such as 1280x720, each from 1 to 16384"},
        {"--window", "0x10x10", "a size WxH such as 1280x720, each from 1 to 16384"},
        {"--window", "16385x360", "a size WxH such as 1280x720, each from 1 to 16384"},
        {"--scene", "-0", "a scene name or a build index 0 or more"},
        {"--scene", "+1", "a scene name or a build index 0 or more"},
        {"--scene", "", "a scene name or a build index 0 or more"},
    };
    for (const auto& c : cases) {
        // A row holds only the middle of the message and the rest is built here. "--frames" with
        // "1e3" gives: --frames: expected a whole number of frames from 0 to 10000000, found
        // "1e3". The value must come back exactly as typed, spaces included.
        EXPECT_EQ(parseCommandLine({c.option, c.value}).error,
                  c.option + ": expected " + c.expected + ", found \"" + c.value + "\"")
            << c.option << " \"" << c.value << "\"";
    }
    // --at is refused without --screenshot, so it does not fit the table, whose rows pass a single
    // option and its value.
    const auto at = parseCommandLine({"--screenshot", "f.png", "--at", "1e3"});
    EXPECT_EQ(at.error, "--at: expected a number of seconds from 0 to 86400, found \"1e3\"");
}

TEST(CommandLine, TakesNumbersUpToTheEndsOfTheirRanges) {
    // This sets the lowest step against the highest seconds, width and seed, with a height of 1 as
    // the lowest size. All the limits belong to their ranges.
    const auto edges = parseCommandLine({"--step", "0.0001", "--seconds", "86400", "--window", "16384x1", "--seed",
                                         "18446744073709551615", "--scene", "007"});
    ASSERT_EQ(edges.error, "");
    // The nearest float to 0.0001 is about 0.0000999999975, so comparing that float with the exact
    // bound would refuse the smallest step the message allows.
    EXPECT_FLOAT_EQ(edges.options.step, 0.0001f) << "the float below 1e-4 still counts as the bound typed";
    EXPECT_EQ(edges.options.seconds, 86400.0);
    EXPECT_EQ(edges.options.windowWidth, 16384);
    // This is 2 to the power 64 minus 1, the largest seed. Reading it through a double would lose
    // it, because a double near this size rounds it up to 2 to the power 64.
    EXPECT_EQ(edges.options.seed, 18446744073709551615u);
    EXPECT_EQ(edges.options.scene, "007") << "a build index of digits goes through as typed";

    // A second call is needed because --frames and --seconds exclude each other, and so that the
    // step can be tried at its upper end too.
    const auto fractions =
        parseCommandLine({"--step", "1", "--frames", "10000000", "--screenshot", "f.png", "--at", ".5"});
    ASSERT_EQ(fractions.error, "");
    EXPECT_EQ(fractions.options.step, 1.0f);
    EXPECT_EQ(fractions.options.frames, 10000000);
    // Digits on one side of the point are enough, as in ".5" here and "5." below, whereas the lone
    // "." is refused in the test above.
    EXPECT_DOUBLE_EQ(fractions.options.screenshotAt, 0.5);
    EXPECT_DOUBLE_EQ(*parseCommandLine({"--seconds", "5."}).options.seconds, 5.0);
    // The word after --scene is taken as its value even with a leading dash. "-0" and "+1" are
    // refused above because they look like signed numbers, which "-Arena" does not.
    EXPECT_EQ(parseCommandLine({"--scene", "-Arena"}).options.scene, "-Arena") << "a name may start with a dash";
}

} // namespace
} // namespace df::app
