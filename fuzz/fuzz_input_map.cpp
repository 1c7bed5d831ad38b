// seeds: assets/input.json
// The input map as the game reads it: the bytes as assets/input.json, loaded by the touch-input kit of a
// headless world. A map that loads is then played for a few frames with every key, mouse button, gamepad
// control and motion it names pressed and let go again.
#include "fuzz_support.h"
#include "platform/engine/world.h"
#include "platform/input/input_map.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

// Sixtieth-of-a-second step, passed unchanged to each of the five calls to world.step in play().
constexpr float kFrame = 1.0f / 60.0f;

// What the header promises of a map that loaded.
void checkMap(const df::InputMap& map) {
    // A name counts as unique when insert reports a new entry. The empty test comes first, so an
    // empty name fails without being inserted.
    std::set<std::string> names;
    for (const df::InputButtonBinding& b : map.buttons) {
        DF_FUZZ_CHECK(!b.name.empty() && names.insert(b.name).second, "button names are set and unique: " + b.name);
        // Compares addresses, not contents: the lookup must return this very element of
        // map.buttons, which is why the map is taken by reference.
        DF_FUZZ_CHECK(map.button(b.name) == &b, "button() finds " + b.name);
        for (const std::string& key : b.keys) DF_FUZZ_CHECK(df::isKeyName(key), "a key name: " + key);
        for (const std::string& pad : b.gamepadButtons)
            DF_FUZZ_CHECK(df::isGamepadButtonName(pad), "a gamepad button: " + pad);
        for (int mouse : b.mouseButtons) DF_FUZZ_CHECK(mouse >= 0 && mouse <= 4, "a mouse button 0 to 4");
        DF_FUZZ_CHECK(b.gamepadAxis.empty() || df::isGamepadAxisName(b.gamepadAxis),
                      "a gamepad axis: " + b.gamepadAxis);
        // Written as what must hold, so a NaN fails too, since both comparisons are false for it.
        DF_FUZZ_CHECK(b.pressPoint >= 0.0f && b.pressPoint <= 1.0f, "pressPoint within 0 to 1");
    }
    // Starting afresh lets a button and an axis share a name; names must differ only within each
    // kind.
    names.clear();
    for (const df::InputAxisBinding& a : map.axes) {
        DF_FUZZ_CHECK(!a.name.empty() && names.insert(a.name).second, "axis names are set and unique: " + a.name);
        DF_FUZZ_CHECK(map.axis(a.name) == &a, "axis() finds " + a.name);
        for (const std::string& key : a.positiveKeys) DF_FUZZ_CHECK(df::isKeyName(key), "a key name: " + key);
        for (const std::string& key : a.negativeKeys) DF_FUZZ_CHECK(df::isKeyName(key), "a key name: " + key);
        DF_FUZZ_CHECK(a.gamepadAxis.empty() || df::isGamepadAxisName(a.gamepadAxis),
                      "a gamepad axis: " + a.gamepadAxis);
        // The part is checked only when a joystick is named; without one, joystickAxis may hold
        // any value.
        DF_FUZZ_CHECK(a.joystick.empty() || a.joystickAxis != df::InputAxisPart::None, "a joystick has its axis");
        // These three have no bounds here, only finiteness. The dead zone may be 0 but must stay
        // below 1, and its two comparisons also reject NaN and infinity.
        DF_FUZZ_CHECK(std::isfinite(a.motionScale) && std::isfinite(a.sensitivity) && std::isfinite(a.gravity) &&
                          a.deadZone >= 0.0f && a.deadZone < 1.0f,
                      "the axis settings of " + a.name + " are within their ranges");
    }
}

// Frame 1 presses everything the map names and moves the mouse, the wheel and the sticks; frame 3 lets go.
void play(df::World& world, df::TouchInput& kit) {
    // The whole script is queued before the first step. The checks below treat the loop count as
    // the script's frame number, so the world must arrive here unstepped.
    const df::InputMap& map = kit.map();
    df::ScriptedInput& script = kit.script();
    for (const df::InputButtonBinding& b : map.buttons) {
        for (const std::string& key : b.keys) script.pressKey(1, key).releaseKey(3, key);
        for (int mouse : b.mouseButtons) script.pressMouse(1, mouse).releaseMouse(3, mouse);
        for (const std::string& pad : b.gamepadButtons) script.pressGamepadButton(1, pad).releaseGamepadButton(3, pad);
        if (!b.gamepadAxis.empty())
            script.setGamepadAxis(1, b.gamepadAxis, 1.0f).setGamepadAxis(3, b.gamepadAxis, 0.0f);
    }
    for (const df::InputAxisBinding& a : map.axes) {
        for (const std::string& key : a.positiveKeys) script.pressKey(1, key).releaseKey(3, key);
        // Negative keys go down a frame after the positive ones, so an axis with both sees one
        // side alone at frame 1 and both sides at frame 2.
        for (const std::string& key : a.negativeKeys) script.pressKey(2, key).releaseKey(3, key);
        if (!a.gamepadAxis.empty())
            script.setGamepadAxis(1, a.gamepadAxis, -0.7f).setGamepadAxis(3, a.gamepadAxis, 0.0f);
    }
    // The wheel turns at frame 2, and the huge mouse jump lands on frame 3 along with the
    // releases, so the finite checks also meet an extreme delta.
    script.moveMouse(1, {35.0f, -12.0f}).scroll(2, 3.0f).moveMouse(3, {-1.0e4f, 1.0e4f});
    // Frame 0 runs with nothing pressed, and frame 4 is the first full frame after the releases of
    // frame 3.
    for (std::uint64_t frame = 0; frame < 5; ++frame) {
        world.step(kFrame);
        for (const df::InputButtonBinding& b : map.buttons) {
            const bool held = kit.getButton(b.name);
            // Keys go straight to the map: one held key holds its button.
            if (frame == 1 && !b.keys.empty()) DF_FUZZ_CHECK(held, "a pressed key holds its button " + b.name);
            if (frame == 4) DF_FUZZ_CHECK(!held, "every button is up once everything is let go: " + b.name);
            DF_FUZZ_CHECK(!(kit.getButtonDown(b.name) && kit.getButtonUp(b.name)), "down and up in one frame");
        }
        for (const df::InputAxisBinding& a : map.axes) {
            DF_FUZZ_CHECK(std::isfinite(kit.getAxis(a.name)) && std::isfinite(kit.getAxisRaw(a.name)),
                          "axis " + a.name + " reads a finite value");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    df::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = df::fuzz::scratchDir() / "input.json";
    df::fuzz::writeFile(file, data, size);
    {
        // A new world with a fixed seed for each input, so nothing carries over from the last one
        // and the same bytes replay alike. The block destroys it before forgetLog runs.
        df::World world{df::WorldOptions{.seed = 1}};
        df::TouchInput& kit = df::TouchInput::of(world);
        if (kit.loadMap(file)) {
            // Checked before playing, because play() hands the map's key, button and axis names
            // straight to the script.
            checkMap(kit.map());
            play(world, kit);
        } else {
            // No map was loaded into this new world earlier, so the one before is empty; a binding
            // left by a half-read file would show up here.
            DF_FUZZ_CHECK(kit.map().buttons.empty() && kit.map().axes.empty(), "a map that fails keeps the one before");
        }
    }
    df::fuzz::forgetLog();
    return 0;
}
