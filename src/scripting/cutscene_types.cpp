// The cut-scene and objective types' fields, and the operations that hits and animation events call.
#include "scripting/cutscene_types.h"

#include "mission/mission_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/schema.h"
#include "platform/fx/fx_types.h"
#include "platform/fx/particle_system.h"
#include "platform/kit/kit_types.h"
#include "platform/physics/physics_types.h"
#include "scripting/animation_event_handler.h"
#include "scripting/breakable_object.h"
#include "scripting/cutscene_bomb.h"

namespace df {

// Ties the names that scenes use to the members of three classes, and registers those classes
// after the types they build on. Each describe() lists what can be set or called by name. The
// strings are the contract with scene data: a C++ member can be renamed freely, but a changed
// string no longer matches scenes that use the old one.
void cutscenebomb::describe(TypeBuilder<cutscenebomb>& type) {
    type.field("Next_point_spawn", &cutscenebomb::Next_point_spawn)
        .field("Dialouge_text", &cutscenebomb::Dialouge_text)
        .field("Player_Canvas", &cutscenebomb::Player_Canvas)
        .field("Player", &cutscenebomb::Player);
}

// myTransform is left out because start() fills it in at run time.
void BreakableObject::describe(TypeBuilder<BreakableObject>& type) {
    type.field("hitPoints", &BreakableObject::hitPoints)
        .field("breakParticles", &BreakableObject::breakParticles)
        .field("broken", &BreakableObject::broken)
        .field("Target", &BreakableObject::Target)
        .op("ApplyDamage", &BreakableObject::ApplyDamage);
}

void AnimationEventHandler::describe(TypeBuilder<AnimationEventHandler>& type) {
    type.op("DialogueAnimationCompleted", &AnimationEventHandler::DialogueAnimationCompleted);
}

void registerCutsceneTypes(TypeRegistry& registry) {
    // Dependencies go in before the three components, so ParticleSystem, which breakParticles
    // refers to, comes ahead of BreakableObject.
    registerEngineTypes(registry);
    registerPhysicsTypes(registry);
    registerFxTypes(registry);
    registerKitTypes(registry);
    registerMissionTypes(registry);
    registry.component<cutscenebomb>("cutscenebomb");
    registry.component<BreakableObject>("BreakableObject");
    registry.component<AnimationEventHandler>("AnimationEventHandler");
}

} // namespace df
