// The window's input: SDL events collected between frames and handed to the touch-input kit.
#include "platform/render/window_input.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace df {
namespace {

// Collects SDL events as the window pumps them and turns them into one snapshot of the input
// devices per frame. handle() keeps two records side by side: what is held now, and what was
// pressed or moved since the last feed. feed() merges both, withholds what the ImGui layer claims,
// and then clears the second record, so it should run once per frame, after the events were
// pumped. Window keys skip that path and act inside handle() at once. Pointer lock and cursor
// visibility flow the other way, from TouchInput to SDL, at the end of feed().
constexpr float kAxisRange = 32767.0f; // SDL's axis values run -32768..32767

// SDL's buttons 1 left, 2 middle, 3 right, 4 and 5 the side ones; the kit's 0 left, 1 right, 2 middle.
int mouseIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    // handle() uses the result as an array index, so it drops the event on -1 instead of storing
    // it.
    default: return -1;
    }
}

} // namespace

WindowInput::WindowInput(World& world, Window& window) : m_world(&world), m_window(&window) {
    // SDL counts subsystem starts, so the flag makes the destructor quit only a start that
    // succeeded. Without gamepads the other devices still work.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) m_controllersUp = true;
    else log::warning(std::string("window input: no gamepads (") + SDL_GetError() + ")");
    // The lambda holds `this`, so the listener must be removed before this object goes. The window
    // must outlive it for that reason.
    m_listener = window.addEventListener([this](const SDL_Event& event) { handle(event); });
}

// The listener goes first so that no event reaches a half-destroyed object. Gamepads are closed
// before their subsystem is shut down, and the pointer is given back only if it was locked or
// hidden here.
WindowInput::~WindowInput() {
    m_window->removeEventListener(m_listener);
    for (auto& [id, pad] : m_controllers) SDL_GameControllerClose(pad);
    m_controllers.clear();
    if (m_relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (!m_cursorShown) SDL_ShowCursor(SDL_ENABLE);
    if (m_controllersUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::string WindowInput::keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // std::tolower is undefined for negative values, and key names are UTF-8, whose bytes above
    // 127 may be negative as plain char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::filesystem::path WindowInput::screenshotPath() {
    std::filesystem::path dir;
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) dir = pictures;
    else if (const char* home = std::getenv("HOME"); home && *home) dir = std::filesystem::path(home) / "Pictures";
    else dir = std::filesystem::current_path();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "dropfront-%Y%m%d-%H%M%S.png", &local);
    return dir / name;
}

// Flips y against the current window height: in a window 720 high, SDL's y of 100 becomes 620.
glm::vec2 WindowInput::fromWindow(float x, float y) const {
    return {x, static_cast<float>(m_window->size().y) - y};
}

// Lifted fingers are skipped because SDL may reuse an id before the next feed; the new touch must
// get its own entry rather than revive the old one.
WindowInput::Finger* WindowInput::finger(SDL_FingerID id) {
    for (Finger& f : m_fingers) {
        if (f.finger == id && !f.lifted) return &f;
    }
    return nullptr;
}

// The since-feed records stay, so a press made just before the focus was lost still shows for one
// frame. Fingers are only marked, which lets feed() show them a last time and then drop them.
void WindowInput::releaseAll() {
    m_keys.clear();
    m_mouse = {};
    m_pad.clear();
    for (Finger& f : m_fingers) f.lifted = true;
}

void WindowInput::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        // Auto-repeat is ignored, so holding F3 toggles once and not many times a second.
        if (!event.key.repeat) {
            std::string name = keyName(event.key.keysym.sym);
            m_keysSinceFeed.insert(name);
            m_keys.insert(std::move(name));
            // Runs whether or not ImGui wants the keyboard, since that is checked only in feed().
            windowKey(event.key);
        }
        break;
    // Only the held set changes; m_keysSinceFeed keeps the name, so a tap shorter than a frame is
    // still seen.
    case SDL_KEYUP: m_keys.erase(keyName(event.key.keysym.sym)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches come in as touches; SDL's copies of them as mouse events would press twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const int index = mouseIndex(event.button.button);
        if (index < 0) break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        m_mouse[static_cast<std::size_t>(index)] = down;
        if (down) m_mouseSinceFeed[static_cast<std::size_t>(index)] = true;
        m_mousePosition = fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        // Adds up, as several motions can arrive in one frame: xrel 3 and then 4 feed as 7. SDL's
        // y grows downward, hence the minus.
        m_mouseDelta += glm::vec2(static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel));
        m_mousePosition = fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float notches = static_cast<float>(event.wheel.y);
        // With a flipped wheel SDL reports the opposite sign, so negating it restores the usual
        // direction.
        m_scroll += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // In this event `which` is a device index, but on removal it is an instance id, so the map
        // is keyed by the instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // Opening a gamepad that is already open adds a reference to it; closing it here gives
            // back just that extra one.
            if (m_controllers.count(id)) SDL_GameControllerClose(pad);
            else m_controllers[id] = pad;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = m_controllers.find(event.cdevice.which); it != m_controllers.end()) {
            SDL_GameControllerClose(it->second);
            m_controllers.erase(it);
            // Buttons and axes of all gamepads are merged without an owner, so losing one pad
            // clears the state of every pad. The others fill in again with their next events.
            m_pad.clear();
            m_axes.clear();
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        if (!name) break;
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            m_pad.insert(name);
            m_padSinceFeed.insert(name);
        } else {
            m_pad.erase(std::string(name));
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto axis = static_cast<SDL_GameControllerAxis>(event.caxis.axis);
        const char* name = SDL_GameControllerGetStringForAxis(axis);
        if (!name) break;
        // The negative end reaches one step further: -32768 / 32767 is about -1.00003, which the
        // clamp brings back to -1.
        float value = std::clamp(static_cast<float>(event.caxis.value) / kAxisRange, -1.0f, 1.0f);
        if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) value = -value; // y up
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            value = std::max(value, 0.0f);
        m_axes[name] = value;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const glm::vec2 size = glm::vec2(m_window->size());
        // SDL gives touches as fractions of the window from its top left: (0.5, 0.25) in a
        // 1280x720 window becomes (640, 540).
        const glm::vec2 position{event.tfinger.x * size.x, (1.0f - event.tfinger.y) * size.y};
        Finger* f = finger(event.tfinger.fingerId);
        // A motion from an unknown finger also starts a touch, as when a finger stays down through
        // a loss of focus and then moves. A lift from an unknown finger is ignored.
        if (!f && event.type != SDL_FINGERUP) {
            // The smallest id no finger holds, so that ids stay small and stable while a finger is down.
            int id = 0;
            while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const Finger& o) { return o.id == id; })) ++id;
            // A lifted finger holds its id until feed() drops it, so a quick lift and new touch
            // within one frame get ids 0 and 1.
            m_fingers.push_back(Finger{event.tfinger.fingerId, id, position, false});
            break;
        }
        if (!f) break;
        f->position = position;
        if (event.type == SDL_FINGERUP) f->lifted = true;
        break;
    }
    case SDL_WINDOWEVENT:
        // Releases arriving while another window has the focus never reach us: drop what is held.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default: break;
    }
}

void WindowInput::windowKey(const SDL_KeyboardEvent& key) {
    ImGuiLayer* layer = m_world->system<ImGuiLayer>();
    Renderer* renderer = m_world->system<Renderer>();
    switch (key.keysym.sym) {
    case SDLK_F3:
        if (layer) layer->setFrameTimeShown(!layer->frameTimeShown());
        break;
    case SDLK_F4:
        if (renderer) renderer->setShowColliders(!renderer->showColliders());
        break;
    case SDLK_F5:
        if (renderer) renderer->setShowNavigation(!renderer->showNavigation());
        break;
    case SDLK_F6:
        if (layer) layer->setInspectorShown(!layer->inspectorShown());
        break;
    case SDLK_F11: m_window->setFullscreen(!m_window->fullscreen()); break;
    case SDLK_RETURN:
        // KMOD_ALT covers the left and right Alt bits, so either key will do.
        if (key.keysym.mod & KMOD_ALT) m_window->setFullscreen(!m_window->fullscreen());
        break;
    case SDLK_F12: {
        const std::filesystem::path path = screenshotPath();
        std::error_code ec;
        // The error code overload keeps a failure from throwing inside event handling; the result
        // is left to the screenshot's own write.
        std::filesystem::create_directories(path.parent_path(), ec);
        m_window->requestScreenshot(path);
        break;
    }
    default: break;
    }
}

void WindowInput::feed(InputDevices& devices, std::uint64_t) {
    const ImGuiLayer* layer = m_world->system<ImGuiLayer>();
    const bool mouseTaken = layer && layer->wantsMouse();
    const bool keyboardTaken = layer && layer->wantsKeyboard();
    const bool covered = layer && layer->interfaceCovered();

    // Cleared even when ImGui has the keyboard, so keys held before that read as released to the
    // game.
    devices.keys.clear();
    if (!keyboardTaken) {
        devices.keys.insert(m_keys.begin(), m_keys.end());
        devices.keys.insert(m_keysSinceFeed.begin(), m_keysSinceFeed.end());
    }
    // A click that starts and ends between two feeds has m_mouse false but m_mouseSinceFeed true,
    // so it reads as held for this one frame.
    for (std::size_t i = 0; i < m_mouse.size(); ++i) devices.mouseButtons[i] = !mouseTaken && (m_mouse[i] || m_mouseSinceFeed[i]);
    devices.mousePosition = m_mousePosition;
    devices.mouseDelta = mouseTaken ? glm::vec2(0.0f) : m_mouseDelta;
    devices.scroll = mouseTaken ? 0.0f : m_scroll;
    devices.gamepadButtons = m_pad;
    devices.gamepadButtons.insert(m_padSinceFeed.begin(), m_padSinceFeed.end());
    devices.gamepadAxes = m_axes;
    devices.touches.clear();
    if (!covered) {
        for (const Finger& f : m_fingers) devices.touches.push_back(Touch{f.id, f.position});
    }

    // Must come after the touches are copied, or a finger that went down and up within one frame
    // would never be shown.
    std::erase_if(m_fingers, [](const Finger& f) { return f.lifted; });
    // These records are cleared even when their values were withheld, so movement made over a
    // developer window does not reach the game later as a jump.
    m_keysSinceFeed.clear();
    m_mouseSinceFeed = {};
    m_padSinceFeed.clear();
    m_mouseDelta = glm::vec2(0.0f);
    m_scroll = 0.0f;

    if (UiEventSystem* ui = m_world->system<UiEventSystem>()) ui->setScreenSize(glm::vec2(m_window->size()));
    if (const TouchInput* touch = m_world->system<TouchInput>()) {
        // Asked again each frame while SDL refuses (a window without the focus cannot hold the pointer).
        const bool locked = touch->pointerLocked();
        // Compares with SDL's real mode, not with m_relative, so a refused lock still differs next
        // frame and is tried again.
        if (locked != (SDL_GetRelativeMouseMode() == SDL_TRUE)) {
            if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) == 0) m_relative = locked;
            else if (!m_lockRefused) {
                // The retry comes every frame, so this flag keeps the log to a single warning.
                m_lockRefused = true;
                log::warning(std::string("window input: the pointer cannot be locked (") + SDL_GetError() + ")");
            }
        }
        // A requested lock hides the cursor even while SDL refuses it.
        const bool shown = touch->pointerVisible() && !locked;
        if (shown != m_cursorShown) {
            SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
            m_cursorShown = shown;
        }
    }
}

} // namespace df
