// The input devices' state for one frame (keyboard, mouse, gamepad, touches) and the sources that fill
// it: the window's device events, or a script in tests and bots.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace df {

struct Touch {
    int id = 0;               // stable while the finger is down
    glm::vec2 position{0.0f}; // window pixels, origin bottom left, y up
};

// Names are lower case: keys as "a", "space", "escape", "left ctrl", "left shift", "up", "f1"; gamepad
// buttons "a", "b", "x", "y", "back", "start", "leftshoulder", "rightshoulder", "leftstick", "rightstick",
// "dpup", "dpdown", "dpleft", "dpright"; gamepad axes "leftx", "lefty", "rightx", "righty" (-1..1, y up)
// and "lefttrigger", "righttrigger" (0..1).
struct InputDevices {
    static constexpr int kMouseButtons = 5; // 0 left, 1 right, 2 middle, 3 and 4 the side buttons

    std::set<std::string, std::less<>> keys; // held this frame
    std::array<bool, kMouseButtons> mouseButtons{};
    glm::vec2 mousePosition{0.0f}; // window pixels
    glm::vec2 mouseDelta{0.0f};    // pixels moved this frame, y up
    float scroll = 0.0f;           // wheel notches this frame, positive away from the player
    std::set<std::string, std::less<>> gamepadButtons;
    std::map<std::string, float, std::less<>> gamepadAxes;
    std::vector<Touch> touches;

    bool key(std::string_view name) const { return keys.find(name) != keys.end(); }
    bool gamepadButton(std::string_view name) const { return gamepadButtons.find(name) != gamepadButtons.end(); }
    float gamepadAxis(std::string_view name) const;
};

// Fills the devices once per frame, before the frame's input is computed. The per-frame motion (mouse
// delta, scroll) has been zeroed; everything else holds what the previous frame left.
class InputSource {
public:
    virtual ~InputSource() = default;
    // `frame` is the world's frame count (the first frame is 1).
    virtual void feed(InputDevices& devices, std::uint64_t frame) = 0;
};

} // namespace df
