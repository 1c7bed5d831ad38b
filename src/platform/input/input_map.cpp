// Reading and checking the input map.
#include "platform/input/input_map.h"

#include "platform/engine/json_reader.h"

#include <algorithm>
#include <array>
#include <set>

namespace df {
namespace {

constexpr std::array<std::string_view, 27> kNamedKeys{
    "space",       "escape",    "return",    "tab",  "backspace", "delete", "insert",    "home",       "end",
    "page up",     "page down", "up",        "down", "left",      "right",  "left ctrl", "right ctrl", "left shift",
    "right shift", "left alt",  "right alt", "`",    "-",         "=",      "[",         "]",          ","};
constexpr std::array<std::string_view, 5> kMoreKeys{".", "/", ";", "'", "\\"};
constexpr std::array<std::string_view, 15> kGamepadButtons{
    "a",         "b",          "x",    "y",      "back",   "start",  "guide", "leftshoulder", "rightshoulder",
    "leftstick", "rightstick", "dpup", "dpdown", "dpleft", "dpright"};
constexpr std::array<std::string_view, 6> kGamepadAxes{"leftx",  "lefty",       "rightx",
                                                       "righty", "lefttrigger", "righttrigger"};

// Compares whole names exactly, case included. The size is a template parameter so that tables of
// different lengths share one search.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class MapReader : public JsonReader {
public:
    using JsonReader::JsonReader;

    // Collects the names that pass and skips the bad ones, so a single pass can report several
    // mistakes in one list. `valid` may be null: then whatever readName() accepts is kept, with no
    // table to check against.
    std::vector<std::string> names(const nlohmann::json& value, bool (*valid)(std::string_view), const char* what) {
        std::vector<std::string> out;
        if (!expectArray(value, std::string("a list of ") + what)) return out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto step = at(i);
            const auto name = readName(value[i], what);
            if (!name) continue;
            if (valid && !valid(*name)) {
                fail(what, value[i]);
                continue;
            }
            out.push_back(*name);
        }
        return out;
    }

    // None is also the answer on failure, so a caller can't tell a bad value from a missing field
    // by the result; the recorded error makes the difference. The text must be exactly "x" or "y":
    // there is no spelling for None, which is had by leaving the field out.
    InputAxisPart part(const nlohmann::json& value) {
        const auto text = readString(value);
        if (!text) return InputAxisPart::None;
        if (*text == "x") return InputAxisPart::X;
        if (*text == "y") return InputAxisPart::Y;
        fail("\"x\" or \"y\"", value);
        return InputAxisPart::None;
    }

    // `out` comes in holding the binding's default and changes only when a number within the
    // bounds is read, both bounds included. A "pressPoint" of 1 is taken, for example, while 1.5
    // is an error and leaves 0.5 in place.
    void number(const nlohmann::json& object, std::string_view key, float& out, float low, float high) {
        if (!object.contains(key)) return;
        auto step = at(key);
        const auto v = readFloat(object[std::string(key)]);
        if (!v) return;
        if (*v < low || *v > high) {
            fail("a number from " + describeJson(low) + " to " + describeJson(high), object[std::string(key)]);
            return;
        }
        out = *v;
    }

    void flag(const nlohmann::json& object, std::string_view key, bool& out) {
        if (!object.contains(key)) return;
        auto step = at(key);
        if (const auto v = readBool(object[std::string(key)])) out = *v;
    }

    // Calls `fn` before returning and keeps no hold of it, so the lambdas passed here can capture
    // locals by reference. A missing key skips the call, which leaves the default of the field it
    // would have set.
    template <class Fn>
    void ifKey(const nlohmann::json& object, std::string_view key, Fn&& fn) {
        if (!object.contains(key)) return;
        auto step = at(key);
        fn(object[std::string(key)]);
    }

    // Returns an empty name whenever there is no usable one. `seen` belongs to the caller and must
    // outlive the whole list, since a repeat is found only against the names of the earlier
    // entries.
    std::string uniqueName(const nlohmann::json& object, std::set<std::string>& seen, const char* what) {
        if (!object.contains("name")) {
            fail(std::string("a \"name\" for the ") + what, object);
            return {};
        }
        auto step = at("name");
        const auto name = readName(object["name"], std::string("the name of a ") + what);
        if (!name) return {};
        // insert() does both jobs in one step: it records a new name, and its second value is
        // false when the name was there already.
        if (!seen.insert(*name).second) {
            fail(std::string("a name no other ") + what + " has", object["name"]);
            return {};
        }
        return *name;
    }

    // Carries on after a bad field so that the remaining fields are checked too, and returns the
    // binding however incomplete it is. That is harmless because readInputMap() gives out no map
    // once an error is recorded. Only a value that is no object ends the reading early, as the
    // fields can't be looked up in it.
    InputButtonBinding button(const nlohmann::json& object, std::set<std::string>& seen) {
        InputButtonBinding b;
        if (!expectObject(object, "a button")) return b;
        // Each field read below has to be in this list as well; a new one added only below would
        // be reported as unknown.
        onlyKeys(object,
                 {"name", "keys", "mouseButtons", "gamepadButtons", "touchButtons", "gamepadAxis", "pressPoint"},
                 "a button field");
        b.name = uniqueName(object, seen, "button");
        ifKey(object, "keys", [&](const nlohmann::json& v) { b.keys = names(v, isKeyName, "a key name"); });
        ifKey(object, "gamepadButtons", [&](const nlohmann::json& v) {
            b.gamepadButtons = names(v, isGamepadButtonName, "a gamepad button name");
        });
        // Touch button names are free text chosen on the TouchButton controls, so there is no
        // table to check them against.
        ifKey(object, "touchButtons",
              [&](const nlohmann::json& v) { b.touchButtons = names(v, nullptr, "a touch button name"); });
        ifKey(object, "mouseButtons", [&](const nlohmann::json& v) {
            if (!expectArray(v, "a list of mouse buttons 0 to 4")) return;
            for (std::size_t i = 0; i < v.size(); ++i) {
                auto step = at(i);
                // The bounds are the valid indices of InputDevices::mouseButtons, 0 to
                // kMouseButtons - 1; a change to that count has to be repeated here and in the
                // message above.
                if (const auto n = readInt(v[i], 0, 4)) b.mouseButtons.push_back(*n);
            }
        });
        ifKey(object, "gamepadAxis", [&](const nlohmann::json& v) {
            const auto name = readName(v, "a gamepad axis name");
            if (name && !isGamepadAxisName(*name))
                fail("a gamepad axis name", v);
            else if (name)
                b.gamepadAxis = *name;
        });
        number(object, "pressPoint", b.pressPoint, 0.0f, 1.0f);
        return b;
    }

    // Works as button() does: a bad field keeps its default and the reading goes on. Names are
    // checked against the `seen` set of the axes, so an axis may share its name with a button.
    InputAxisBinding axis(const nlohmann::json& object, std::set<std::string>& seen) {
        InputAxisBinding a;
        if (!expectObject(object, "an axis")) return a;
        onlyKeys(object,
                 {"name", "positiveKeys", "negativeKeys", "gamepadAxis", "dpad", "joystick", "joystickAxis",
                  "mouseMotion", "swipe", "scrollWheel", "motionScale", "sensitivity", "gravity", "deadZone", "snap",
                  "invert"},
                 "an axis field");
        a.name = uniqueName(object, seen, "axis");
        ifKey(object, "positiveKeys",
              [&](const nlohmann::json& v) { a.positiveKeys = names(v, isKeyName, "a key name"); });
        ifKey(object, "negativeKeys",
              [&](const nlohmann::json& v) { a.negativeKeys = names(v, isKeyName, "a key name"); });
        ifKey(object, "gamepadAxis", [&](const nlohmann::json& v) {
            const auto name = readName(v, "a gamepad axis name");
            if (name && !isGamepadAxisName(*name))
                fail("a gamepad axis name", v);
            else if (name)
                a.gamepadAxis = *name;
        });
        ifKey(object, "dpad", [&](const nlohmann::json& v) { a.dpad = part(v); });
        ifKey(object, "joystick", [&](const nlohmann::json& v) {
            if (const auto name = readName(v, "a joystick name")) a.joystick = *name;
        });
        ifKey(object, "joystickAxis", [&](const nlohmann::json& v) { a.joystickAxis = part(v); });
        ifKey(object, "mouseMotion", [&](const nlohmann::json& v) { a.mouseMotion = part(v); });
        ifKey(object, "swipe", [&](const nlohmann::json& v) { a.swipe = part(v); });
        flag(object, "scrollWheel", a.scrollWheel);
        // The only one of these numbers that may be negative, which turns the mouse, swipe and
        // wheel motion round without touching the axis's other sources. `invert` is a separate
        // flag.
        number(object, "motionScale", a.motionScale, -1000.0f, 1000.0f);
        number(object, "sensitivity", a.sensitivity, 0.0f, 1000.0f);
        number(object, "gravity", a.gravity, 0.0f, 1000.0f);
        // The limit stays below 1 so that full deflection of a stick always gets past the dead
        // zone.
        number(object, "deadZone", a.deadZone, 0.0f, 0.99f);
        flag(object, "snap", a.snap);
        flag(object, "invert", a.invert);
        // This needs both fields, so it comes after they have been read. A "joystickAxis" that
        // failed in part() is None too and so brings this second error along with its own. A
        // "joystickAxis" without a joystick passes.
        if (!a.joystick.empty() && a.joystickAxis == InputAxisPart::None)
            fail("a \"joystickAxis\" with the joystick", object);
        return a;
    }
};

} // namespace

bool isKeyName(std::string_view name) {
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) return true;
    // Function keys: "f1" to "f12" pass, while "f0" and "f13" are turned down by the range check.
    // A lone "f" never gets here, having been accepted as a letter above.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const std::string_view digits = name.substr(1);
        // Together with the length limit this leaves one or two plain digits for stoi(), which
        // therefore can neither throw nor overflow. A name with something else after the "f" falls
        // through to the tables.
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int n = std::stoi(std::string(digits));
            return n >= 1 && n <= 12;
        }
    }
    return among(kNamedKeys, name) || among(kMoreKeys, name);
}

bool isGamepadButtonName(std::string_view name) { return among(kGamepadButtons, name); }

bool isGamepadAxisName(std::string_view name) { return among(kGamepadAxes, name); }

// Returns null for an unknown name. The pointer leads into `buttons`, so it holds only until that
// vector is changed or the map is destroyed. The first match wins, which is the only one in a map
// from readInputMap().
const InputButtonBinding* InputMap::button(std::string_view name) const {
    for (const auto& b : buttons) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

// The same lookup for axes, with the same limit on how long the pointer holds.
const InputAxisBinding* InputMap::axis(std::string_view name) const {
    for (const auto& a : axes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

// All or nothing: the reader gathers errors from both sections and the map is returned only if
// there were none. Both sections are optional, so an empty object gives an empty map.
Result<InputMap> readInputMap(const nlohmann::json& document, const std::string& file) {
    std::vector<LoadError> errors;
    MapReader reader(file, errors);
    InputMap map;
    if (!reader.expectObject(document, "an input map")) return errors;
    reader.onlyKeys(document, {"buttons", "axes"}, "an input map section");
    // Two sets, each living through its whole section: a name must be unique among the buttons and
    // among the axes, but not across the two.
    std::set<std::string> buttonNames;
    std::set<std::string> axisNames;
    reader.ifKey(document, "buttons", [&](const nlohmann::json& list) {
        if (!reader.expectArray(list, "a list of buttons")) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto step = reader.at(i);
            // Pushed even when the entry had errors, since the check at the end decides for the
            // whole map.
            map.buttons.push_back(reader.button(list[i], buttonNames));
        }
    });
    reader.ifKey(document, "axes", [&](const nlohmann::json& list) {
        if (!reader.expectArray(list, "a list of axes")) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto step = reader.at(i);
            map.axes.push_back(reader.axis(list[i], axisNames));
        }
    });
    if (!errors.empty()) return errors;
    return map;
}

Result<InputMap> loadInputMap(const std::filesystem::path& path, const std::string& file) {
    auto document = readJsonFile(path, file);
    // A file that can't be read or parsed ends here with the errors of readJsonFile(), and the
    // map's own checks don't run.
    if (!document) return std::move(document).errors();
    return readInputMap(*document, file);
}

} // namespace df
