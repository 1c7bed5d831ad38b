// The altimeter's readings: a ray straight down from the diver for the height, the body's fall for the speed.
#include "skydive/dive_altimeter.h"

#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "skydive/sky_diver.h"

#include <algorithm>
#include <cmath>

namespace df {

std::string DiveAltimeter::heightLabel(float metres) {
    const std::string digits = std::to_string(std::lround(std::max(0.0f, metres)));
    std::string label;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) label += ',';
        label += digits[i];
    }
    return label + " m";
}

void DiveAltimeter::lateUpdate() {
    Rigidbody* body = diver.get();
    // Showing from the moment the aeroplane lets go until the diver is down.
    const bool falling = body && !body->isKinematic && body->gameObject().activeInHierarchy();
    const glm::vec3 at = body ? body->transform().position() : glm::vec3(0.0f);
    float above = at.y;
    if (falling) {
        if (auto hit =
                PhysicsWorld::of(world()).raycast(at, {0.0f, -1.0f, 0.0f}, kMaxGroundRay, SkyDiver::kGroundLayers))
            above = hit->distance;
    }
    const bool down = falling && above < 1.5f && std::abs(body->velocity().y) < 1.0f;
    if (GameObject* p = panel.get()) {
        if (p->activeSelf() != (falling && !down)) p->setActive(falling && !down);
    }
    if (!falling) return;
    if (Text* label = height.get()) label->setText(heightLabel(above));
    if (Text* label = speed.get())
        label->setText(std::to_string(std::lround(std::max(0.0f, -body->velocity().y))) + " m/s");
}

} // namespace df
