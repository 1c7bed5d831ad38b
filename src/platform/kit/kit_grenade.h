// A thrown grenade: a small physics ball that goes off on the first thing it touches (or when its fuse
// runs out) and hurts everything within its blast radius, less the farther away.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace df {

class KitGrenade : public Behaviour {
    DF_TYPE(KitGrenade)

public:
    static void describe(TypeBuilder<KitGrenade>& type);

    float damage = 200.0f;        // hit points at the centre of the blast
    float radius = 7.0f;          // metres: damage falls linearly to none here
    float fuseTime = 3.0f;        // seconds after it is thrown at which it goes off anyway
    bool explodeOnContact = true; // goes off on the first thing it touches but its thrower
    float pushForce = 8.0f;       // N·s at the centre, given to bodies and body parts in the blast
    bool fromPlayer = true;       // the player threw it: body parts count it as the player's damage
    bool damagesPlayer = true;    // the player in the blast is hurt too
    std::vector<int> hitLayers;   // layers the blast reaches; empty: every layer
    std::string explosionSound = "grenade_explosion";
    float noiseRadius = 60.0f;  // metres within which kit NPCs hear it go off
    Handle<GameObject> thrower; // whose hierarchy it neither goes off on nor counts as attacker's
    Event onExploded;

    // A grenade object (ball, body, collider, primitive look) at `position` flying at `velocity` (m/s).
    static KitGrenade& spawn(World& world, glm::vec3 position, glm::vec3 velocity, GameObject& thrower);

    // What a target at `distance` metres from the centre takes.
    float damageAt(float distance) const;
    // Goes off now, once: damages and pushes what is in the radius, then the grenade is gone.
    void explode();
    bool exploded() const { return m_exploded; }
    // Targets the blast reached (objects it routed a hit to, and players it hurt).
    int targetsHit() const { return m_targets; }

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

private:
    bool isThrowers(const GameObject& object) const;
    void effects(glm::vec3 centre);

    double m_thrownAt = 0.0; // game time
    bool m_exploded = false;
    int m_targets = 0;
};

} // namespace df
