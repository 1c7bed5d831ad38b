// The touch-input kit: named virtual buttons and axes that the game reads by name, computed once per
// frame from the devices and the on-screen controls through the input map.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_map.h"

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class ScriptedInput;
class Selectable;

// On a phone the on-screen controls show from the start; on the desktop they wait for the first touch.
#if defined(__ANDROID__)
inline constexpr bool kTouchControlsShownAtStart = true;
#else
inline constexpr bool kTouchControlsShownAtStart = false;
#endif

// Each frame's input step: the source fills the devices (and a script plays on top of a device source),
// the devices in use switch the on-screen controls on or off, the pointers (touches, and the left mouse
// button while the pointer is not locked) go through the interface's event system, and then every
// button and axis of the map is computed. A button's went-down and went-up are true in exactly the one
// frame in which it changed. A name the map does not have reads as up or zero, with one warning.
//
// The interface comes first: a mouse button pressed while the pointer is over something on the interface
// that catches pointers (a control or a panel) belongs to the interface until it is released, so no
// button of the map sees it and the mouse's motion turns nothing meanwhile. A touch only ever reaches the
// game through the on-screen control it landed on.
//
// The on-screen controls (sticks, touch buttons, swipe areas) are visible while the screen is played by
// touch: a finger going down shows them, a key, mouse button or gamepad button going down, the mouse
// moving or a gamepad stick or trigger pushed hides them, unless a finger is on the screen. Hidden,
// they are not drawn, catch no pointer and let go of what they held. This is apart from the game
// switching their objects off (pause, the end of a mission): a control shows only when both allow it.
class TouchInput final : public WorldSystem {
public:
    // Gamepad stick or trigger travel (0..1) past which the gamepad counts as in use.
    static constexpr float kGamepadInUse = 0.5f;
    // Scripted touches beside a device source take ids from here up, clear of the device's fingers.
    static constexpr int kScriptedTouchIds = 1000;

    explicit TouchInput(World& world);
    ~TouchInput() override;
    // The world's kit, added on first use (with the interface's event system).
    static TouchInput& of(World& world);

    void setMap(InputMap map);
    const InputMap& map() const { return m_map; }
    // Reads the map from a file; false after logging its errors, keeping the map it had.
    bool loadMap(const std::filesystem::path& path);

    // What fills the devices every frame; null leaves them as they are. A device source (the window's)
    // writes every part of the devices on each feed.
    void setSource(std::unique_ptr<InputSource> source);
    // A scripted source. Without a source, or with a scripted one, it is the kit's source; beside a device
    // source it plays on top of it (a bot in the window): its keys, buttons and touches add to the
    // device's, its motion adds to theirs, and its touches keep their ids plus kScriptedTouchIds.
    ScriptedInput& script();
    InputDevices& devices() { return m_devices; }
    const InputDevices& devices() const { return m_devices; }

    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    // Keys eased in and out, plus the analog and motion sources.
    float getAxis(std::string_view name) const;
    // Keys as -1, 0 or +1, plus the analog and motion sources.
    float getAxisRaw(std::string_view name) const;

    // The mouse pointer held in the window for looking around; while locked it presses no controls.
    bool pointerLocked() const { return m_pointerLocked; }
    void setPointerLocked(bool locked) { m_pointerLocked = locked; }
    bool pointerVisible() const { return m_pointerVisible; }
    void setPointerVisible(bool visible) { m_pointerVisible = visible; }

    // Whether the on-screen controls are visible (see the class comment); set here, the devices switch it
    // again on their next use.
    bool touchControlsVisible() const { return m_controlsVisible; }
    void setTouchControlsVisible(bool visible) { m_controlsVisible = visible; }

    // On-screen controls (joysticks, touch buttons, swipe areas) while they are enabled.
    void addControl(Selectable& control);
    void removeControl(Selectable& control);

    void inputStep() override;

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct AxisState {
        float smoothed = 0.0f; // the keys' eased part
        float value = 0.0f;
        float raw = 0.0f;
    };

    const ButtonState* buttonState(std::string_view name) const;
    const AxisState* axisState(std::string_view name) const;
    void warnUnknown(std::string_view what, std::string_view name) const;
    void feedSources();
    void switchControls();
    void routePointers();
    void computeButtons();
    void computeAxes(glm::vec2 swipe);

    World* m_world;
    InputMap m_map;
    std::unique_ptr<InputSource> m_source;
    std::unique_ptr<ScriptedInput> m_overlay; // beside a device source
    InputDevices m_overlayDevices;            // what the overlay holds
    InputDevices m_devices;
    // The devices as the last frame left them, for what went down since.
    std::set<std::string, std::less<>> m_lastKeys;
    std::array<bool, InputDevices::kMouseButtons> m_lastMouse{};
    std::set<std::string, std::less<>> m_lastPad;
    bool m_lastPadPushed = false;
    std::vector<int> m_lastTouches;
    // Mouse buttons whose press the interface took; they read as up to the map until released.
    std::array<bool, InputDevices::kMouseButtons> m_mouseOnInterface{};
    bool m_leftForGame = false; // the left button went down while the pointer was locked
    bool m_controlsVisible = kTouchControlsShownAtStart;
    std::vector<ButtonState> m_buttons; // by the map's button order
    std::vector<AxisState> m_axes;      // by the map's axis order
    std::vector<Handle<Selectable>> m_controls;
    mutable std::set<std::string, std::less<>> m_warned;
    bool m_pointerLocked = false;
    bool m_pointerVisible = true;
};

} // namespace df
