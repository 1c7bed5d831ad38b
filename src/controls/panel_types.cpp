// The helicopter panel's and the grenade counter's fields, and the operations the panel's buttons bind.
#include "controls/control_panel.h"
#include "controls/controls_types.h"
#include "controls/gernade_count_handler.h"
#include "controls/panel_input.h"
#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/fx/fx_types.h"
#include "platform/graphics/graphics_types.h"
#include "platform/input/input_map.h"
#include "platform/input/input_types.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/weapon.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

#include <optional>
#include <string>

namespace df {

namespace {

// Builds the reflection tables for three components, so that their members can be reached by text
// name as well as from C++. Each describe function pairs quoted names with member pointers on the
// builder it is handed, and one field also carries a validation rule, supplied by the helper here.
// The registration function at the end enters the platform's type groups first and then these
// three components, all in the registry its caller passes in.
const FieldRule<std::string>& keyName() {
    // The static local is built on the first call and then lives until the program ends, so the
    // returned reference stays valid for whoever holds it. An empty optional means the name is
    // accepted; a string means it is refused and says why.
    static const FieldRule<std::string> rule = [](const std::string& name) -> std::optional<std::string> {
        if (isKeyName(name)) return std::nullopt;
        // This is a phrase for what was expected, followed by the refused value, not a full
        // sentence. If isKeyName refuses "foo", the text ends in: not "foo".
        return "a key name (\"m\", \"space\", \"f1\"...), not \"" + name + "\"";
    };
    return rule;
}

} // namespace

void ControlPanel::describe(TypeBuilder<ControlPanel>& type) {
    // The quoted names are separate from the C++ identifiers. Renaming a member needs only its
    // pointer changed here, while editing a string changes the name that bindings must use, so
    // unusual spellings have to be kept exactly. MusicOffOn is the one field with a rule, because
    // its text must name a key.
    type.field("MusicSound", &ControlPanel::MusicSound)
        .field("MusicOffOn", &ControlPanel::MusicOffOn, keyName())
        .field("IsSpeedup", &ControlPanel::IsSpeedup)
        .field("IsSpeedDown", &ControlPanel::IsSpeedDown)
        .field("IsForward", &ControlPanel::IsForward)
        .field("IsBack", &ControlPanel::IsBack)
        .field("IsLeft", &ControlPanel::IsLeft)
        .field("IsRight", &ControlPanel::IsRight)
        .field("IsTurnLeft", &ControlPanel::IsTurnLeft)
        .field("IsTurnRight", &ControlPanel::IsTurnRight)
        .field("joystickValue", &ControlPanel::joystickValue)
        .field("ParaTrooper", &ControlPanel::ParaTrooper)
        .field("anim", &ControlPanel::anim)
        .op("SpeedUpPressed", &ControlPanel::SpeedUpPressed)
        .op("SpeedUpReleaseed", &ControlPanel::SpeedUpReleaseed)
        .op("SpeedDownPressed", &ControlPanel::SpeedDownPressed)
        .op("SpeedDownReleased", &ControlPanel::SpeedDownReleased)
        .op("ForwardButtonPressed", &ControlPanel::ForwardButtonPressed)
        .op("ForwardButtonReleased", &ControlPanel::ForwardButtonReleased)
        .op("BackButtonPressed", &ControlPanel::BackButtonPressed)
        .op("BackButtonReleased", &ControlPanel::BackButtonReleased)
        .op("LeftButtonPressed", &ControlPanel::LeftButtonPressed)
        .op("LefBtuttonReleased", &ControlPanel::LefBtuttonReleased)
        .op("RightButtonPressed", &ControlPanel::RightButtonPressed)
        .op("RightButtonReleased", &ControlPanel::RightButtonReleased)
        .op("TrunedLeftButtonPressed", &ControlPanel::TrunedLeftButtonPressed)
        .op("TrunedLeftButtonReleased", &ControlPanel::TrunedLeftButtonReleased)
        .op("TrunedRightButtonPressed", &ControlPanel::TrunedRightButtonPressed)
        .op("TrunedRightButtonReleased", &ControlPanel::TrunedRightButtonReleased);
}

void GernadeCountHandler::describe(TypeBuilder<GernadeCountHandler>& type) {
    type.field("Ref", &GernadeCountHandler::Ref).field("textComponent", &GernadeCountHandler::textComponent);
}

// Only a field is exposed here and no operation, so nothing on this type can be bound by name.
void PanelInput::describe(TypeBuilder<PanelInput>& type) { type.field("panel", &PanelInput::panel); }

void registerPanelTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerGraphicsTypes(registry);
    registerPhysicsTypes(registry);
    registerFxTypes(registry);
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerInputTypes(registry);
    registerUiTypes(registry);
    registerKitTypes(registry);
    // The template argument selects the C++ type and the string gives its registered name; the two
    // match here, but the compiler does not check that they do.
    registry.component<ControlPanel>("ControlPanel");
    registry.component<GernadeCountHandler>("GernadeCountHandler");
    registry.component<PanelInput>("PanelInput");
}

} // namespace df
