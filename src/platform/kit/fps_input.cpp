// The player's command record.
#include "platform/kit/fps_input.h"

namespace df {

// Call it after the frame's readers have run and before new presses are written: earlier, and a
// press is lost unseen.
void FpsInput::clearPresses() {
    // The list is kept by hand, so a new one-frame flag must be added here too. One left set acts
    // again on later frames: bulletTimePress would switch slow motion on and off at each player
    // update.
    for (bool* flag : {&firePress,        &reloadPress,      &fireModePress,    &jumpPress,        &zoomPress,
                       &usePress,         &usePressUp,       &toggleCameraDown, &deadzonePress,    &meleePress,
                       &flashlightPress,  &holsterPress,     &dropPress,        &bulletTimePress,  &movePress,
                       &helpPress,        &menuPress,        &pausePress,       &selectNextPress,  &selectPrevPress,
                       &selectGrenPress,  &selectWeap1Press, &selectWeap2Press, &selectWeap3Press, &selectWeap4Press,
                       &selectWeap5Press, &selectWeap6Press, &selectWeap7Press, &selectWeap8Press, &selectWeap9Press,
                       &selectWeap0Press})
        *flag = false;
}

} // namespace df
