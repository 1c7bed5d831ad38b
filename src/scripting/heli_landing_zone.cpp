// HeliLandingZone: counts the craft in and out of the volume and watches it settle.
#include "scripting/heli_landing_zone.h"

#include "controls/heli_crash.h"
#include "controls/helicopter_controller.h"
#include "mission/gameplay_script_handler.h"
#include "mission/time_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <glm/glm.hpp>

namespace df {

// Counts the craft's colliders in the volume through enter and exit events, and tests on each
// physics step whether the craft rests there. Colliders are matched by their rigid body, so a
// craft built of several counts once for each. An unbroken rest leads to land(), which m_landed
// limits to one run.
bool HeliLandingZone::isCraft(Collider& collider) const {
    const HelicopterController* craft = helicopter.get();
    const Rigidbody* body = craft ? craft->HelicopterModel.get() : nullptr;
    return body && collider.attachedRigidbody() == body;
}

void HeliLandingZone::onTriggerEnter(Collider& other) {
    if (isCraft(other)) ++m_inside;
}

void HeliLandingZone::onTriggerExit(Collider& other) {
    if (isCraft(other) && m_inside > 0) --m_inside;
}

void HeliLandingZone::fixedUpdate() {
    if (m_landed) return;
    const HelicopterController* craft = helicopter.get();
    const Rigidbody* body = craft ? craft->HelicopterModel.get() : nullptr;
    const HeliCrash* crash = craft ? craft->gameObject().getComponent<HeliCrash>() : nullptr;
    // The `body` test comes first because it also guards the uses of `craft` after it. The dot
    // product is the cosine of the tilt: 20° gives about 0.94 and passes, 40° gives about 0.77 and
    // fails.
    const bool resting = body && m_inside > 0 && !craft->isBlast && !(crash && crash->crashed()) &&
                         glm::dot(body->transform().up(), kUp) >= kUprightUp &&
                         glm::length(body->velocity()) < restSpeed;
    // A single failed step drops the timer to 0, so rest can't add up across bounces.
    m_restingFor = resting ? m_restingFor + world().time().fixedDeltaTime() : 0.0f;
    if (m_restingFor >= settleSeconds) land();
}

void HeliLandingZone::land() {
    // Set first, so an onLanded listener already sees the zone as landed.
    m_landed = true;
    log::info("Helicopter landed");
    if (TimeScript* clock = timer.get()) clock->Stop = true;
    if (HelicopterController* craft = helicopter.get()) {
        if (HeliCrash* crash = craft->gameObject().getComponent<HeliCrash>()) crash->setEnabled(false);
    }
    onLanded.invoke();
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::of(world())) mission->completeAfter(completeDelay);
}

} // namespace df
