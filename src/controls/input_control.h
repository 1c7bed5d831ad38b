// InputControl: turns the touch-input kit's named buttons and axes into the player's command record every
// frame, with the stick dead zones, the look response curve and the start-up walk.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/schema.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"

#include <glm/glm.hpp>

namespace df {

// Sits on the player object, added before the FpsPlayer so that the player, its weapons and its camera
// read this frame's record. For the first second of scaled time after it starts the move stick reads full
// forward; look input is taken only while the mission controller allows it.
class InputControl : public FpsInput {
    DF_TYPE(InputControl)

public:
    static void describe(TypeBuilder<InputControl>& type);

    // The player controller on this object, found when this component starts.
    Handle<FpsPlayer> PlayerComponent;
    // Take the swipe look deltas every frame; when false, only in frames where both axes moved.
    bool SwipeEnabled = true;

    // The direction buttons held.
    bool leftHold = false;
    bool rightHold = false;
    bool forwardHold = false;
    bool backHold = false;
    // -1, 0 or +1 from the direction buttons (both or neither of a pair give 0).
    float moveXButton = 0.0f;
    float moveYButton = 0.0f;

    float deadzone = 0.2f;     // radial dead zone of both sticks, as a fraction of full deflection
    glm::vec2 moveInput{0.0f}; // the move stick after the dead zone
    glm::vec2 lookInput{0.0f}; // the look stick after the response curve and the dead zone

    // The gamepad's direction pad: held in a direction, and newly pressed in it this frame.
    bool xboxDpadLeftHold = false;
    bool xboxDpadRightHold = false;
    bool xboxDpadUpHold = false;
    bool xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false;
    bool xboxDpadRightPress = false;
    bool xboxDpadUpPress = false;
    bool xboxDpadDownPress = false;

    // The look response curve: v·|v| scaled by the smoothed frame time relative to 60 frames a second, so
    // small deflections shrink quadratically and a full one turns as far per second at any frame rate.
    float AccelerateInput(float input) const;

    void start() override;
    void update() override;

private:
    // Sets chapie after one second of scaled time.
    Routine DefaultInput();
    // The radial dead zone: (0, 0) inside it, rescaled so that its edge maps to 0 and full deflection to 1.
    glm::vec2 applyDeadzone(glm::vec2 stick) const;
    // One direction-pad axis from its value's sign.
    static void readDpad(float value, bool& positiveHold, bool& positivePress, bool& positiveState, bool& negativeHold,
                         bool& negativePress, bool& negativeState);

    // Latches of the direction pad: set while a direction stays held after its press frame.
    bool xbdpLstate = false;
    bool xbdpRstate = false;
    bool xbdpUstate = false;
    bool xbdpDstate = false;
    // Set by DefaultInput; while false the move stick reads full forward.
    bool chapie = false;
};

} // namespace df
