// The sandbox's camera rig.
#include "app/sandbox_orbit_camera.h"

#include "platform/engine/math.h"

#include <cmath>

namespace df::app {

// Keeps a bearing in degrees, set in start and advanced in lateUpdate, from which place derives
// the whole pose.
void SandboxOrbitCamera::describe(TypeBuilder<SandboxOrbitCamera>& type) {
    type.field("focus", &SandboxOrbitCamera::focus)
        .field("distance", &SandboxOrbitCamera::distance)
        .field("height", &SandboxOrbitCamera::height)
        .field("startAngle", &SandboxOrbitCamera::startAngle)
        .field("degreesPerSecond", &SandboxOrbitCamera::degreesPerSecond);
}

void SandboxOrbitCamera::start() {
    m_bearing = startAngle;
    place();
}

void SandboxOrbitCamera::lateUpdate() {
    // The remainder keeps the bearing within one turn, so it stays precise over long runs: 359
    // plus 3 becomes 2.
    m_bearing = std::fmod(m_bearing + degreesPerSecond * world().time().deltaTime(), 360.0f);
    place();
}

void SandboxOrbitCamera::place() {
    const float radians = glm::radians(m_bearing);
    // At the default bearing of 180 the offset is about (0, 8, -20).
    const glm::vec3 offset{std::sin(radians) * distance, height, std::cos(radians) * distance};
    const glm::vec3 eye = focus + offset;
    transform().setPositionAndRotation(eye, lookRotation(focus - eye));
}

} // namespace df::app
