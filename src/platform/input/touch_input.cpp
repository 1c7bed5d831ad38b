// The touch-input kit's frame: devices (and a script on top), the on-screen controls shown or hidden by the
// devices in use, pointers through the interface, then buttons and axes.
#include "platform/input/touch_input.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/input/on_screen_control.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_swipe_area.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>

namespace df {
namespace {

// An axis binding whose part is None gets zero here, so computeAxes can add every vector source
// without first asking whether it is bound.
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

// Lands exactly on the target once it is within one step, so the value never swings past it: from
// 0.9 towards 1 with a step of 0.25 the result is 1, not 1.15.
float moveTowards(float current, float target, float maxStep) {
    if (std::abs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

} // namespace

TouchInput::TouchInput(World& world) : m_world(&world) {}

TouchInput::~TouchInput() = default;

// The first call may add systems to the world, so it must not come from inside a system's step;
// later calls only look the kit up.
TouchInput& TouchInput::of(World& world) {
    if (TouchInput* existing = world.system<TouchInput>()) return *existing;
    UiEventSystem& ui = UiEventSystem::of(world);
    // Asked through the world, so that the filter never outlives the kit it reads.
    ui.setHiddenFilter([&world](const GameObject& element) {
        if (!element.getComponent<OnScreenControl>()) return false;
        const TouchInput* kit = world.system<TouchInput>();
        // Without a kit nothing is hidden.
        return kit && !kit->touchControlsVisible();
    });
    return world.addSystem<TouchInput>(world);
}

// Drops the overlay and all it held along with the old source, so references handed out by
// script() end here. m_devices is not cleared: what the old source left stays until something
// writes over it.
void TouchInput::setSource(std::unique_ptr<InputSource> source) {
    m_source = std::move(source);
    m_overlay.reset();
    m_overlayDevices = InputDevices{};
}

// m_buttons and m_axes are matched to the map by index, so all three are replaced together. States
// start at rest: a button physically held across the change reports down once more on the next
// step.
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

// The overlay is made on the first call beside a device source and kept, so repeated calls add to
// the same script.
ScriptedInput& TouchInput::script() {
    if (auto* scripted = dynamic_cast<ScriptedInput*>(m_source.get())) return *scripted;
    if (m_source) {
        if (!m_overlay) m_overlay = std::make_unique<ScriptedInput>();
        return *m_overlay;
    }
    auto scripted = std::make_unique<ScriptedInput>();
    // Taken before the move, which leaves the local pointer null.
    ScriptedInput& ref = *scripted;
    m_source = std::move(scripted);
    return ref;
}

void TouchInput::addControl(Selectable& control) {
    // Adding a control twice must leave one entry; a joystick listed twice would count its
    // deflection twice in computeAxes.
    removeControl(control);
    m_controls.emplace_back(&control);
}

void TouchInput::removeControl(Selectable& control) {
    std::erase_if(m_controls, [&](const Handle<Selectable>& h) { return !h || h.get() == &control; });
}

void TouchInput::warnUnknown(std::string_view what, std::string_view name) const {
    // The kind is part of the key, so a button and an axis of the same name each get their
    // warning. The set outlives a change of map: a name already warned about stays quiet.
    const std::string key = std::string(what) + ":" + std::string(name);
    if (m_warned.insert(key).second)
        log::warning("touch input: no " + std::string(what) + " \"" + std::string(name) + "\" in the input map");
}

// The pointer leads into m_buttons and is good only until the next setMap. If two bindings share a
// name, the first one answers.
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

void TouchInput::feedSources() {
    const std::uint64_t frame = m_world->time().frameCount();
    // Motion and scroll are amounts for one frame and start from zero; keys, buttons and touches
    // are states that a scripted source changes only when an action says so, and must survive
    // between frames.
    m_devices.mouseDelta = glm::vec2(0.0f);
    m_devices.scroll = 0.0f;
    if (m_source) m_source->feed(m_devices, frame);
    if (!m_overlay) return;

    // The device source has just written the devices afresh; the script's own state goes on top.
    InputDevices& o = m_overlayDevices;
    o.mouseDelta = glm::vec2(0.0f);
    o.scroll = 0.0f;
    m_overlay->feed(o, frame);
    m_devices.keys.insert(o.keys.begin(), o.keys.end());
    // The script's pointer position counts only while it moves the mouse or holds a button;
    // otherwise an idle script would pin the real pointer to its own spot.
    bool scriptedMouse = o.mouseDelta != glm::vec2(0.0f);
    for (std::size_t i = 0; i < o.mouseButtons.size(); ++i) {
        scriptedMouse = scriptedMouse || o.mouseButtons[i];
        m_devices.mouseButtons[i] = m_devices.mouseButtons[i] || o.mouseButtons[i];
    }
    if (scriptedMouse) m_devices.mousePosition = o.mousePosition;
    m_devices.mouseDelta += o.mouseDelta;
    m_devices.scroll += o.scroll;
    m_devices.gamepadButtons.insert(o.gamepadButtons.begin(), o.gamepadButtons.end());
    for (const auto& [name, value] : o.gamepadAxes) {
        float& axis = m_devices.gamepadAxes[name];
        // The stronger push wins instead of the sum: device 0.3 and script -0.8 give -0.8. On a
        // tie the device's value stays.
        if (std::abs(value) > std::abs(axis)) axis = value;
    }
    for (const Touch& t : o.touches) m_devices.touches.push_back(Touch{t.id + kScriptedTouchIds, t.position});
}

void TouchInput::switchControls() {
    const InputDevices& d = m_devices;
    bool touched = false;
    std::vector<int> touches;
    touches.reserve(d.touches.size());
    for (const Touch& t : d.touches) {
        touches.push_back(t.id);
        // Only an id absent last frame is a new touch, so a resting finger does not keep showing
        // controls that were switched off by hand.
        touched = touched || std::find(m_lastTouches.begin(), m_lastTouches.end(), t.id) == m_lastTouches.end();
    }
    m_lastTouches = std::move(touches);

    bool other = d.mouseDelta != glm::vec2(0.0f) || d.scroll != 0.0f;
    // m_lastMouse still holds the previous frame here, because inputStep refreshes it only after
    // routePointers.
    for (std::size_t i = 0; i < d.mouseButtons.size(); ++i) other = other || (d.mouseButtons[i] && !m_lastMouse[i]);
    // Held keys and buttons only count in the frame they went down.
    if (!std::includes(m_lastKeys.begin(), m_lastKeys.end(), d.keys.begin(), d.keys.end())) other = true;
    if (m_lastKeys != d.keys) m_lastKeys = d.keys;
    if (!std::includes(m_lastPad.begin(), m_lastPad.end(), d.gamepadButtons.begin(), d.gamepadButtons.end()))
        other = true;
    if (m_lastPad != d.gamepadButtons) m_lastPad = d.gamepadButtons;
    const bool pushed = std::any_of(d.gamepadAxes.begin(), d.gamepadAxes.end(),
                                    [](const auto& axis) { return std::abs(axis.second) > kGamepadInUse; });
    // Counts only in the frame the first axis passes the threshold. The flag is shared by all
    // axes, so a second stick pushed while the first is still out adds nothing.
    other = other || (pushed && !m_lastPadPushed);
    m_lastPadPushed = pushed;

    // A finger still on the screen keeps them: what it holds must not be let go under it.
    if (touched)
        m_controlsVisible = true;
    else if (other && d.touches.empty())
        m_controlsVisible = false;
}

void TouchInput::routePointers() {
    // A left press that began while the pointer was locked is the game's to its end: unlocking under it
    // must not press whatever the pointer now lies over.
    const bool left = m_devices.mouseButtons[0];
    if (!left)
        m_leftForGame = false;
    else if (!m_lastMouse[0])
        m_leftForGame = m_pointerLocked;

    std::vector<PointerState> pointers;
    // Touches go through whether or not the pointer is locked; the lock concerns the mouse alone.
    for (const Touch& t : m_devices.touches) pointers.push_back(PointerState{t.id, t.position, true});
    if (!m_pointerLocked && left && !m_leftForGame)
        pointers.push_back(PointerState{Selectable::kMousePointer, m_devices.mousePosition, true});
    // Never added from here: a system added while the world walks its systems would break that walk.
    UiEventSystem* ui = m_world->system<UiEventSystem>();
    // Must run before ownership is decided below and before buttons and axes are computed, since
    // those read what the controls made of these pointers.
    if (ui) ui->processPointers(pointers);

    // Whose each mouse button is gets decided in the frame it goes down and holds until it comes up.
    for (std::size_t i = 0; i < m_mouseOnInterface.size(); ++i) {
        // Only the left button is sent as a pointer, so it asks where that pointer landed; the
        // others are tested by position. A press begun off the interface stays the game's even
        // when dragged over a panel.
        if (!m_devices.mouseButtons[i])
            m_mouseOnInterface[i] = false;
        else if (!m_lastMouse[i])
            m_mouseOnInterface[i] = ui && !m_pointerLocked &&
                                    (i == 0 ? ui->pointerOnInterface(Selectable::kMousePointer)
                                            : ui->catchesPointer(m_devices.mousePosition));
    }
}

void TouchInput::inputStep() {
    feedSources();
    switchControls();
    routePointers();
    // Copied only now, since switchControls and routePointers both compare against the previous
    // frame to find fresh presses.
    m_lastMouse = m_devices.mouseButtons;

    std::erase_if(m_controls, [](const Handle<Selectable>& h) { return !h; });
    glm::vec2 swipe{0.0f};
    for (const Handle<Selectable>& h : m_controls) {
        // Every area is emptied each frame, even if no axis reads swipes, so old drags never pile
        // up. The sum is taken once, before the axes, because a second take would return zero and
        // starve the next axis.
        if (auto* area = dynamic_cast<TouchSwipeArea*>(h.get())) swipe += area->takeDelta();
    }
    computeButtons();
    computeAxes(swipe);
}

void TouchInput::computeButtons() {
    for (std::size_t i = 0; i < m_map.buttons.size(); ++i) {
        const InputButtonBinding& b = m_map.buttons[i];
        // All sources are joined before edges are found, so letting go of a key while the gamepad
        // button still holds gives no release.
        bool held = anyKey(m_devices, b.keys) ||
                    std::any_of(b.gamepadButtons.begin(), b.gamepadButtons.end(),
                                [&](const std::string& name) { return m_devices.gamepadButton(name); }) ||
                    std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(), [&](int m) {
                        // An index from the map outside the array reads as up instead of indexing
                        // past it.
                        if (m < 0 || m >= InputDevices::kMouseButtons) return false;
                        const auto i = static_cast<std::size_t>(m);
                        return m_devices.mouseButtons[i] && !m_mouseOnInterface[i];
                    });
        // The signed value is compared: with a press point of 0.5, a stick at -0.9 does not press.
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
        // Both edges compare with last frame's held, so held is written last. Up, pressed,
        // pressed, up gives down in the second frame and up in the fourth.
        s.down = held && !s.held;
        s.up = !held && s.held;
        s.held = held;
    }
}

void TouchInput::computeAxes(glm::vec2 swipe) {
    const float dt = m_world->time().unscaledDeltaTime();
    // A press the interface took drags on the interface, not the view.
    const bool mouseFree = std::none_of(m_mouseOnInterface.begin(), m_mouseOnInterface.end(), [](bool b) { return b; });
    for (std::size_t i = 0; i < m_map.axes.size(); ++i) {
        const InputAxisBinding& a = m_map.axes[i];
        AxisState& s = m_axes[i];

        // Opposite keys held together cancel to zero, and the axis then eases back by gravity as
        // if none were held.
        const float keys =
            (anyKey(m_devices, a.positiveKeys) ? 1.0f : 0.0f) - (anyKey(m_devices, a.negativeKeys) ? 1.0f : 0.0f);
        if (keys != 0.0f) {
            // A negative product means the eased value still points the other way. From 0.8 with
            // keys at -1 and a step of 0.3, snapping gives -0.3, while without it the value only
            // falls to 0.5.
            if (a.snap && s.smoothed * keys < 0.0f) s.smoothed = 0.0f;
            s.smoothed = moveTowards(s.smoothed, keys, a.sensitivity * dt);
        } else {
            s.smoothed = moveTowards(s.smoothed, 0.0f, a.gravity * dt);
        }

        float analog = 0.0f;
        if (!a.gamepadAxis.empty()) {
            const float g = m_devices.gamepadAxis(a.gamepadAxis);
            // The dead zone cuts without rescaling: with 0.2, a push of 0.19 gives nothing and 0.2
            // gives 0.2.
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
                // Every stick of this name adds in; the clamp below bounds the total.
                if (stick && stick->joystickName == a.joystick) analog += part(stick->deflection(), a.joystickAxis);
            }
        }

        // Swipes still count while the interface owns a mouse button. Motion is already one
        // frame's amount, so it is not multiplied by dt.
        float motion = (mouseFree ? part(m_devices.mouseDelta, a.mouseMotion) : 0.0f) + part(swipe, a.swipe);
        if (a.scrollWheel) motion += m_devices.scroll;
        motion *= a.motionScale;

        const float sign = a.invert ? -1.0f : 1.0f;
        // Only keys and analog are clamped, so fast motion is not cut off: keys 1, analog 0.5 and
        // motion 3 give 4, or -4 inverted.
        s.raw = sign * (std::clamp(keys + analog, -1.0f, 1.0f) + motion);
        s.value = sign * (std::clamp(s.smoothed + analog, -1.0f, 1.0f) + motion);
    }
}

} // namespace df
