// The trigger types' fields, and the operations that level events bind.
#include "scripting/trigger_types.h"

#include "controls/controls_types.h"
#include "controls/helicopter_controller.h"
#include "mission/mission_types.h"
#include "mission/time_script.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_types.h"
#include "scripting/checkpoint.h"
#include "scripting/destination_triggered.h"
#include "scripting/heli_landing_zone.h"
#include "scripting/level_fail.h"
#include "scripting/map_trigger.h"
#include "scripting/switch_triggers.h"

namespace df {

// Ties the text names used in scene data to the C++ members of the trigger components, and gives
// the registry the components themselves. Each describe function lists one type's fields and any
// operation that a level event can call by name. registerTriggerTypes is the single entry point:
// it brings in the types these fields refer to, then adds the components. Changing a string here
// breaks the scenes that use it, while a member can be renamed freely.
void DestinationTriggered::describe(TypeBuilder<DestinationTriggered>& type) {
    // The scene's name for this field is triggerType, though the member is called type.
    type.enumField("triggerType", &DestinationTriggered::type, {{"OnGroundReached", TriggerType::OnGroundReached}})
        .op("Triggered", &DestinationTriggered::Triggered);
}

void LevelFail::describe(TypeBuilder<LevelFail>& type) { type.field("reason", &LevelFail::reason); }

void maptrigger::describe(TypeBuilder<maptrigger>& type) {
    type.field("Next_point_spawn", &maptrigger::Next_point_spawn).field("Dialouge_text", &maptrigger::Dialouge_text);
}

void enabletrigger::describe(TypeBuilder<enabletrigger>& type) { type.field("map", &enabletrigger::map); }

void arrowdisable::describe(TypeBuilder<arrowdisable>& type) { type.field("Arrow", &arrowdisable::Arrow); }

void EdgeClimbTriggerActivate::describe(TypeBuilder<EdgeClimbTriggerActivate>& type) {
    type.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void Checkpoint::describe(TypeBuilder<Checkpoint>& type) {
    type.field("CheckpointActivated", &Checkpoint::CheckpointActivated);
}

// The three numeric fields carry rules as well as names: restSpeed has the range 0 to kWorldExtent
// in m/s, and the two delays use the rule for seconds.
void HeliLandingZone::describe(TypeBuilder<HeliLandingZone>& type) {
    type.field("helicopter", &HeliLandingZone::helicopter)
        .field("timer", &HeliLandingZone::timer)
        .field("restSpeed", &HeliLandingZone::restSpeed, rules::number(0.0f, kWorldExtent, "m/s"))
        .field("settleSeconds", &HeliLandingZone::settleSeconds, rules::seconds())
        .field("completeDelay", &HeliLandingZone::completeDelay, rules::seconds())
        .field("onLanded", &HeliLandingZone::onLanded);
}

// Engine, physics, mission and helicopter types go in first, ahead of the components whose fields
// refer to such types.
void registerTriggerTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerPhysicsTypes(registry);
    registerMissionTypes(registry);
    registerHelicopterTypes(registry);
    registry.component<DestinationTriggered>("DestinationTriggered");
    registry.component<LevelFail>("LevelFail");
    registry.component<maptrigger>("maptrigger");
    registry.component<enabletrigger>("enabletrigger");
    registry.component<arrowdisable>("arrowdisable");
    registry.component<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
    registry.component<Checkpoint>("Checkpoint");
    registry.component<HeliLandingZone>("HeliLandingZone");
}

} // namespace df
