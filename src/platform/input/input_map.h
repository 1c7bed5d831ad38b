// The input map: which keys, mouse buttons and motion, gamepad controls and on-screen controls feed each
// named virtual button and axis. Read from assets/input.json.
#pragma once

#include "platform/engine/load_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace df {

enum class InputAxisPart : std::uint8_t { None, X, Y };

struct InputButtonBinding {
    std::string name;
    std::vector<std::string> keys;
    std::vector<int> mouseButtons; // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
    std::vector<std::string> gamepadButtons;
    std::vector<std::string> touchButtons; // TouchButton controls by their button name
    // Held while this gamepad axis (a trigger) is past pressPoint.
    std::string gamepadAxis;
    float pressPoint = 0.5f;
};

// An axis adds up its sources. Keys give -1, 0 or +1, eased by sensitivity and gravity in the smoothed
// value only; gamepad axes, the direction pad and on-screen joysticks give their deflection; the three
// together are clamped to -1..+1. Mouse motion, swipes and the scroll wheel are per-frame deltas added on
// top unclamped, scaled by motionScale per pixel (notch for the wheel).
struct InputAxisBinding {
    std::string name;
    std::vector<std::string> positiveKeys;
    std::vector<std::string> negativeKeys;
    std::string gamepadAxis;
    InputAxisPart dpad = InputAxisPart::None;
    std::string joystick; // an OnScreenJoystick by its joystick name
    InputAxisPart joystickAxis = InputAxisPart::None;
    InputAxisPart mouseMotion = InputAxisPart::None;
    InputAxisPart swipe = InputAxisPart::None; // TouchSwipeArea drags
    bool scrollWheel = false;
    float motionScale = 0.1f; // axis units per pixel of mouse or swipe motion, or per notch of the wheel
    float sensitivity = 3.0f; // units per second the smoothed key value moves towards its target
    float gravity = 3.0f;     // units per second it falls back to 0 when no key is held
    float deadZone = 0.001f;  // gamepad deflection below this reads 0
    bool snap = false;        // a key opposite to the current value jumps to 0 first
    bool invert = false;
};

struct InputMap {
    std::vector<InputButtonBinding> buttons;
    std::vector<InputAxisBinding> axes;

    const InputButtonBinding* button(std::string_view name) const;
    const InputAxisBinding* axis(std::string_view name) const;
};

// Every name the checks accept, for the error messages and the window's device mapping.
bool isKeyName(std::string_view name);
bool isGamepadButtonName(std::string_view name);
bool isGamepadAxisName(std::string_view name);

// Strict: unknown keys, device names that do not exist, empty or repeated names are errors at their
// JSON pointer in `file`.
Result<InputMap> readInputMap(const nlohmann::json& document, const std::string& file);
Result<InputMap> loadInputMap(const std::filesystem::path& path, const std::string& file);

} // namespace df
