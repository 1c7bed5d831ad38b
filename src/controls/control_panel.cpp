// ControlPanel: the joystick step, the announce step, the lean poses and the music key.
#include "controls/control_panel.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/touch_input.h"

namespace df {

// Turns button and joystick input into eight command flags and reports at most one of them to the
// listeners on each physics step. Buttons set flags through the press and release operations,
// while update writes the stick's four every frame. The lean routines run alongside and touch only
// the animator's pose flags.
void KeyPressedEvent::invoke(const std::vector<PressedKeyCode>& codes) const {
    // A listener may add another; call only those present when the announcement began.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count && i < m_listeners.size(); ++i) m_listeners[i](codes);
}

void ControlPanel::start() {
    GameObject* trooper = ParaTrooper.get();
    anim = trooper ? trooper->getComponent<Animator>() : nullptr;
}

void ControlPanel::LeftButtonPressed() {
    startRoutine(LeftAnim());
    IsLeft = true;
}

void ControlPanel::RightButtonPressed() {
    startRoutine(RightAnim());
    IsRight = true;
}

void ControlPanel::update() {
    const OnScreenJoystick* stick = joystickValue.get();
    const float v = stick ? stick->vertical() : 0.0f;
    const float h = stick ? stick->horizontal() : 0.0f;
    // Assigned every frame, so the stick's reading replaces whatever these two flags held. A
    // missing stick reads as centred.
    IsBack = v < kBackThreshold;
    IsForward = v > kForwardThreshold;
    if (h > kSideThreshold)
        RightButtonPressed();
    else
        IsRight = false;
    if (h < -kSideThreshold)
        LeftButtonPressed();
    else
        IsLeft = false;
}

const std::vector<PressedKeyCode>& ControlPanel::pressedCodes() {
    // The order must match PressedKeyCode, because the index is cast to the code. With IsForward
    // and IsLeft both set, index 2 wins and only ForwardPressed is reported.
    const bool flags[] = {IsSpeedup, IsSpeedDown, IsForward, IsBack, IsLeft, IsRight, IsTurnLeft, IsTurnRight};
    m_codes.clear(); // kept from step to step: an announcement allocates nothing
    for (int i = 0; i < 8; ++i) {
        if (flags[i]) {
            m_codes.push_back(static_cast<PressedKeyCode>(i));
            break;
        }
    }
    return m_codes;
}

void ControlPanel::fixedUpdate() {
    // Listeners are called even when no flag is set; they then receive an empty list.
    if (!KeyPressed.empty()) KeyPressed.invoke(pressedCodes());
    AudioSource* music = MusicSound.get();
    // Full volume serves as the mark that the music is already on, so holding the key does not
    // restart it.
    if (music && music->volume() != 1.0f && TouchInput::of(world()).devices().key(MusicOffOn)) {
        music->setVolume(1.0f);
        music->play();
    }
}

void ControlPanel::setPose(const char* name, bool value) {
    if (Animator* animator = anim.get()) animator->setBool(name, value);
}

Routine ControlPanel::LeftAnim() {
    setPose("isLeft", true);
    setPose("isIdle", false);
    // The routine pauses here and resumes after the lean time; setPose resolves the animator again
    // afterwards, so one that has gone is skipped.
    co_await waitSeconds(kLeanSeconds);
    setPose("isLeft", false);
    setPose("isIdle", true);
}

Routine ControlPanel::RightAnim() {
    setPose("isRight", true);
    setPose("isIdle", false);
    co_await waitSeconds(kLeanSeconds);
    setPose("isIdle", true);
    setPose("isRight", false);
}

} // namespace df
