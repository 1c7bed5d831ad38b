// ControlPanel: the helicopter's on-screen panel. Its buttons and steering joystick set eight command flags,
// every physics step it announces the pressed command to the flight controller, it leans the paratrooper
// figure left and right, and a keyboard key switches the music on.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/schema.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace df {

class Animator;
class AudioSource;
class GameObject;
class OnScreenJoystick;

// The command codes, in the order the announce step tests their flags.
enum class PressedKeyCode : int {
    SpeedUpPressed = 0,
    SpeedDownPressed = 1,
    ForwardPressed = 2,
    BackPressed = 3,
    LeftPressed = 4,
    RightPressed = 5,
    TurnLeftPressed = 6,
    TurnRightPressed = 7,
};

// The panel's announcement: code listeners called in order of addition with the step's codes (zero or one).
class KeyPressedEvent {
public:
    using Listener = std::function<void(const std::vector<PressedKeyCode>&)>;

    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }
    void removeListeners() { m_listeners.clear(); }
    std::size_t listenerCount() const { return m_listeners.size(); }
    bool empty() const { return m_listeners.empty(); }
    void invoke(const std::vector<PressedKeyCode>& codes) const;

private:
    std::vector<Listener> m_listeners;
};

class ControlPanel final : public Behaviour {
    DF_TYPE(ControlPanel)

public:
    static void describe(TypeBuilder<ControlPanel>& type);

    // How long a lean pose holds after a lean starts, in seconds of scaled time.
    static constexpr float kLeanSeconds = 3.0f;
    // Joystick thresholds: vertical below / above for back / forward, horizontal beyond for a side.
    static constexpr float kBackThreshold = -0.8f;
    static constexpr float kForwardThreshold = 0.6f;
    static constexpr float kSideThreshold = 0.4f;

    Handle<AudioSource> MusicSound; // the music the music key switches on
    std::string MusicOffOn = "m";   // the music key, as the input devices name keys
    // Raised every physics step; the flight controller subscribes when it starts. Code only.
    KeyPressedEvent KeyPressed;

    // The command flags, true while the command is on.
    bool IsSpeedup = false;
    bool IsSpeedDown = false;
    bool IsForward = false;
    bool IsBack = false;
    bool IsLeft = false;
    bool IsRight = false;
    bool IsTurnLeft = false;
    bool IsTurnRight = false;

    Handle<OnScreenJoystick> joystickValue; // the steering joystick
    Handle<GameObject> ParaTrooper;         // the paratrooper figure
    Handle<Animator> anim;                  // ParaTrooper's animator, found when the panel starts

    // Operations the panel's on-screen buttons bind to their press and release events.
    void SpeedUpPressed() { IsSpeedup = true; }
    void SpeedUpReleaseed() { IsSpeedup = false; }
    void SpeedDownPressed() { IsSpeedDown = true; }
    void SpeedDownReleased() { IsSpeedDown = false; }
    void ForwardButtonPressed() { IsForward = true; }
    void ForwardButtonReleased() { IsForward = false; }
    void BackButtonPressed() { IsBack = true; }
    void BackButtonReleased() { IsBack = false; }
    void LeftButtonPressed();
    void LefBtuttonReleased() { IsLeft = false; }
    void RightButtonPressed();
    void RightButtonReleased() { IsRight = false; }
    void TrunedLeftButtonPressed() { IsTurnLeft = true; }
    void TrunedLeftButtonReleased() { IsTurnLeft = false; }
    void TrunedRightButtonPressed() { IsTurnRight = true; }
    void TrunedRightButtonReleased() { IsTurnRight = false; }

    // The codes the announce step would raise now: the first set flag's, or none. Good until the next call.
    const std::vector<PressedKeyCode>& pressedCodes();

    void start() override;
    void update() override;      // the joystick step
    void fixedUpdate() override; // the announce step and the music key

private:
    Routine LeftAnim();
    Routine RightAnim();
    void setPose(const char* name, bool value);

    std::vector<PressedKeyCode> m_codes; // what pressedCodes hands out
};

} // namespace df
