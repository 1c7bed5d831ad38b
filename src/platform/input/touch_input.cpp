// The touch-input kit's frame: devices, pointers through the interface, then buttons and axes.
#include "platform/input/touch_input.h"

#include "platform/engine/log.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_swipe_area.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>

namespace df {
namespace {

float part(glm::vec2 v, InputAxisPart p) {
    switch (p) {
    case InputAxisPart::X: return v.x;
    case InputAxisPart::Y: return v.y;
    case InputAxisPart::None: break;
    }
    return 0.0f;
}

bool anyKey(const InputDevices& devices, const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return devices.key(k); });
}

float moveTowards(float current, float target, float maxStep) {
    if (std::abs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

} // namespace

TouchInput& TouchInput::of(World& world) {
    if (TouchInput* existing = world.system<TouchInput>()) return *existing;
    UiEventSystem::of(world);
    return world.addSystem<TouchInput>(world);
}

void TouchInput::setMap(InputMap map) {
    m_map = std::move(map);
    m_buttons.assign(m_map.buttons.size(), ButtonState{});
    m_axes.assign(m_map.axes.size(), AxisState{});
}

bool TouchInput::loadMap(const std::filesystem::path& path) {
    auto loaded = loadInputMap(path, path.generic_string());
    if (!loaded) {
        for (const LoadError& e : loaded.errors()) log::error(e.message());
        return false;
    }
    setMap(std::move(loaded).value());
    return true;
}

ScriptedInput& TouchInput::script() {
    if (auto* scripted = dynamic_cast<ScriptedInput*>(m_source.get())) return *scripted;
    auto scripted = std::make_unique<ScriptedInput>();
    ScriptedInput& ref = *scripted;
    m_source = std::move(scripted);
    return ref;
}

void TouchInput::addControl(Selectable& control) {
    removeControl(control);
    m_controls.emplace_back(&control);
}

void TouchInput::removeControl(Selectable& control) {
    std::erase_if(m_controls, [&](const Handle<Selectable>& h) { return !h || h.get() == &control; });
}

void TouchInput::warnUnknown(std::string_view what, std::string_view name) const {
    const std::string key = std::string(what) + ":" + std::string(name);
    if (m_warned.insert(key).second)
        log::warning("touch input: no " + std::string(what) + " \"" + std::string(name) + "\" in the input map");
}

const TouchInput::ButtonState* TouchInput::buttonState(std::string_view name) const {
    for (std::size_t i = 0; i < m_map.buttons.size(); ++i) {
        if (m_map.buttons[i].name == name) return &m_buttons[i];
    }
    warnUnknown("button", name);
    return nullptr;
}

const TouchInput::AxisState* TouchInput::axisState(std::string_view name) const {
    for (std::size_t i = 0; i < m_map.axes.size(); ++i) {
        if (m_map.axes[i].name == name) return &m_axes[i];
    }
    warnUnknown("axis", name);
    return nullptr;
}

bool TouchInput::getButton(std::string_view name) const {
    const ButtonState* s = buttonState(name);
    return s && s->held;
}

bool TouchInput::getButtonDown(std::string_view name) const {
    const ButtonState* s = buttonState(name);
    return s && s->down;
}

bool TouchInput::getButtonUp(std::string_view name) const {
    const ButtonState* s = buttonState(name);
    return s && s->up;
}

float TouchInput::getAxis(std::string_view name) const {
    const AxisState* s = axisState(name);
    return s ? s->value : 0.0f;
}

float TouchInput::getAxisRaw(std::string_view name) const {
    const AxisState* s = axisState(name);
    return s ? s->raw : 0.0f;
}

void TouchInput::inputStep() {
    m_devices.mouseDelta = glm::vec2(0.0f);
    m_devices.scroll = 0.0f;
    if (m_source) m_source->feed(m_devices, m_world->time().frameCount());

    std::vector<PointerState> pointers;
    for (const Touch& t : m_devices.touches) pointers.push_back(PointerState{t.id, t.position, true});
    if (!m_pointerLocked && m_devices.mouseButtons[0])
        pointers.push_back(PointerState{Selectable::kMousePointer, m_devices.mousePosition, true});
    // Never added from here: a system added while the world walks its systems would break that walk.
    if (UiEventSystem* ui = m_world->system<UiEventSystem>()) ui->processPointers(pointers);

    std::erase_if(m_controls, [](const Handle<Selectable>& h) { return !h; });
    glm::vec2 swipe{0.0f};
    for (const Handle<Selectable>& h : m_controls) {
        if (auto* area = dynamic_cast<TouchSwipeArea*>(h.get())) swipe += area->takeDelta();
    }
    computeButtons();
    computeAxes(swipe);
}

void TouchInput::computeButtons() {
    for (std::size_t i = 0; i < m_map.buttons.size(); ++i) {
        const InputButtonBinding& b = m_map.buttons[i];
        bool held =
            anyKey(m_devices, b.keys) ||
            std::any_of(b.gamepadButtons.begin(), b.gamepadButtons.end(),
                        [&](const std::string& name) { return m_devices.gamepadButton(name); }) ||
            std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(), [&](int m) {
                return m >= 0 && m < InputDevices::kMouseButtons && m_devices.mouseButtons[static_cast<std::size_t>(m)];
            });
        if (!b.gamepadAxis.empty() && m_devices.gamepadAxis(b.gamepadAxis) > b.pressPoint) held = true;
        if (!held && !b.touchButtons.empty()) {
            for (const Handle<Selectable>& h : m_controls) {
                const auto* touch = dynamic_cast<const TouchButton*>(h.get());
                if (touch && touch->isPressed() &&
                    std::find(b.touchButtons.begin(), b.touchButtons.end(), touch->buttonName) !=
                        b.touchButtons.end()) {
                    held = true;
                    break;
                }
            }
        }
        ButtonState& s = m_buttons[i];
        s.down = held && !s.held;
        s.up = !held && s.held;
        s.held = held;
    }
}

void TouchInput::computeAxes(glm::vec2 swipe) {
    const float dt = m_world->time().unscaledDeltaTime();
    for (std::size_t i = 0; i < m_map.axes.size(); ++i) {
        const InputAxisBinding& a = m_map.axes[i];
        AxisState& s = m_axes[i];

        const float keys =
            (anyKey(m_devices, a.positiveKeys) ? 1.0f : 0.0f) - (anyKey(m_devices, a.negativeKeys) ? 1.0f : 0.0f);
        if (keys != 0.0f) {
            if (a.snap && s.smoothed * keys < 0.0f) s.smoothed = 0.0f;
            s.smoothed = moveTowards(s.smoothed, keys, a.sensitivity * dt);
        } else {
            s.smoothed = moveTowards(s.smoothed, 0.0f, a.gravity * dt);
        }

        float analog = 0.0f;
        if (!a.gamepadAxis.empty()) {
            const float g = m_devices.gamepadAxis(a.gamepadAxis);
            if (std::abs(g) >= a.deadZone) analog += g;
        }
        if (a.dpad == InputAxisPart::X)
            analog +=
                (m_devices.gamepadButton("dpright") ? 1.0f : 0.0f) - (m_devices.gamepadButton("dpleft") ? 1.0f : 0.0f);
        if (a.dpad == InputAxisPart::Y)
            analog +=
                (m_devices.gamepadButton("dpup") ? 1.0f : 0.0f) - (m_devices.gamepadButton("dpdown") ? 1.0f : 0.0f);
        if (!a.joystick.empty()) {
            for (const Handle<Selectable>& h : m_controls) {
                const auto* stick = dynamic_cast<const OnScreenJoystick*>(h.get());
                if (stick && stick->joystickName == a.joystick) analog += part(stick->deflection(), a.joystickAxis);
            }
        }

        float motion = part(m_devices.mouseDelta, a.mouseMotion) + part(swipe, a.swipe);
        if (a.scrollWheel) motion += m_devices.scroll;
        motion *= a.motionScale;

        const float sign = a.invert ? -1.0f : 1.0f;
        s.raw = sign * (std::clamp(keys + analog, -1.0f, 1.0f) + motion);
        s.value = sign * (std::clamp(s.smoothed + analog, -1.0f, 1.0f) + motion);
    }
}

} // namespace df
