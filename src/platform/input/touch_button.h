// Touch buttons: on-screen controls that hold a named virtual button of the touch-input kit while a
// finger is on them ("Fire", "Jump", "Crouch").
#pragma once

#include "platform/engine/schema.h"
#include "platform/input/on_screen_control.h"

#include <string>

namespace df {

class TouchButton : public OnScreenControl {
    DF_TYPE(TouchButton)

public:
    static void describe(TypeBuilder<TouchButton>& type);

    std::string buttonName; // the name input.json lists under a button's touchButtons
};

} // namespace df
