// The command line: every option read, and each mistake named.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace df::app {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    const auto r = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "120", "--step", "0.02", "--seed",
                                     "42", "--prefs", "/tmp/p.db", "--assets", "/tmp/a"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, "GamePlay");
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_FLOAT_EQ(r.options.step, 0.02f);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.prefs, "/tmp/p.db");
    EXPECT_EQ(r.options.assets, "/tmp/a");
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.analytics);
    EXPECT_TRUE(parseCommandLine({"--analytics", "--prefs", "/tmp/p.db"}).options.analytics);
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
    };
    for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.front();
}

} // namespace
} // namespace df::app
