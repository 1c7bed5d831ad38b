// HeliGauges: the readings, refreshed after every frame's updates.
#include "controls/heli_gauges.h"

#include "controls/helicopter_controller.h"
#include "mission/gameplay_hud.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "skydive/dive_altimeter.h"
#include "skydive/sky_diver.h"

#include <algorithm>
#include <cmath>

namespace df {

// Turns the craft's engine force and its body's motion and position into label texts, a bar fill
// and a pointer angle. lateUpdate reads everything afresh and keeps no state; each label or image
// is optional and skipped when its handle is empty. Without a craft or body nothing is refreshed.
std::string HeliGauges::engineLabel(float engineForce) {
    const float share = std::clamp(engineForce / HelicopterController::kMaxEngineForce, 0.0f, 1.0f);
    return "ENGINE " + std::to_string(std::lround(share * 100.0f)) + "%";
}

float HeliGauges::pointerTurn(glm::vec3 offset, float yawDegrees) {
    const glm::vec2 way = GameplayHud::miniMapPoint(offset, yawDegrees, 1.0f);
    // A zero vector has no direction, so the picture stays unturned.
    if (way == glm::vec2(0.0f)) return 0.0f;
    // With x passed first the angle runs clockwise from up: (1, 0) gives 90, (-1, 0) gives -90.
    return glm::degrees(std::atan2(way.x, way.y));
}

void HeliGauges::lateUpdate() {
    const HelicopterController* c = craft.get();
    const Rigidbody* body = c ? c->HelicopterModel.get() : nullptr;
    if (!body) return;
    const float force = c->EngineForce();
    if (Image* bar = engineBar.get())
        bar->setFillAmount(std::clamp(force / HelicopterController::kMaxEngineForce, 0.0f, 1.0f));
    if (Text* label = engineText.get()) label->setText(engineLabel(force));

    const glm::vec3 at = body->transform().position();
    if (Text* label = height.get()) {
        // World height stands in when the ray meets nothing within kMaxGroundRay.
        float above = at.y;
        if (auto hit =
                PhysicsWorld::of(world()).raycast(at, {0.0f, -1.0f, 0.0f}, kMaxGroundRay, SkyDiver::kGroundLayers))
            above = hit->distance;
        label->setText(DiveAltimeter::heightLabel(above));
    }
    // Climb and sink count too, as the whole velocity is measured; 3.6 turns m/s into km/h, so 10
    // m/s reads 36.
    if (Text* label = speed.get())
        label->setText(std::to_string(std::lround(glm::length(body->velocity()) * 3.6f)) + " km/h");

    const GameObject* goal = destination.get();
    // Checked this late so that the readings above work without a destination.
    if (!goal) return;
    const glm::vec3 offset = goal->transform().position() - at;
    // Height is left out: an offset of (300, -50, 400) reads as 500 metres.
    if (Text* label = distance.get())
        label->setText("LZ " + DiveAltimeter::heightLabel(glm::length(glm::vec2(offset.x, offset.z))));
    if (Image* mark = pointer.get()) mark->rotation = pointerTurn(offset, body->transform().eulerAngles().y);
}

} // namespace df
