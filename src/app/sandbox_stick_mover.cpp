// The sandbox's stick mover.
#include "app/sandbox_stick_mover.h"

#include "platform/engine/math.h"
#include "platform/input/touch_input.h"

#include <glm/gtx/norm.hpp>

namespace df::app {

// Turns two input axes into a ground direction relative to the view, then moves, clamps and turns
// the object in one step per frame. The height is left as it was.
void SandboxStickMover::describe(TypeBuilder<SandboxStickMover>& type) {
    type.field("horizontalAxis", &SandboxStickMover::horizontalAxis)
        .field("verticalAxis", &SandboxStickMover::verticalAxis)
        .field("speed", &SandboxStickMover::speed)
        .field("view", &SandboxStickMover::view)
        .field("areaMin", &SandboxStickMover::areaMin)
        .field("areaMax", &SandboxStickMover::areaMax);
}

void SandboxStickMover::update() {
    const TouchInput& input = TouchInput::of(world());
    glm::vec2 stick{input.getAxis(horizontalAxis), input.getAxis(verticalAxis)};
    // Only pushes longer than 1 are shortened, so a diagonal (1, 1) is no faster than straight
    // ahead while a half push stays half speed.
    if (glm::length2(stick) > 1.0f) stick = glm::normalize(stick);
    // A centred stick keeps the last facing, and the normalize at the end never gets a zero
    // direction.
    if (glm::length2(stick) < 1e-6f) return;

    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    if (const GameObject* v = view.get()) {
        const glm::vec3 f = v->transform().forward();
        // A view looking straight up or down has no ground heading, so +Z stays in use.
        if (glm::length2(glm::vec2(f.x, f.z)) > 1e-6f) forward = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
    }
    // Left-handed, y up: right is up × forward.
    const glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), forward);
    const glm::vec3 direction = right * stick.x + forward * stick.y;

    Transform& t = transform();
    const glm::vec3 from = t.position();
    glm::vec3 to = from + direction * (speed * world().time().deltaTime());
    to.x = glm::clamp(to.x, areaMin.x, areaMax.x);
    // The area is a 2D vector, so its y holds the Z limit.
    to.z = glm::clamp(to.z, areaMin.y, areaMax.y);
    travelled += glm::length(to - from);
    // Faces the push rather than the distance covered, so the object still turns when the area's
    // edge stops it.
    t.setPositionAndRotation(to, lookRotation(glm::normalize(direction)));
}

} // namespace df::app
