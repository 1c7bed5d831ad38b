// The divers', companions' and landing's fields, and the operations that level events bind.
#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/fx/fx_types.h"
#include "platform/fx/particle_system.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/squad_leader.h"
#include "platform/physics/constant_force.h"
#include "platform/physics/physics_types.h"
#include "skydive/camera_manager.h"
#include "skydive/landing.h"
#include "skydive/sky_diver.h"
#include "skydive/skydive_types.h"

namespace df {

// Ties the fields and operations of the divers, the companions and the landing to the string keys
// by which they are reached, and registers their components. Each describe function lists one
// type's members, some with a rule that limits their values. registerDiverTypes registers the
// engine, platform and camera types before the components described here. The keys are separate
// from the members, so renaming a member leaves its key as it was, while changing a key cuts off
// whatever still uses the old one.
void SkyDiver::describe(TypeBuilder<SkyDiver>& type) {
    using Self = SkyDiver;
    // A value given to anim, constForce or ignoreGroundCheckLayers lasts only until
    // SkyDiver::awake overwrites it, and one given to camHandler until SetCamera runs.
    type.field("diveGroundDis", &Self::diveGroundDis, rules::length())
        .field("parachuteGroundDis", &Self::parachuteGroundDis, rules::length())
        .field("cloudParticles", &Self::cloudParticles)
        .field("Parachute", &Self::Parachute)
        .field("diver", &Self::diver)
        .field("anim", &Self::anim)
        .field("x", &Self::x)
        .field("y", &Self::y)
        .field("camHandler", &Self::camHandler)
        .field("constForce", &Self::constForce)
        .field("ignoreGroundCheckLayers", &Self::ignoreGroundCheckLayers)
        .enumField("curSate", &Self::curSate, {{"dive", DiveState::dive}, {"parachute", DiveState::parachute}})
        .field("movement", &Self::movement)
        .field("baseRotation", &Self::baseRotation)
        .field("diveGroundCheck", &Self::diveGroundCheck)
        .field("parachuteGroundCheck", &Self::parachuteGroundCheck)
        .field("moveAmount", &Self::moveAmount)
        .field("LandingChars", &Self::LandingChars)
        .field("ParachuteList", &Self::ParachuteList)
        .op("LandingCharOn", &Self::LandingCharOn);
}

void EnemySkyDiver::describe(TypeBuilder<EnemySkyDiver>& type) { type.base<SkyDiver>(); }

// The routine adds one before it uses the counter, so a stored 0 begins with cycle 1, the first
// lean to the right, and a stored 24 with cycle 25, the first to the left.
void DummyCampanionHandler::describe(TypeBuilder<DummyCampanionHandler>& type) {
    // 49 would make the next cycle the 50th, outside the period.
    type.field("animComponent", &DummyCampanionHandler::animComponent)
        .field("counter", &DummyCampanionHandler::counter, rules::whole(0, 48));
}

void LandingCharacter::describe(TypeBuilder<LandingCharacter>& type) {
    type.field("LandingChars", &LandingCharacter::LandingChars).op("LandingCharOn", &LandingCharacter::LandingCharOn);
}

void SquadMemberSetter::describe(TypeBuilder<SquadMemberSetter>& type) {
    // awake reads both fields once, so they must be filled in before it runs.
    type.field("captain", &SquadMemberSetter::captain).field("squadMembers", &SquadMemberSetter::squadMembers);
}

void registerDiverTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerAnimTypes(registry);
    registerFxTypes(registry);
    registerPhysicsTypes(registry);
    registerKitTypes(registry);
    // registerSkydiveTypes also calls this just before it calls registerDiverTypes, so on that
    // path the camera registration runs twice and has to bear repeating.
    registerCameraTypes(registry);
    registry.component<SkyDiver>("SkyDiver");
    registry.component<EnemySkyDiver>("EnemySkyDiver");
    registry.component<DummyCampanionHandler>("DummyCampanionHandler");
    registry.component<LandingCharacter>("LandingCharacter");
    registry.component<SquadMemberSetter>("SquadMemberSetter");
}

} // namespace df
