// KitNpc: the hit points and the death of a kit NPC. Its body parts hand it the hits; at no hit points it dies
// once: its mind stops, a ragdoll takes its pose (or its own parts go limp) and onDeath is raised.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_bot_target.h"

namespace df {

class FpsPlayer;
class Rigidbody;
struct KitHit;

class KitNpc : public Behaviour, public KitBotTarget {
    DF_TYPE(KitNpc)

public:
    static void describe(TypeBuilder<KitNpc>& type);

    float hitPoints = 100.0f;
    // The ragdoll that replaces the body at death; its bones take the pose of the NPC's objects of the same
    // names. Empty: the NPC's own body parts turn dynamic where they stand.
    TemplateRef ragdollTemplate;
    float ragdollLifetime = 10.0f; // seconds of game time the ragdoll stays; 0 = for good
    float aimHeight = 1.3f;        // metres above its origin (its feet) that a marksman aims at: the chest
    Event onDeath;                 // raised once, at death

    // The damage handler: hit.damage comes off the hit points (already multiplied by the body part). The
    // killing hit pushes the struck part, or its ragdoll namesake, by hit.pushForce along hit.direction.
    void applyDamage(const KitHit& hit, Rigidbody* partBody);
    // Damage from level content: as a hit from nowhere that pushes nothing.
    void takeDamage(float amount);
    // Dies at once, whatever its hit points.
    void kill();

    bool dead() const { return m_dead; }

    bool botTargetAlive() const override { return !m_dead && isActiveAndEnabled(); }
    glm::vec3 botAimPoint() const override;
    const GameObject& botTargetRoot() const override { return gameObject(); }
    // The player this NPC fights: its mind's target's controller, else the first player of the world.
    FpsPlayer* player() const;
    // The ragdoll spawned at death, while it lasts.
    GameObject* ragdoll() const { return m_ragdoll.get(); }

private:
    void die(const KitHit& hit, Rigidbody* partBody);
    GameObject* spawnRagdoll(const KitHit& hit, Rigidbody* partBody);
    void goLimp(const KitHit& hit, Rigidbody* partBody);

    Handle<GameObject> m_ragdoll;
    bool m_dead = false;
};

} // namespace df
