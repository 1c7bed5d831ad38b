// The player's command record: what the player asked for this frame (buttons held and pressed, movement,
// look), written by whoever drives the player (the game's input control, a bot) and read by the player,
// its camera and its weapons. It polls nothing itself.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace df {

class FpsInput : public Behaviour {
    DF_TYPE(FpsInput)

public:
    static void describe(TypeBuilder<FpsInput>& type);

    // Clears every one-frame flag (the *Press and *Down flags and usePressUp); held flags and axes stay.
    void clearPresses();

    // Held while the control is down.
    bool fireHold = false;
    bool jumpHold = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool sprintHold = false;
    bool zoomHold = false;
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool useHold = false;
    bool toggleCameraHold = false;
    bool grenadeHold = false;
    bool moveHold = false;
    bool throwHold = false;

    // True for the one frame the control went down (usePressUp: the frame it came up).
    bool firePress = false;
    bool reloadPress = false;
    bool fireModePress = false;
    bool jumpPress = false;
    bool zoomPress = false;
    bool usePress = false;
    bool usePressUp = false;
    bool toggleCameraDown = false;
    bool deadzonePress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool movePress = false;
    bool helpPress = false;
    bool menuPress = false;
    bool pausePress = false;
    bool selectNextPress = false;
    bool selectPrevPress = false;
    bool selectGrenPress = false;
    bool selectWeap1Press = false;
    bool selectWeap2Press = false;
    bool selectWeap3Press = false;
    bool selectWeap4Press = false;
    bool selectWeap5Press = false;
    bool selectWeap6Press = false;
    bool selectWeap7Press = false;
    bool selectWeap8Press = false;
    bool selectWeap9Press = false;
    bool selectWeap0Press = false;

    float mouseWheel = 0.0f; // wheel notches this frame, + = away from the player
    float moveX = 0.0f;      // strafe, -1 (left) .. 1 (right)
    float moveY = 0.0f;      // -1 (back) .. 1 (forward)
    // This frame's turn to the right and upwards, in look units (the player scales them by its sensitivity and
    // clears them as it turns, so a delta is applied once).
    float lookX = 0.0f;
    float lookY = 0.0f;
};

} // namespace df
