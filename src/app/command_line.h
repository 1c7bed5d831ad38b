// The command line of the dropfront executable.
#pragma once

#include "platform/services/ad_service.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace df::app {

// The ranges the numbers on the command line are held to: wide enough for any run a person means, narrow
// enough that none runs for ever or never finishes a second.
constexpr double kMinimumStep = 1e-4;               // --step, seconds
constexpr double kMaximumStep = 1.0;                // --step, seconds
constexpr double kMaximumSeconds = 86400.0;         // --seconds and --at: a day
constexpr std::int64_t kMaximumFrames = 10'000'000; // --frames: about two days at 60 frames a second
constexpr int kMaximumWindowSide = 16384;           // --window, each side

struct CommandLine {
    bool headless = false;
    bool check = false;
    bool analytics = false; // list the stored analytics events and exit
    bool help = false;
    std::optional<std::string> scene;   // a scene name or a build index
    std::optional<int> level;           // a level to play at once, as if picked in the level selection
    std::optional<double> seconds;      // real seconds to run
    std::optional<std::int64_t> frames; // frames to run
    float step = 1.0f / 60.0f;          // headless frame time, seconds
    std::uint64_t seed = 0;
    std::optional<std::string> prefs;  // progress file; default under the user's data directory
    std::optional<std::string> assets; // asset folder; default the one built in
    int windowWidth = 1280;            // window size in screen coordinates
    int windowHeight = 720;
    bool fullscreen = false;               // desktop fullscreen from the start
    bool bot = false;                      // a scripted player drives each scene's player
    std::optional<std::string> screenshot; // a PNG of the frame at `screenshotAt`, then exit
    double screenshotAt = 0.0;             // seconds of real play; 0 is the first frame
    AdFill ads = AdFill::None;             // what banners and interstitials show
    bool touch = false;                    // the on-screen controls show from the start, as on a phone
    bool verbose = false;                  // every log line on the console, not only warnings and errors
};

struct ParseResult {
    CommandLine options;
    std::string error; // empty when the command line was understood
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
const char* usage();

} // namespace df::app
