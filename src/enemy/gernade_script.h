// GernadeScript: the grenade an enemy soldier throws. It goes off on its first physics contact with
// anything: blast effect, a push for every rigid body within range, the player's damage, then it is gone.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>
#include <vector>

namespace df {

class Collider;

class GernadeScript : public Behaviour {
    DF_TYPE(GernadeScript)

public:
    static void describe(TypeBuilder<GernadeScript>& type);

    // The blast effect stays this long (seconds of game time).
    static constexpr float kBlastSeconds = 3.0f;

    float ExplosionForce = 0.0f; // strength of the push given to rigid bodies in range
    float PlayerDamage = 0.0f;   // hit points the player in range loses, once per explosion
    TemplateRef BlastPrefab;     // the explosion effect
    float ExplosionRange = 0.0f; // metres
    std::string playerTag;       // the tag of the player's colliders
    std::vector<Handle<Collider>> effectedObjects; // what the explosion caught; filled when it goes off

    // Goes off now, once: the blast, the pushes, the player's damage; the grenade object is destroyed at
    // the end of the frame.
    void Explode();
    bool exploded() const { return m_exploded; }

    void onCollisionEnter(const Collision& collision) override;

private:
    bool m_exploded = false;
};

} // namespace df
