// BreakableObject: a mission objective that breaks under fire. It takes the damage of every hit the kit
// hands it (the player's rounds and bolts, blasts, kit NPC fire), and the hit that uses up its hit points
// breaks it: the break effect and sound, the object hidden, what the kit left in it let go, the fallen part
// (Target) shown, and the mission completed a second later. The object is destroyed once its break
// particles have died out.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_hits.h"

namespace df {

class ParticleSystem;
class Transform;

// On the breakable object with its MeshRenderer and BoxCollider (and optionally a ParticleSystem and an
// AudioSource).
class BreakableObject : public Behaviour, public KitBreakable {
    DF_TYPE(BreakableObject)

public:
    static void describe(TypeBuilder<BreakableObject>& type);

    static constexpr float kTargetPush = 5.0f;           // newtons along the object's forward direction
    static constexpr float kCompleteDelaySeconds = 1.0f; // game time from the break to the complete dialog
    static constexpr double kDetectSeconds = 0.1;        // how often the broken object looks at what it holds
    static constexpr float kLowestPitch = 0.95f;         // of the time scale, for the break sound

    float hitPoints = 150.0f;
    Handle<ParticleSystem> breakParticles; // the own object's when the scene sets none; may be missing
    bool broken = false;
    Transform* myTransform = nullptr; // the own transform, cached at scene start
    Handle<GameObject> Target;        // shown when it breaks; carries a rigid body

    // Takes `damage` off the hit points; the first call that takes them to 0 or below breaks the object.
    void ApplyDamage(float damage);
    // The kit's hits land here.
    void kitBreakableHit(float damage) override { ApplyDamage(damage); }

    // Every 0.1 s of game time once broken: bullet marks back to the kit's pool, bolts let go, and the
    // object destroyed once its break particles are gone.
    Routine DetectBroken();

    void start() override;

private:
    // The object's own transform: myTransform once cached, else its transform now.
    Transform& body();
};

} // namespace df
