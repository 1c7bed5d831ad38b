// The sandbox's key trigger.
#include "app/sandbox_key_trigger.h"

#include "platform/input/touch_input.h"

namespace df::app {

// Polls one named button each frame and, on the frame it goes down, counts the press and raises
// the event.
void SandboxKeyTrigger::describe(TypeBuilder<SandboxKeyTrigger>& type) {
    type.field("buttonName", &SandboxKeyTrigger::buttonName)
        .field("once", &SandboxKeyTrigger::once)
        .field("onPressed", &SandboxKeyTrigger::onPressed);
}

void SandboxKeyTrigger::update() {
    if (!TouchInput::of(world()).getButtonDown(buttonName)) return;
    ++fired;
    // Disabling comes before the event, so a listener that enables the trigger again has the last
    // word.
    if (once) setEnabled(false);
    onPressed.invoke();
}

} // namespace df::app
