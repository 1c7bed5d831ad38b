// Parsing of the command line: every option is checked, and the first problem is reported by name.
#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace df::app {
namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            if (used != text.size() || !std::isfinite(value)) return false;
            out = static_cast<T>(value);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

} // namespace

const char* usage() {
    return "usage: dropfront [options]\n"
           "  --headless            run without a window (tests, bots, benchmarks)\n"
           "  --scene NAME|INDEX    start in this scene instead of the first of the build list\n"
           "  --seconds S           stop after S seconds of real time\n"
           "  --frames N            stop after N frames\n"
           "  --step DT             headless frame time in seconds (default 0.016667)\n"
           "  --seed N              seed of the game's random numbers (default 0)\n"
           "  --prefs PATH          progress file (default $XDG_DATA_HOME/dropfront/progress.db)\n"
           "  --assets PATH         asset folder (default the one the game was built with)\n"
           "  --check               validate every file under the asset folder and exit\n"
           "  --help                show this text\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    CommandLine& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                result.error = arg + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        auto bad = [&](const std::string& v, const char* what) {
            result.error = arg + ": expected " + what + ", found \"" + v + "\"";
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--scene") {
            const std::string* v = value("a scene name or build index");
            if (!v) return result;
            o.scene = *v;
        } else if (arg == "--seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return result;
            double s = 0;
            if (!parseNumber(*v, s) || s < 0) return bad(*v, "a number of seconds, 0 or more"), result;
            o.seconds = s;
        } else if (arg == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return result;
            std::int64_t n = 0;
            if (!parseNumber(*v, n) || n < 0) return bad(*v, "a whole number of frames, 0 or more"), result;
            o.frames = n;
        } else if (arg == "--step") {
            const std::string* v = value("a frame time in seconds");
            if (!v) return result;
            float dt = 0;
            if (!parseNumber(*v, dt) || dt <= 0 || dt > 1) return bad(*v, "a frame time above 0 and at most 1 second"), result;
            o.step = dt;
        } else if (arg == "--seed") {
            const std::string* v = value("a seed");
            if (!v) return result;
            std::uint64_t seed = 0;
            if (!parseNumber(*v, seed)) return bad(*v, "a whole number 0 or more"), result;
            o.seed = seed;
        } else if (arg == "--prefs") {
            const std::string* v = value("a file path");
            if (!v) return result;
            o.prefs = *v;
        } else if (arg == "--assets") {
            const std::string* v = value("a folder path");
            if (!v) return result;
            o.assets = *v;
        } else {
            result.error = "unknown option \"" + arg + "\"";
            return result;
        }
    }
    if (o.seconds && o.frames) result.error = "--seconds and --frames cannot be given together";
    return result;
}

} // namespace df::app
