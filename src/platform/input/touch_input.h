// The touch-input kit: named virtual buttons and axes that the game reads by name, computed once per
// frame from the devices and the on-screen controls through the input map.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_map.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class ScriptedInput;
class Selectable;

// Each frame's input step: the source fills the devices, the pointers (touches, and the left mouse
// button while the pointer is not locked) go through the interface's event system, and then every
// button and axis of the map is computed. A button's went-down and went-up are true in exactly the one
// frame in which it changed. A name the map does not have reads as up or zero, with one warning.
class TouchInput final : public WorldSystem {
public:
    explicit TouchInput(World& world) : m_world(&world) {}
    // The world's kit, added on first use (with the interface's event system).
    static TouchInput& of(World& world);

    void setMap(InputMap map);
    const InputMap& map() const { return m_map; }
    // Reads the map from a file; false after logging its errors, keeping the map it had.
    bool loadMap(const std::filesystem::path& path);

    // What fills the devices every frame; null leaves them as they are (the window writes to them).
    void setSource(std::unique_ptr<InputSource> source) { m_source = std::move(source); }
    // A scripted source, made the kit's source when it is not one already.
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
    void computeButtons();
    void computeAxes(glm::vec2 swipe);

    World* m_world;
    InputMap m_map;
    std::unique_ptr<InputSource> m_source;
    InputDevices m_devices;
    std::vector<ButtonState> m_buttons; // by the map's button order
    std::vector<AxisState> m_axes;      // by the map's axis order
    std::vector<Handle<Selectable>> m_controls;
    mutable std::set<std::string, std::less<>> m_warned;
    bool m_pointerLocked = false;
    bool m_pointerVisible = true;
};

} // namespace df
