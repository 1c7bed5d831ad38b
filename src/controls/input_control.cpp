// InputControl's frame step: the gate, the direction buttons, both sticks, movement and sprint, look,
// triggers, the direction pad and every button of the record, polled by name.
#include "controls/input_control.h"

#include "mission/gameplay_script_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace df {
namespace {

// The touch-input kit's names, kept as literals so that polling allocates nothing.
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kRight = "Right";
constexpr std::string_view kForward = "Forward";
constexpr std::string_view kBack = "Back";
constexpr std::string_view kMoveX = "Joystick Move X";
constexpr std::string_view kMoveY = "Joystick Move Y";
constexpr std::string_view kLookX = "Joystick Look X";
constexpr std::string_view kLookY = "Joystick Look Y";
constexpr std::string_view kSwipeX = "Mouse X";
constexpr std::string_view kSwipeY = "Mouse Y";
constexpr std::string_view kRightTrigger = "Xbox R Trigger";
constexpr std::string_view kLeftTrigger = "Xbox L Trigger";
constexpr std::string_view kFire = "Fire";
constexpr std::string_view kZoom = "Zoom";
constexpr std::string_view kDpadX = "Xbox Dpad X";
constexpr std::string_view kDpadY = "Xbox Dpad Y";
constexpr std::string_view kWheel = "Mouse Scroll Wheel";
// Shared by the held, went-down and released lookups, so all three poll the same control.
constexpr std::string_view kUse = "Use";

constexpr float kTriggerPressed = 0.1f;     // trigger travel (0..1) past which it counts as held
constexpr float kSprintForward = 0.85f;     // |moveY| past which the player sprints
constexpr float kSprintSideways = 0.93f;    // |moveX| past which the player sprints
constexpr double kStartupWalkSeconds = 1.0; // scaled seconds of full-forward move stick after start

// Ties a control's name to the record field it fills. A new plain button needs one row in a table
// below and no change to update().
struct ButtonFlag {
    std::string_view name;
    bool FpsInput::*flag;
};

// Held while the control is down.
constexpr std::array kHeld{
    ButtonFlag{"Jump", &FpsInput::jumpHold},
    ButtonFlag{"Crouch", &FpsInput::crouchHold},
    ButtonFlag{"Prone", &FpsInput::proneHold},
    ButtonFlag{"Lean Left", &FpsInput::leanLeftHold},
    ButtonFlag{"Lean Right", &FpsInput::leanRightHold},
    ButtonFlag{kUse, &FpsInput::useHold},
    ButtonFlag{"Toggle Camera", &FpsInput::toggleCameraHold},
    ButtonFlag{"Throw Grenade", &FpsInput::grenadeHold},
};

// True in the frame the control went down.
constexpr std::array kWentDown{
    ButtonFlag{kFire, &FpsInput::firePress},
    ButtonFlag{kZoom, &FpsInput::zoomPress},
    ButtonFlag{"Reload", &FpsInput::reloadPress},
    ButtonFlag{"Fire Mode", &FpsInput::fireModePress},
    ButtonFlag{"Jump", &FpsInput::jumpPress},
    ButtonFlag{kUse, &FpsInput::usePress},
    ButtonFlag{"Toggle Camera", &FpsInput::toggleCameraDown},
    ButtonFlag{"Melee Attack", &FpsInput::meleePress},
    ButtonFlag{"Toggle Flashlight", &FpsInput::flashlightPress},
    ButtonFlag{"Holster Weapon", &FpsInput::holsterPress},
    ButtonFlag{"Drop Weapon", &FpsInput::dropPress},
    ButtonFlag{"Bullet Time", &FpsInput::bulletTimePress},
    ButtonFlag{"Toggle Deadzone Aiming", &FpsInput::deadzonePress},
    ButtonFlag{"Help", &FpsInput::helpPress},
    ButtonFlag{"Main Menu", &FpsInput::menuPress},
    ButtonFlag{"Pause", &FpsInput::pausePress},
    ButtonFlag{"Select Next Weapon", &FpsInput::selectNextPress},
    ButtonFlag{"Select Previous Weapon", &FpsInput::selectPrevPress},
    ButtonFlag{"Select Next Grenade", &FpsInput::selectGrenPress},
    ButtonFlag{"Select Weapon 1", &FpsInput::selectWeap1Press},
    ButtonFlag{"Select Weapon 2", &FpsInput::selectWeap2Press},
    ButtonFlag{"Select Weapon 3", &FpsInput::selectWeap3Press},
    ButtonFlag{"Select Weapon 4", &FpsInput::selectWeap4Press},
    ButtonFlag{"Select Weapon 5", &FpsInput::selectWeap5Press},
    ButtonFlag{"Select Weapon 6", &FpsInput::selectWeap6Press},
    ButtonFlag{"Select Weapon 7", &FpsInput::selectWeap7Press},
    ButtonFlag{"Select Weapon 8", &FpsInput::selectWeap8Press},
    ButtonFlag{"Select Weapon 9", &FpsInput::selectWeap9Press},
    ButtonFlag{"Select Weapon 0", &FpsInput::selectWeap0Press},
};

// -1, 0 or +1 from a pair of opposite buttons.
float buttonAxis(bool negative, bool positive) {
    if (negative == positive) return 0.0f;
    return positive ? 1.0f : -1.0f;
}

} // namespace

float InputControl::AccelerateInput(float input) const {
    const float frameTime = world().time().smoothDeltaTime(); // seconds
    // 0.125 and 8 multiply to 1, which leaves input * |input| * frame time * 60, and taking abs of
    // one factor only keeps the sign. At 1/60 s, -0.5 gives -0.25; at 1/30 s it gives -0.5.
    return input * 0.125f * (std::abs(input) * 8.0f) * frameTime * 60.0f;
}

glm::vec2 InputControl::applyDeadzone(glm::vec2 stick) const {
    const float length = glm::length(stick);
    if (length < deadzone) return glm::vec2(0.0f);
    // A stick at rest under no dead zone has no direction, and a dead zone of the whole range passes nothing.
    if (length <= 0.0f || deadzone >= 1.0f) return glm::vec2(0.0f);
    // The first division gives the direction and the bracket the rescaled strength. With a dead
    // zone of 0.2, (0.6, 0) becomes 0.4 / 0.8 = 0.5 along x. Nothing here caps a length above 1,
    // so update() clamps the movement sums itself.
    return stick / length * ((length - deadzone) / (1.0f - deadzone));
}

void InputControl::readDpad(float value, bool& positiveHold, bool& positivePress, bool& positiveState,
                            bool& negativeHold, bool& negativePress, bool& negativeState) {
    if (value > 0.0f) {
        positiveHold = true;
        negativeHold = false;
        // Clearing the other side's latch makes a flip straight from one direction to the other
        // count as a new press.
        negativeState = false;
        // The latch is read before it is set. Values of 1, 1, 0, 1 over four frames give a press
        // of true, false, false, true.
        positivePress = !positiveState;
        positiveState = true;
    } else if (value < 0.0f) {
        positiveHold = false;
        negativeHold = true;
        positiveState = false;
        negativePress = !negativeState;
        negativeState = true;
    } else {
        positiveHold = positivePress = positiveState = false;
        negativeHold = negativePress = negativeState = false;
    }
}

void InputControl::start() {
    PlayerComponent = gameObject().getComponent<FpsPlayer>();
    startRoutine(DefaultInput());
}

Routine InputControl::DefaultInput() {
    // The wait is in scaled time, so slowing the world's clock makes the start-up walk last longer
    // in real time.
    co_await waitSeconds(kStartupWalkSeconds);
    chapie = true;
}

void InputControl::update() {
    const FpsPlayer* player = PlayerComponent.get();
    if (!player || player->restarting) {
        // Only fireHold is dropped here, so a held trigger does not carry through a restart. The
        // other fields keep their last values until update() gets past this check.
        fireHold = false;
        return;
    }
    const TouchInput& input = TouchInput::of(world());

    leftHold = input.getButton(kLeft);
    rightHold = input.getButton(kRight);
    forwardHold = input.getButton(kForward);
    backHold = input.getButton(kBack);
    moveXButton = buttonAxis(leftHold, rightHold);
    moveYButton = buttonAxis(backHold, forwardHold);

    glm::vec2 move(input.getAxis(kMoveX), input.getAxis(kMoveY));
    // Set before the dead zone so that it is treated like a real stick. With x at 0 it stays 1, so
    // moveY is 1 and sprintHold comes out true, unless the back button brings the sum down to 0.
    if (!chapie) move.y = 1.0f;
    moveInput = applyDeadzone(move);

    // The curve runs first, so the dead zone measures curved values. At 1/60 s and the default
    // dead zone, 0.4 on one axis becomes 0.16 and is dropped, while 0.6 becomes 0.36 and then 0.2.
    lookInput =
        applyDeadzone(glm::vec2(AccelerateInput(input.getAxis(kLookX)), AccelerateInput(input.getAxis(kLookY))));

    // Button and stick add up: left held with the stick at 0.6 gives -0.4, and right held with the
    // same stick gives 1.6, cut to 1.
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    sprintHold =
        moveY > kSprintForward || moveY < -kSprintForward || moveX > kSprintSideways || moveX < -kSprintSideways;

    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    const float swipeX = input.getAxisRaw(kSwipeX);
    const float swipeY = input.getAxisRaw(kSwipeY);
    // When this fails, lookX and lookY keep their previous values rather than going to 0. The look
    // stick is held back too, since it is added only inside this block.
    if (mission && mission->allowMouseInput && (SwipeEnabled || (swipeX != 0.0f && swipeY != 0.0f))) {
        lookX = swipeX + lookInput.x;
        lookY = swipeY + lookInput.y;
    }

    // Either the trigger or the button counts as held, while firePress and zoomPress below are
    // read from the named button alone.
    fireHold = input.getAxisRaw(kRightTrigger) > kTriggerPressed || input.getButton(kFire);
    zoomHold = input.getAxisRaw(kLeftTrigger) > kTriggerPressed || input.getButton(kZoom);

    // Positive is right on this axis and up on the next. The flags are all bool references, so the
    // compiler accepts them in a wrong order.
    readDpad(input.getAxis(kDpadX), xboxDpadRightHold, xboxDpadRightPress, xbdpRstate, xboxDpadLeftHold,
             xboxDpadLeftPress, xbdpLstate);
    readDpad(input.getAxis(kDpadY), xboxDpadUpHold, xboxDpadUpPress, xbdpUstate, xboxDpadDownHold, xboxDpadDownPress,
             xbdpDstate);

    mouseWheel = input.getAxis(kWheel);

    for (const ButtonFlag& b : kHeld) this->*b.flag = input.getButton(b.name);
    // Each row is assigned on every pass, so a press flag falls back to false on the next one
    // unless the control goes down again.
    for (const ButtonFlag& b : kWentDown) this->*b.flag = input.getButtonDown(b.name);
    usePressUp = input.getButtonUp(kUse);
}

} // namespace df
