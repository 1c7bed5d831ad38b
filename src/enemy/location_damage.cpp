// LocationDamage: forwarding a hit to the kit NPC, the head shot, and the contacts with dead bodies.
#include "enemy/location_damage.h"

#include "mission/level_model.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"

namespace df {
namespace {

constexpr double kHeadShotTextDelaySeconds = 0.01; // game time before the label shows
// The head-shot sound: flat, at 0.6 of full volume, heard up to 500 m.
constexpr float kHeadShotVolume = 0.6f;
constexpr float kHeadShotBlend = 0.0f;
constexpr float kHeadShotPitch = 1.0f;
constexpr float kHeadShotMinDistance = 1.0f;
constexpr float kHeadShotMaxDistance = 500.0f;

// Hosts one head-shot label's timer. A killing shot may turn the NPC into a ragdoll, which deactivates and
// removes the NPC with its parts at once and would end a routine of the part before the label ever showed.
class HeadShotTextRunner final : public Behaviour {};

} // namespace

void LocationDamage::describe(TypeBuilder<LocationDamage>& type) {
    type.field("AIComponent", &LocationDamage::AIComponent)
        .field("damageMultiplier", &LocationDamage::damageMultiplier)
        .field("damageForce", &LocationDamage::damageForce)
        .asset("headShot", &LocationDamage::headShot, "clip")
        .field("headShotText", &LocationDamage::headShotText)
        .field("headShotState", &LocationDamage::headShotState)
        .field("sloMoKillChance", &LocationDamage::sloMoKillChance)
        .field("sloMoTime", &LocationDamage::sloMoTime);
}

void LocationDamage::onEnable() {
    myTransform = gameObject();
    thisRigidBody = gameObject().getComponent<Rigidbody>();
    headShotState = false;
}

void LocationDamage::ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, Transform* attacker,
                                 bool isPlayer, bool isExplosion) {
    const Rigidbody* body = thisRigidBody.get();
    const glm::vec3 point = body ? body->worldCenterOfMass() : transform().position();
    applyHit(damage, attackDir, attackerPos, attacker, isPlayer, isExplosion, point);
}

void LocationDamage::kitBodyPartHit(const KitHit& hit, Rigidbody* /*partBody*/) {
    // The push goes to this part's own body (thisRigidBody), at the point struck.
    applyHit(hit.damage, hit.direction, hit.attackerPosition, hit.attacker, hit.fromPlayer, hit.explosion, hit.point);
}

void LocationDamage::applyHit(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, Transform* attacker,
                              bool isPlayer, bool isExplosion, glm::vec3 point) {
    KitNpc* npc = AIComponent.get();
    if (!npc) {
        log::error("LocationDamage on " + gameObject().name() +
                   ": the body part has no reference to its NPC component; set AIComponent in the scene");
        return;
    }
    KitHit hit;
    hit.damage = isPlayer ? damageMultiplier * damage : damage;
    hit.point = point;
    hit.direction = attackDir;
    hit.attackerPosition = attackerPos;
    hit.attacker = attacker;
    hit.fromPlayer = isPlayer;
    hit.explosion = isExplosion;
    hit.pushForce = damageForce;
    npc->applyDamage(hit, thisRigidBody.get());
    if (!isPlayer) return;

    // The NPC may be gone from the scene by now (a ragdoll took its place); this part lasts to the frame's end.
    const GameObject* self = myTransform.get();
    const glm::vec3 here = self ? self->transform().position() : transform().position();
    if (!headShot.empty() && !headShotState && npc->hitPoints <= 0.0f &&
        glm::distance(here, attackerPos) < kHeadShotRange && !isExplosion) {
        headShotKill(*npc);
    }
}

void LocationDamage::headShotKill(KitNpc& npc) {
    OneShotSound::play(world(), headShot, transform().position(), kHeadShotVolume, kHeadShotBlend, kHeadShotPitch,
                       kHeadShotMinDistance, kHeadShotMaxDistance);
    GameObject& runnerObject = world().createObject("HeadShotText");
    auto& runner = runnerObject.addComponent<HeadShotTextRunner>();
    runner.startRoutine(Headshottext(runner, headShotText));
    if (sloMoKillChance >= world().random().value()) {
        if (FpsPlayer* player = npc.player()) player->startSlowMotion(sloMoTime);
    }
    headShotState = true;
}

Routine LocationDamage::Headshottext(Behaviour& runner, Handle<Text> label) {
    co_await waitSeconds(kHeadShotTextDelaySeconds);
    if (Text* shown = label.get()) shown->gameObject().setActive(true);
    if (LevelModel* level = LevelModel::instance()) level->Update_Headshots();
    co_await waitSeconds(kHeadShotTextSeconds);
    if (Text* shown = label.get()) shown->gameObject().setActive(false);
    runner.world().destroy(runner.gameObject());
}

void LocationDamage::onCollisionEnter(const Collision& collision) {
    const KitNpc* own = AIComponent.get();
    if (!own || !own->enabled()) return;
    const auto* other = collision.gameObject().getComponent<LocationDamage>();
    const KitNpc* otherNpc = other ? other->AIComponent.get() : nullptr;
    // The kit reads a disabled NPC component as a dead NPC.
    if (!otherNpc || otherNpc->enabled()) return;
    if (Collider* mine = gameObject().getComponent<Collider>())
        PhysicsWorld::of(world()).ignoreCollision(*mine, *collision.collider);
}

} // namespace df
