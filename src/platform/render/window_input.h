// The window's input: SDL keyboard, mouse, gamepad and touch events turned into the touch-input kit's
// devices once per frame, the pointer lock, and the window keys (developer aids, fullscreen, screenshot).
#pragma once

#include "platform/input/input_devices.h"

#include <SDL.h>
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace df {

class Window;
class World;

// Installed with TouchInput::of(world).setSource(...). Events are collected as the window pumps them;
// feed() hands the frame what they added up to. A press and release that both fall between two feeds
// still shows as held in one frame. While a developer window has the mouse or the keyboard, the game
// does not get it; while a full-screen advert is up, it gets neither the mouse nor touches. The window keys: F3 frame times, F4 colliders, F5 navigation, F6 inspector, F11 or
// Alt+Enter fullscreen, F12 screenshot.
class WindowInput final : public InputSource {
public:
    WindowInput(World& world, Window& window);
    ~WindowInput() override;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    void feed(InputDevices& devices, std::uint64_t frame) override;

    // The device name of an SDL key: SDL's own name in lower case ("left ctrl", "space", "f1", "a").
    static std::string keyName(SDL_Keycode key);
    // Where F12 puts a screenshot taken now: $XDG_PICTURES_DIR or ~/Pictures, "dropfront-<date>-<time>.png".
    static std::filesystem::path screenshotPath();

private:
    struct Finger {
        SDL_FingerID finger = 0;
        int id = 0;
        glm::vec2 position{0.0f};
        bool lifted = false; // went up since the last feed; shown once more, then dropped
    };

    void handle(const SDL_Event& event);
    void windowKey(const SDL_KeyboardEvent& key);
    void releaseAll();
    glm::vec2 fromWindow(float x, float y) const; // window coordinates (y down) to the kit's (y up)
    Finger* finger(SDL_FingerID id);

    World* m_world;
    Window* m_window;
    int m_listener = -1;
    bool m_controllersUp = false;

    std::set<std::string, std::less<>> m_keys;
    std::set<std::string, std::less<>> m_keysSinceFeed; // pressed since the last feed
    std::array<bool, InputDevices::kMouseButtons> m_mouse{};
    std::array<bool, InputDevices::kMouseButtons> m_mouseSinceFeed{};
    glm::vec2 m_mousePosition{0.0f};
    glm::vec2 m_mouseDelta{0.0f};
    float m_scroll = 0.0f;
    std::set<std::string, std::less<>> m_pad;
    std::set<std::string, std::less<>> m_padSinceFeed;
    std::map<std::string, float, std::less<>> m_axes;
    std::vector<Finger> m_fingers;
    std::map<SDL_JoystickID, SDL_GameController*> m_controllers;

    bool m_relative = false; // SDL's relative mouse mode was turned on here
    bool m_lockRefused = false;
    bool m_cursorShown = true;
};

} // namespace df
