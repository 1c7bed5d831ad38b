// The device: which addresses are opened and how they reach the opener, the memory size, vibration,
// quitting and the quality settings' ranges.
#include "platform/services/device.h"

#include "platform/engine/log.h"
#include "platform/services/quality_settings.h"

#include <gtest/gtest.h>

namespace df {
namespace {

// Records what the device would start instead of starting it. The fixture hands the device a
// launcher that stores each program with its arguments and reports success, so the address test
// opens no browser and can compare exactly what was passed on. A refused address shows as an empty
// list together with a log line. Only the spawn test goes round the fixture and runs a real
// program; the others set a value on the device or the quality settings and read it back.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        device.setLauncher([this](const std::string& program, const std::vector<std::string>& arguments) {
            launches.push_back({program, arguments});
            // Stands for a successful start, so a false from openURL in these tests means the
            // address was refused.
            return true;
        });
    }
    void TearDown() override { log::setEcho(true); }

    World world{WorldOptions{.seed = 1}};
    Device& device = Device::of(world);
    std::vector<Launch> launches;
};

TEST_F(DeviceTest, OnlyWebAddressesAreOpenedEachAsOneArgument) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.com/app?id=1&ref=menu", true},
        {"HTTP://Example.com", true},
        // Shell metacharacters mean nothing without a shell: the opener gets the text as it is.
        {"https://example.com/$(touch${IFS}x);`id`|&>*", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {" https://example.com", false},
        {"", false},
    };
    // Taken together the cases fix the rule: the scheme is http or https in either letter case, a
    // host must follow the slashes, and a space or line break anywhere refuses the address, even
    // in front.
    for (const auto& c : cases) {
        // Cleared for each address, so the counts below belong to this one alone.
        launches.clear();
        log::clearCaptured();
        EXPECT_EQ(device.openURL(c.address), c.opened) << c.address;
        if (c.opened) {
            ASSERT_EQ(launches.size(), 1u) << c.address;
            EXPECT_EQ(launches[0].program, "xdg-open");
            // The list must hold one element equal to the input, neither split, escaped nor
            // changed in letter case.
            EXPECT_EQ(launches[0].arguments, std::vector<std::string>{c.address});
        } else {
            EXPECT_TRUE(launches.empty()) << c.address;
            EXPECT_TRUE(log::contains("device: refused to open \"" + std::string(c.address) +
                                      "\": only http and https addresses are opened"))
                << c.address;
        }
    }
}

TEST(DeviceSpawn, StartsARealProgramWithoutAShellAndReportsAMissingOne) {
    // The program `true` ignores its arguments and succeeds. A shell would have split this one at
    // the semicolon and run `exit 1`.
    EXPECT_TRUE(spawnDetached("true", {"https://example.com/;exit 1"}));
    EXPECT_FALSE(spawnDetached("dropfront-no-such-program", {}));
}

TEST_F(DeviceTest, MemoryVibrationAndQuit) {
    // The real size differs between machines, so only its sign can be checked; the override below
    // gives a fixed number.
    EXPECT_GT(device.systemMemorySize(), 0) << "read from the system";
    device.overrideSystemMemorySize(1024);
    EXPECT_EQ(device.systemMemorySize(), 1024);

    device.vibrate();
    device.vibrate();
    EXPECT_EQ(log::count("device: vibrate"), 2);
    // Taking the count also resets it, so the same vibration is not played twice.
    EXPECT_EQ(device.takeVibrations(), 2) << "the window rumbles the gamepad this many times";
    EXPECT_EQ(device.pendingVibrations(), 0);

    EXPECT_FALSE(device.quitRequested());
    device.quit();
    EXPECT_TRUE(device.quitRequested());
}

TEST_F(DeviceTest, QualitySettingsStayInTheirRanges) {
    QualitySettings& quality = QualitySettings::of(world);
    const struct {
        int level, vSync, antiAliasing;
        int wantLevel, wantVSync, wantAntiAliasing;
    } cases[] = {{5, 0, 1, 5, 0, 1}, {1, 0, 0, 1, 0, 0}, {9, 7, -2, 5, 4, 0}, {-1, -1, 8, 0, 0, 8}};
    for (const auto& c : cases) {
        // Passing false puts off the expensive part of the change, which is what
        // expensiveChangesPending reports below.
        quality.setQualityLevel(c.level, false);
        quality.setVSyncCount(c.vSync);
        quality.setAntiAliasing(c.antiAliasing);
        EXPECT_EQ(quality.qualityLevel(), c.wantLevel);
        EXPECT_EQ(quality.vSyncCount(), c.wantVSync);
        EXPECT_EQ(quality.antiAliasing(), c.wantAntiAliasing);
        EXPECT_TRUE(quality.expensiveChangesPending());
    }
}

} // namespace
} // namespace df
