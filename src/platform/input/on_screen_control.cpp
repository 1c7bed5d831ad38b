// On-screen controls joining and leaving the touch-input kit.
#include "platform/input/on_screen_control.h"

#include "platform/input/touch_input.h"

namespace df {

void OnScreenControl::onEnable() { TouchInput::of(world()).addControl(*this); }

void OnScreenControl::onDisable() {
    Selectable::onDisable();
    if (TouchInput* input = world().system<TouchInput>()) input->removeControl(*this);
}

} // namespace df
