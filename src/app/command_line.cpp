// Parsing of the command line: every option is checked, and the first problem is reported by name.
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace df::app {
namespace {

// Plain decimal digits only: no sign, space, base prefix or exponent, so that " 5", "0x10", "-0" and
// "1e-45" are refused rather than read as something the player did not type. `fraction` allows one
// point with digits on at least one side of it ("0.5", ".5", "5.").
bool plainDecimal(std::string_view text, bool fraction) {
    // At least one digit must turn up, so "" and "." are refused even though neither holds a
    // forbidden character.
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && fraction && !point) {
            // A second point finds `point` already set and falls through to the refusal below, so
            // "1.2.3" is not a number.
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The type of `out` picks the branch. On failure `out` keeps its old value in both branches, as
// from_chars leaves its target alone when the number does not fit.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        // This has to run before from_chars, which by itself would accept a leading minus as well
        // as "inf" and "nan".
        if (!plainDecimal(text, true)) return false;
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
        // The error code catches a number too large for a double, such as one followed by 400
        // zeros.
        if (ec != std::errc() || end != last || !std::isfinite(value)) return false;
        out = static_cast<T>(value);
        return true;
    } else {
        // from_chars takes a minus for signed types, so this check is what keeps whole numbers
        // from being negative.
        if (!plainDecimal(text, false)) return false;
        const auto [end, ec] = std::from_chars(first, last, out);
        // Digits alone can still overflow T: "99999999999" for a 32-bit int comes back as out of
        // range and is refused here.
        return ec == std::errc() && end == last;
    }
}

// "1280x720": two whole numbers from 1 to kMaximumWindowSide joined by an 'x'.
bool parseSize(const std::string& text, int& width, int& height) {
    // The split is at the first 'x'. "1280x720x2" gives "1280" and "720x2", and the second half
    // then fails as a number; "x720" fails on its empty first half.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // Both sides are read into locals, so a bad height cannot leave the caller with a new width
    // and the old height.
    int w = 0;
    int h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaximumWindowSide || h > kMaximumWindowSide) return false;
    width = w;
    height = h;
    return true;
}

// A build index written with a sign ("-0", "+1"): neither a scene name anyone uses nor an index.
bool signedIndex(const std::string& text) {
    // "-0" leaves "0" after the sign and is caught, while "-intro" is not digits and stays a
    // possible scene name. Without this, startScene would read "-0" as index 0 and take "+1" for a
    // scene name.
    return text.size() > 1 && (text[0] == '-' || text[0] == '+') && plainDecimal(text.substr(1), false);
}

} // namespace

// The limits in this text are written out by hand, so a change to the constants the parser checks
// against has to be made here too.
const char* usage() {
    return "usage: dropfront [options]\n"
           "  --headless            run without a window (tests, bots, benchmarks)\n"
           "  --window WxH          window size (default 1280x720)\n"
           "  --fullscreen          start in desktop fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --bot                 a scripted player plays in place of the person\n"
           "  --screenshot PATH     write a PNG of the frame at --at seconds of play, then exit\n"
           "  --at S                when the screenshot is taken (default 0: the first frame)\n"
           "  --scene NAME|INDEX    start in this scene instead of the first of the build list\n"
           "  --level N             play unlocked level N at once (the gameplay scene)\n"
           "  --seconds S           stop after S seconds of play, at most 86400 (headless: game time,\n"
           "                        --step a frame)\n"
           "  --frames N            stop after N frames, at most 10000000\n"
           "  --step DT             headless frame time in seconds, 0.0001 to 1 (default 0.016667)\n"
           "  --seed N              seed of the game's random numbers (default 0)\n"
           "  --prefs PATH          progress file (default $XDG_DATA_HOME/dropfront/progress.db)\n"
           "  --assets PATH         asset folder (default the installed one beside the program, else the one\n"
           "                        the game was built with)\n"
           "  --verbose             show every log line on the console, not only warnings and errors\n"
           "                        (all lines go to $XDG_STATE_HOME/dropfront/dropfront.log)\n"
           "  --ads KIND            what banners and interstitials show: none (the default: nothing, as a\n"
           "                        network with no adverts to fill them) or placeholders (for layout work)\n"
           "  --touch               show the on-screen controls from the start, as a phone does (until a\n"
           "                        key, the mouse or a gamepad is used)\n"
           "  --check               validate every file under the asset folder and exit\n"
           "  --analytics           list the analytics events stored next to the progress file and exit\n"
           "  --help                show this text\n";
}

// `args` must start at the first option: a program name in front would be refused as an unknown
// option. A repeated option takes its last value. When an error is set, the options read before it
// are already filled in, so the error has to be looked at first.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    CommandLine& o = result.options;
    // Declared outside the loop because the two helpers below capture it and move it past each
    // value they consume.
    std::size_t i = 0;
    // The value after the current option, or null (with the error set) when it is missing.
    auto value = [&](const char* what) -> const std::string* {
        if (i + 1 >= args.size()) {
            result.error = args[i] + " needs " + what;
            return nullptr;
        }
        // The pointer refers into `args`, which does not change during parsing. The next argument
        // is taken as it stands, even one that begins with dashes.
        return &args[++i];
    };
    // Reads a number in range after the current option; false (with the error set) when it is not one.
    auto number = [&](auto& out, const char* what, const char* expected, auto inRange) {
        const std::string* v = value(what);
        if (!v) return false;
        // `out` is a reference, so its plain type is taken here; that type also decides how
        // parseNumber reads the text.
        std::remove_reference_t<decltype(out)> parsed{};
        if (!parseNumber(*v, parsed) || !inRange(parsed)) {
            // value() has already stepped on to the number, so the option's own name is one place
            // back.
            result.error = args[i - 1] + ": expected " + expected + ", found \"" + *v + "\"";
            return false;
        }
        // Written only once the range check has passed, so a refused number leaves the default in
        // place.
        out = parsed;
        return true;
    };
    // Cast to a whole number because to_string prints a double with six decimals. The string is a
    // named local so that the c_str() passed to the helper stays valid.
    const std::string secondsExpected =
        "a number of seconds from 0 to " + std::to_string(static_cast<std::int64_t>(kMaximumSeconds));
    const std::string framesExpected = "a whole number of frames from 0 to " + std::to_string(kMaximumFrames);
    const auto secondsInRange = [](double x) { return x >= 0 && x <= kMaximumSeconds; };
    // The screenshot time has a default, so its value cannot tell whether --at was given; "--at 0"
    // must still count.
    bool atGiven = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--bot") {
            o.bot = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--window") {
            const std::string* v = value("a size WxH");
            // The assignment inside the condition is meant: with no value, `ok` turns false, `*v`
            // is never read and the message set by value() stands.
            if ((ok = v != nullptr) && !parseSize(*v, o.windowWidth, o.windowHeight)) {
                result.error = "--window: expected a size WxH such as 1280x720, each from 1 to " +
                               std::to_string(kMaximumWindowSide) + ", found \"" + *v + "\"";
                ok = false;
            }
        } else if (arg == "--screenshot") {
            const std::string* v = value("a file path");
            if ((ok = v != nullptr)) o.screenshot = *v;
        } else if (arg == "--at") {
            ok = number(o.screenshotAt, "a number of seconds", secondsExpected.c_str(), secondsInRange);
            if (ok) atGiven = true;
        } else if (arg == "--ads") {
            const std::string* v = value("none or placeholders");
            if ((ok = v != nullptr)) {
                if (*v == "none") {
                    o.ads = AdFill::None;
                } else if (*v == "placeholders") {
                    o.ads = AdFill::Placeholders;
                } else {
                    result.error = "--ads: expected none or placeholders, found \"" + *v + "\"";
                    ok = false;
                }
            }
        } else if (arg == "--touch") {
            o.touch = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--analytics") {
            o.analytics = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--scene") {
            const std::string* v = value("a scene name or build index");
            if ((ok = v != nullptr) && (v->empty() || signedIndex(*v))) {
                result.error = "--scene: expected a scene name or a build index 0 or more, found \"" + *v + "\"";
                ok = false;
            }
            if (ok) o.scene = *v;
        } else if (arg == "--level") {
            // The option is optional, so the number is read into a plain int first and stored only
            // when valid.
            int n = 0;
            // Only the lower bound can be checked here; selectLevel later checks that the level
            // exists and is unlocked, once the progress file is open.
            ok = number(n, "a level number", "a level number, 1 or more", [](int x) { return x >= 1; });
            if (ok) o.level = n;
        } else if (arg == "--seconds") {
            double s = 0;
            ok = number(s, "a number of seconds", secondsExpected.c_str(), secondsInRange);
            if (ok) o.seconds = s;
        } else if (arg == "--frames") {
            std::int64_t n = 0;
            ok = number(n, "a number of frames", framesExpected.c_str(),
                        [](std::int64_t x) { return x >= 0 && x <= kMaximumFrames; });
            if (ok) o.frames = n;
        } else if (arg == "--step") {
            // Checked as typed, before the float rounds "0.0001" below the bound.
            double dt = 0;
            ok = number(dt, "a frame time in seconds", "a frame time from 0.0001 to 1 second",
                        [](double x) { return x >= kMinimumStep && x <= kMaximumStep; });
            if (ok) o.step = static_cast<float>(dt);
        } else if (arg == "--seed") {
            // Any value that fits the seed's type will do; a sign or an overflow has already been
            // refused by parseNumber.
            ok = number(o.seed, "a seed", "a whole number 0 or more", [](std::uint64_t) { return true; });
        } else if (arg == "--prefs") {
            const std::string* v = value("a file path");
            if ((ok = v != nullptr)) o.prefs = *v;
        } else if (arg == "--assets") {
            const std::string* v = value("a folder path");
            if ((ok = v != nullptr)) o.assets = *v;
        } else {
            result.error = "unknown option \"" + arg + "\"";
            ok = false;
        }
        // Stops at the first problem, so a later one cannot overwrite its message.
        if (!ok) return result;
    }
    // Conflicts are checked after the loop, so the order of the options on the command line does
    // not matter. Headless, a frame count would win and the seconds would be ignored.
    if (o.seconds && o.frames) {
        result.error = "--seconds and --frames cannot be given together";
    } else if (atGiven && !o.screenshot) {
        result.error = "--at needs --screenshot PATH: it says when the screenshot is taken";
    } else if (o.level && o.scene) {
        // startScene returns the gameplay scene as soon as a level is set, so a scene given beside
        // it would be silently dropped.
        result.error = "--level and --scene cannot be given together: a level is played in the gameplay scene";
    } else if (o.screenshot && o.headless) {
        // A headless run opens no window, and the screenshot path is handed only to the windowed
        // run.
        result.error = "--screenshot needs the window and cannot be given with --headless";
    }
    return result;
}

} // namespace df::app
