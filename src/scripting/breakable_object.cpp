// The breakable objective: damage, the break and what it leaves behind.
#include "scripting/breakable_object.h"

#include "mission/gameplay_script_handler.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/bullet_mark.h"
#include "platform/kit/kit_arrow.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

#include <cmath>

namespace df {

// Counts down hit points and carries out the break once. start() caches the transform and falls
// back to the object's own particle system when none is set. ApplyDamage does the visible break in
// a single call and then starts DetectBroken, which keeps polling until the particles have died
// out and the object can be destroyed. The `broken` flag links the two: it stops a second break
// and lets the routine act.
void BreakableObject::start() {
    myTransform = &transform();
    if (!breakParticles) {
        if (auto* own = gameObject().getComponent<ParticleSystem>()) breakParticles = own;
    }
}

Transform& BreakableObject::body() { return myTransform ? *myTransform : transform(); }

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // Hit points keep falling after the break, but `broken` turns later hits away here. From 150,
    // hits of 100 and 60 leave 50, then -10, and the second one breaks the object.
    if (hitPoints > 0.0f || broken) return;

    if (ParticleSystem* particles = breakParticles.get()) {
        particles->emit(static_cast<int>(std::lround(particles->emissionRate)));
    }
    if (auto* sound = gameObject().getComponent<AudioSource>()) {
        const float scale = world().time().timeScale();
        // The pitch follows the time scale, so the sound deepens in slow motion: at a scale of 0.5
        // it lies between 0.475 and 0.5.
        sound->setPitch(world().random().range(kLowestPitch * scale, scale));
        sound->play();
    }
    GameObject& self = body().gameObject();
    // Only drawing and collision go off here; the object itself lives on until DetectBroken
    // destroys it.
    if (auto* renderer = self.getComponent<MeshRenderer>()) renderer->setEnabled(false);
    if (auto* box = self.getComponent<BoxCollider>()) box->setEnabled(false);

    broken = true;
    startRoutine(DetectBroken());

    if (GameObject* target = Target.get()) {
        target->setActive(true);
        if (auto* rigidbody = target->getComponent<Rigidbody>()) {
            rigidbody->addForce(body().forward() * kTargetPush);
        } else {
            log::error("BreakableObject on " + gameObject().name() + ": its Target " + target->name() +
                       " has no Rigidbody to fall with");
        }
    } else {
        log::error("BreakableObject on " + gameObject().name() + ": no Target to show when it breaks");
    }

    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh) {
        mission->completeAfter(kCompleteDelaySeconds);
    }
}

Routine BreakableObject::DetectBroken() {
    for (;;) {
        if (broken) {
            GameObject& self = body().gameObject();
            // Repeated on every pass, so marks and arrows found after the first one are let go
            // too, and before the same pass can reach destroy().
            for (BulletMark* mark : self.getComponentsInChildren<BulletMark>(true)) mark->returnToPool();
            for (KitArrow* arrow : self.getComponentsInChildren<KitArrow>(true)) arrow->release();
            if (ParticleSystem* particles = breakParticles.get(); particles && !particles->isAlive()) {
                world().destroy(self);
                co_return;
            }
        }
        co_await waitSeconds(kDetectSeconds);
    }
}

} // namespace df
