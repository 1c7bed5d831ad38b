// GernadeScript: the enemy grenade's explosion on its first contact.
#include "enemy/gernade_script.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace df {

void GernadeScript::describe(TypeBuilder<GernadeScript>& type) {
    type.field("ExplosionForce", &GernadeScript::ExplosionForce)
        .field("PlayerDamage", &GernadeScript::PlayerDamage)
        .field("BlastPrefab", &GernadeScript::BlastPrefab)
        .field("ExplosionRange", &GernadeScript::ExplosionRange)
        .field("playerTag", &GernadeScript::playerTag);
}

void GernadeScript::onCollisionEnter(const Collision&) { Explode(); }

void GernadeScript::Explode() {
    // Several contacts may arrive from the same physics step; only the first one counts.
    if (m_exploded) return;
    m_exploded = true;

    if (auto* sound = gameObject().getComponent<AudioSource>()) sound->play();

    const glm::vec3 centre = transform().position();
    if (!BlastPrefab.empty()) {
        if (GameObject* blast = instantiate(world(), BlastPrefab.name, nullptr, centre, kIdentityRotation))
            world().destroy(*blast, kBlastSeconds);
    }

    effectedObjects.clear();
    for (Collider* caught : PhysicsWorld::of(world()).overlapSphere(centre, ExplosionRange, kAllLayers))
        effectedObjects.emplace_back(caught);

    // Handles: the player's death, or a push, may take out what comes later in the list.
    bool playerDamaged = false;
    for (const Handle<Collider>& handle : effectedObjects) {
        Collider* caught = handle.get();
        if (!caught) continue;
        GameObject& object = caught->gameObject();
        if (object.compareTag(playerTag)) {
            log::info("DamagePlayer");
            // A player with several colliders in range is hurt once.
            if (!playerDamaged) {
                if (FpsPlayer* player = object.getComponentInParent<FpsPlayer>()) {
                    playerDamaged = true;
                    player->applyDamage(PlayerDamage, &transform(), false);
                }
            }
        }
        if (auto* body = object.getComponent<Rigidbody>())
            body->addExplosionForce(ExplosionForce, centre, ExplosionRange);
    }

    world().destroy(gameObject());
}

} // namespace df
