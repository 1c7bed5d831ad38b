// The analytics service: events kept in order with their time, in memory and in a file that outlives
// the run, and listed by `dropfront --analytics`.
#include "platform/services/analytics_service.h"

#include "platform/engine/log.h"

#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace df {
namespace {

namespace fs = std::filesystem;

// Exercises the event log in two settings: inside a world, and on files in a temporary folder that
// a second service or the executable itself then reads back. Times are milliseconds since 1970 in
// UTC and come from a clock the test supplies, so setClock has to precede the first logged event
// for the expected times to hold. Each test gets its own folder, so an analytics.db left by one is
// not seen by another.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
    }
    void TearDown() override {
        log::setEcho(true);
    }
    test::TempDir dir{"analytics"};
};

TEST_F(AnalyticsTest, EventsAreKeptInOrderWithTheirTime) {
    World world;
    AnalyticsService& analytics = AnalyticsService::of(world);
    std::int64_t now = 1'798'000'000'000;
    // The clock reads `now` by reference, so adding to the variable later moves the time of the
    // next event.
    analytics.setClock([&now] { return now; });
    analytics.logDesignEvent("Showing_Level_Selection_Screen");
    now += 1500;
    analytics.logDesignEvent("User_Unlocked_Level_No_3_from_Rewarded_Ad");
    const auto events = analytics.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Showing_Level_Selection_Screen");
    EXPECT_EQ(events[1].name, "User_Unlocked_Level_No_3_from_Rewarded_Ad");
    EXPECT_EQ(events[1].time - events[0].time, 1500);
    EXPECT_EQ(formatEventTime(0), "1970-01-01T00:00:00.000Z");
    // 1798000001 s is 20810 whole days and 16001 s, and 16001 s is 04:26:41; the last 500 ms
    // become the fraction.
    EXPECT_EQ(formatEventTime(1'798'000'001'500), "2026-12-23T04:26:41.500Z");
}

TEST_F(AnalyticsTest, TheFileNextToTheProgressOutlivesTheRunAndIsListedByTheExecutable) {
    const fs::path progress = dir / "progress.db";
    ASSERT_EQ(AnalyticsService::pathNextTo(progress), dir / "analytics.db");
    {
        // The inner scope destroys this service before the file is opened again, so the second
        // reader sees what was stored and not what is held in memory.
        AnalyticsService analytics(AnalyticsService::pathNextTo(progress));
        ASSERT_TRUE(analytics.ok()) << analytics.error();
        // 86400000 ms is exactly one day, hence 1970-01-02 in the listing. Both events share this
        // time, so their order cannot come from sorting by time.
        analytics.setClock([] { return std::int64_t{86'400'000}; });
        analytics.logDesignEvent("User_Rated_from_Main_Menu_Button");
        analytics.logDesignEvent("Showing_Level_Selection_Screen");
    }
    EXPECT_EQ(AnalyticsService(dir / "analytics.db").events().size(), 2u) << "reopened";

    // Only the progress path is passed; the executable has to find the analytics file beside it.
    // The progress file itself is never created here.
    const test::GameRun run = test::runGame("--analytics --prefs " + progress.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "1970-01-02T00:00:00.000Z User_Rated_from_Main_Menu_Button\n"
                      "1970-01-02T00:00:00.000Z Showing_Level_Selection_Screen\n");
}

TEST_F(AnalyticsTest, AFileThatCannotBeOpenedIsReportedAndTheGameGoesOn) {
    fs::create_directories(dir / "analytics.db"); // a folder where the file should be
    log::clearCaptured();
    AnalyticsService analytics(dir / "analytics.db");
    EXPECT_FALSE(analytics.ok());
    EXPECT_NE(analytics.error().find("analytics.db"), std::string::npos) << analytics.error();
    // Logging to a service that failed to open must be harmless: the event is dropped, not kept in
    // memory.
    analytics.logDesignEvent("Showing_Level_Selection_Screen");
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(AnalyticsTest, OnAFreshMachineTheListSaysNoEventsAreRecordedYetAndCreatesNothing) {
    // No progress and no analytics file yet: the default places under a new home and data folder.
    const fs::path home = dir / "home";
    const test::GameRun run =
        test::runGame("--analytics", "HOME=" + home.string() + " XDG_DATA_HOME=" + (dir / "data").string() +
                                         " XDG_STATE_HOME=" + (dir / "state").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "dropfront: no analytics events are recorded yet (" +
                          (dir / "data" / "dropfront" / "analytics.db").string() + " does not exist)\n");
    // Listing is a read, so it may not leave an empty database or even a folder behind.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing created";
}

} // namespace
} // namespace df
