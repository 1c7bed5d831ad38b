// InputControl's fields: the command record's, then its own.
#include "controls/controls_types.h"

#include "controls/input_control.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_types.h"

namespace df {

// Ties InputControl's members to the string names scenes use for them, and enters that type in a
// registry along with the rest of the controls types. registerControlsTypes is the entry point: it
// runs the kit's registration, then InputControl's, then hands the same registry to the panel and
// helicopter registrations.
void InputControl::describe(TypeBuilder<InputControl>& type) {
    // Each string stands apart from its member pointer: renaming a member in C++ leaves the scene
    // name alone, while editing a string changes the name scenes must use.
    type.base<FpsInput>()
        .field("PlayerComponent", &InputControl::PlayerComponent)
        .field("SwipeEnabled", &InputControl::SwipeEnabled)
        .field("leftHold", &InputControl::leftHold)
        .field("rightHold", &InputControl::rightHold)
        .field("forwardHold", &InputControl::forwardHold)
        .field("backHold", &InputControl::backHold)
        .field("moveXButton", &InputControl::moveXButton)
        .field("moveYButton", &InputControl::moveYButton)
        .field("deadzone", &InputControl::deadzone)
        .field("moveInput", &InputControl::moveInput)
        .field("lookInput", &InputControl::lookInput)
        .field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold)
        .field("xboxDpadRightHold", &InputControl::xboxDpadRightHold)
        .field("xboxDpadUpHold", &InputControl::xboxDpadUpHold)
        .field("xboxDpadDownHold", &InputControl::xboxDpadDownHold)
        .field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress)
        .field("xboxDpadRightPress", &InputControl::xboxDpadRightPress)
        .field("xboxDpadUpPress", &InputControl::xboxDpadUpPress)
        .field("xboxDpadDownPress", &InputControl::xboxDpadDownPress);
}

void registerControlsTypes(TypeRegistry& registry) {
    // Goes first because InputControl's description builds on FpsInput as its base.
    registerKitPlayerTypes(registry);
    registry.component<InputControl>("InputControl");
    registerPanelTypes(registry);
    registerHelicopterTypes(registry);
}

} // namespace df
