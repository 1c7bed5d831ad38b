// The enemy types' registration: the soldier's records first (its fields name them), then the components.
#include "enemy/enemy_types.h"

#include "enemy/ai_alert.h"
#include "enemy/distance_measure.h"
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_manager.h"
#include "enemy/gernade_script.h"
#include "enemy/hide_location_script.h"
#include "enemy/hideable_sit_ai.h"
#include "enemy/location_damage.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_types.h"
#include "platform/nav/nav_types.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/ui_types.h"

namespace df {

namespace {

// The three small records come before EnemyData because its m_Booleans, m_SetValues and m_MyAudio
// fields are of those types. A new record that EnemyData holds belongs above it in the same way.
void registerSoldierRecords(TypeRegistry& registry) {
    // The quoted names are what scene and template data use, so their spelling is part of the data
    // format. A C++ member can be renamed freely, but changing a string such as "isRagdol" or
    // "isUseGernede" cuts off the data already written with it.
    registry.record<Booleans>("Booleans", [](TypeBuilder<Booleans>& type) {
        type.field("moveFlag", &Booleans::moveFlag)
            .field("changeDestination", &Booleans::changeDestination)
            .field("IsHuntPlayerStart", &Booleans::IsHuntPlayerStart)
            .field("isStartShooting", &Booleans::isStartShooting)
            .field("isStartGoingToLocation", &Booleans::isStartGoingToLocation)
            .field("IsReachedToLocation", &Booleans::IsReachedToLocation)
            .field("startChase", &Booleans::startChase)
            .field("isHideable", &Booleans::isHideable)
            .field("isRagdol", &Booleans::isRagdol)
            .field("isUseGernede", &Booleans::isUseGernede);
    });
    // These are plain fields without a FieldRule, so the schema itself sets no limits on the
    // speeds, ranges, counts and chances.
    registry.record<SetValues>("SetValues", [](TypeBuilder<SetValues>& type) {
        type.field("runSpeed", &SetValues::runSpeed)
            .field("walkSpeed", &SetValues::walkSpeed)
            .field("injurdRunSpeed", &SetValues::injurdRunSpeed)
            .field("GernadeRange", &SetValues::GernadeRange)
            .field("GernadeAccuracy", &SetValues::GernadeAccuracy)
            .field("HideLayer", &SetValues::HideLayer)
            .field("shootCount", &SetValues::shootCount)
            .field("hideShootCount", &SetValues::hideShootCount)
            .field("GernadeThrowChance", &SetValues::GernadeThrowChance)
            .field("shotDelay", &SetValues::shotDelay)
            .field("shootAccuracy", &SetValues::shootAccuracy)
            .field("shotRange", &SetValues::shotRange);
    });
    // The source is a plain field, while the three sounds go through asset() with the kind "clip",
    // which marks their values as names of audio clips rather than free text. LocationDamage
    // describes its headShot the same way.
    registry.record<MyAudio>("MyAudio", [](TypeBuilder<MyAudio>& type) {
        type.field("myAudioSource", &MyAudio::myAudioSource)
            .asset("ShootSound", &MyAudio::ShootSound, "clip")
            .asset("HitSound", &MyAudio::HitSound, "clip")
            .asset("DeathSound", &MyAudio::DeathSound, "clip");
    });
    // This record gathers the other three and adds the soldier's own settings, so one EnemyData
    // value holds the whole configuration.
    registry.record<EnemyData>("EnemyData", [](TypeBuilder<EnemyData>& type) {
        // Each enumField pairs the text used in data with its enumerator: "RandomGuard" gives
        // GuardType::RandomGuard, whatever number the enumerator has. Enumerators can therefore be
        // reordered without touching the data, but a new one needs its own pair here before data
        // can name it. "Idel" and "OnGethHitOrInRange" must keep their spelling.
        type.enumField("m_GuardType", &EnemyData::m_GuardType,
                       {{"Idel", GuardType::Idel},
                        {"RandomGuard", GuardType::RandomGuard},
                        {"FixedPointsGuards", GuardType::FixedPointsGuards}})
            .enumField("m_HuntPlayer", &EnemyData::m_HuntPlayer,
                       {{"OnGethHitOrInRange", HuntPlayer::OnGethHitOrInRange},
                        {"OnFirstFire", HuntPlayer::OnFirstFire},
                        {"OnAwake", HuntPlayer::OnAwake}})
            .enumField("m_AttackType", &EnemyData::m_AttackType,
                       {{"AttackFromSinglePlace", AttackType::AttackFromSinglePlace},
                        {"AttackFromDifferentPlaces", AttackType::AttackFromDifferentPlaces}})
            .field("m_Booleans", &EnemyData::m_Booleans)
            .field("m_SetValues", &EnemyData::m_SetValues)
            .field("m_MyAudio", &EnemyData::m_MyAudio)
            .field("ragdol", &EnemyData::ragdol)
            .field("Health", &EnemyData::Health)
            .field("NavMeshPositionsObject", &EnemyData::NavMeshPositionsObject)
            .field("Gun", &EnemyData::Gun)
            .field("GunPosition", &EnemyData::GunPosition)
            .field("Gernade", &EnemyData::Gernade)
            .field("MuzzelFash", &EnemyData::MuzzelFash)
            .field("shotPos", &EnemyData::shotPos)
            .field("InHandGernade", &EnemyData::InHandGernade);
    });
}

} // namespace

// Types that fields refer to are registered ahead of the components that use them. A component
// with a field of another subsystem's type needs that subsystem's call above it.
void registerEnemyTypes(TypeRegistry& registry) {
    // HideableSitAI::EnemyAnimator is a handle to an Animator, one of the animation types.
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerPhysicsTypes(registry);
    registerNavTypes(registry);
    // LocationDamage::AIComponent is a handle to a KitNpc, so the kit comes before the components
    // as well.
    registerKitTypes(registry);
    registerSoldierRecords(registry);
    // Unlike the records, components get only a name here. Their fields are listed in each class's
    // own static describe(), so a new soldier setting goes there or into one of the records above.
    registry.component<EnemyBehaviourAI>("EnemyBehaviourAI");
    registry.component<EnemyManager>("EnemyManager");
    // The schema of the grenade covers its settings only; effectedObjects and the exploded flag
    // are run-time state and are left out.
    registry.component<GernadeScript>("GernadeScript");
    // IsOccupied is a described field, so level data can mark a piece of cover as taken from the
    // start.
    registry.component<HideLocationScript>("HideLocationScript");
    registry.component<HideableSitAI>("HideableSitAI");
    registerUiTypes(registry); // the labels of the parts below
    registry.component<AIAlert>("AIAlert");
    // headShotState is in the schema, but onEnable() clears it, so a value from scene data does
    // not outlast enabling. The part's own body and object handles are not described, because
    // onEnable() fills them.
    registry.component<LocationDamage>("LocationDamage");
    registry.component<DistanceMeasure>("DistanceMeasure");
}

} // namespace df
