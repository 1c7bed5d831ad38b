// The helicopter flight controller's and the rotors' fields.
#include "controls/control_panel.h"
#include "controls/controls_types.h"
#include "controls/heli_bot.h"
#include "controls/heli_crash.h"
#include "controls/heli_gauges.h"
#include "controls/helicopter_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

#include <optional>
#include <string>

namespace df {

namespace {

// A rotor's spin as files give it: within what the rotor keeps.
const FieldRule<float>& rotarSpeed() {
    // The field is bound straight to m_rotarSpeed, so a value given through it does not pass
    // through setRotarSpeed(); this rule has to hold the same range as the setter.
    static const FieldRule<float> rule = rules::number(0.0f, HeliRotorController::kMaxRotarSpeed, "degrees per second");
    return rule;
}

// The height the lift fades over must be a real band above the ground plane.
const FieldRule<float>& fadeHeight() {
    static const FieldRule<float> rule = [](const float& height) -> std::optional<std::string> {
        // The test is written for what passes, so NaN and both infinities are refused along with 0
        // and negative heights. An empty result accepts the value, while a text refuses it and
        // says what was expected.
        if (height > 0.0f && height <= kWorldExtent) return std::nullopt;
        return "a height above 0 and within " + describeNumber(kWorldExtent) + " m, not " + describeNumber(height);
    };
    return rule;
}

} // namespace

void HeliRotorController::describe(TypeBuilder<HeliRotorController>& type) {
    // The run-time state is described too. start() overwrites OriginalRotate from the transform,
    // while a given rotateDegree is the angle that the first update() continues from.
    type.enumField("RotateAxis", &HeliRotorController::RotateAxis, {{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}})
        .field("RotarSpeed", &HeliRotorController::m_rotarSpeed, rotarSpeed())
        .field("rotateDegree", &HeliRotorController::rotateDegree)
        .field("OriginalRotate", &HeliRotorController::OriginalRotate);
}

// The private m_engineForce can be named because describe() is a static member. A value given
// through this field skips setEngineForce(), so the rotors and the sound follow only at the next
// call of that setter. EffectiveHeight is the one field here with a rule.
void HelicopterController::describe(TypeBuilder<HelicopterController>& type) {
    type.field("HelicopterSound", &HelicopterController::HelicopterSound)
        .field("ControlPanel", &HelicopterController::ControlPanel)
        .field("HelicopterModel", &HelicopterController::HelicopterModel)
        .field("MainRotorController", &HelicopterController::MainRotorController)
        .field("SubRotorController", &HelicopterController::SubRotorController)
        .field("TurnForce", &HelicopterController::TurnForce)
        .field("ForwardForce", &HelicopterController::ForwardForce)
        .field("EffectiveHeight", &HelicopterController::EffectiveHeight, fadeHeight())
        .field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent)
        .field("turnForcePercent", &HelicopterController::turnForcePercent)
        .field("EngineForce", &HelicopterController::m_engineForce)
        .field("isBlast", &HelicopterController::isBlast)
        .field("isStart", &HelicopterController::isStart)
        .field("hMove", &HelicopterController::hMove)
        .field("hTurn", &HelicopterController::hTurn)
        .field("IsOnGround", &HelicopterController::IsOnGround)
        .field("floatStrength", &HelicopterController::floatStrength)
        .field("speed", &HelicopterController::speed);
}

// A number's limits are its third argument: crashSpeed may not be negative, overturnedUp must lie
// between -1 and 1, and the two durations share the seconds rule. The last entry exposes the Crash
// method by name, beside the fields.
void HeliCrash::describe(TypeBuilder<HeliCrash>& type) {
    type.field("controller", &HeliCrash::controller)
        .field("crashSpeed", &HeliCrash::crashSpeed, rules::number(0.0f, kWorldExtent, "m/s"))
        .field("overturnedUp", &HeliCrash::overturnedUp, rules::number(-1.0f, 1.0f))
        .field("overturnedSeconds", &HeliCrash::overturnedSeconds, rules::seconds())
        .field("blast", &HeliCrash::blast)
        .field("failDelay", &HeliCrash::failDelay, rules::seconds())
        .field("reason", &HeliCrash::reason)
        .op("Crash", &HeliCrash::Crash);
}

// None of these fields is given a rule, so no range is checked at this point.
void HeliGauges::describe(TypeBuilder<HeliGauges>& type) {
    type.field("craft", &HeliGauges::craft)
        .field("engineBar", &HeliGauges::engineBar)
        .field("engineText", &HeliGauges::engineText)
        .field("height", &HeliGauges::height)
        .field("speed", &HeliGauges::speed)
        .field("destination", &HeliGauges::destination)
        .field("distance", &HeliGauges::distance)
        .field("pointer", &HeliGauges::pointer);
}

// heightOffset may be negative, so its range is symmetric about 0, unlike the fade height, which
// must be above it.
void HeliBot::describe(TypeBuilder<HeliBot>& type) {
    type.field("heightOffset", &HeliBot::heightOffset, rules::number(-kWorldExtent, kWorldExtent, "m"))
        .field("reactionSeconds", &HeliBot::reactionSeconds, rules::seconds())
        .field("aimSpread", &HeliBot::aimSpread, rules::length())
        .field("vary", &HeliBot::vary);
}

// HelicopterController's fields are handles to an AudioSource, a Rigidbody and a ControlPanel, so
// the type groups that the components build on are registered ahead of them. A caller then needs
// just this one call.
void registerHelicopterTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerPhysicsTypes(registry);
    registerAudioTypes(registry);
    registerPanelTypes(registry);
    registerUiTypes(registry);
    // The string is the registered name and is independent of the C++ class name, so renaming the
    // class does not change it.
    registry.component<HeliRotorController>("HeliRotorController");
    registry.component<HelicopterController>("HelicopterController");
    registry.component<HeliCrash>("HeliCrash");
    registry.component<HeliBot>("HeliBot");
    registry.component<HeliGauges>("HeliGauges");
}

} // namespace df
