// The kit's camera controller: rest pose plus bob and sway, field-of-view zoom, bullet tracers.
#include "platform/kit/fps_camera.h"

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/camera.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kBobEaseSeconds = 0.25f; // the bob fades in and out over this much game time
constexpr float kOthersTracerSpeedFactor = 0.5f;

} // namespace

FpsCamera* FpsCamera::main(World& world) {
    Camera* camera = Camera::main(world);
    return camera ? camera->gameObject().getComponent<FpsCamera>() : nullptr;
}

void FpsCamera::awake() {
    const Transform& t = transform();
    m_restPosition = t.localPosition();
    const glm::vec3 euler = t.localEulerAngles();
    m_restPitch = deltaAngle(0.0f, euler.x);
    m_restRoll = deltaAngle(0.0f, euler.z);
    if (const Camera* c = camera()) m_restFov = c->fieldOfView;
    m_zoomFrom = m_zoomTarget = m_restFov;
}

Camera* FpsCamera::camera() const { return gameObject().getComponent<Camera>(); }

void FpsCamera::setRestPose(const glm::vec3& localPosition, float pitch, float roll) {
    m_restPosition = localPosition;
    m_restPitch = pitch;
    m_restRoll = roll;
}

void FpsCamera::setMotion(const glm::vec3& localVelocity, float fullBobSpeed, bool grounded) {
    m_localVelocity = localVelocity;
    m_fullBobSpeed = std::max(fullBobSpeed, 0.01f);
    m_grounded = grounded;
}

void FpsCamera::resetMotion() {
    m_localVelocity = glm::vec3(0.0f);
    m_bobPhase = 0.0f;
    m_bobWeight = 0.0f;
    m_bobOffset = glm::vec3(0.0f);
    m_swayRoll = 0.0f;
    m_swayVelocity = 0.0f;
}

void FpsCamera::setZoom(float fieldOfView, float seconds) {
    const Camera* c = camera();
    m_zoomFrom = c ? c->fieldOfView : m_zoomTarget;
    m_zoomTarget = fieldOfView > 0.0f ? fieldOfView : m_restFov;
    m_zoomSeconds = std::max(seconds, 0.0f);
    m_zoomElapsed = 0.0f;
    m_zooming = m_zoomSeconds > 0.0f;
    if (!m_zooming) {
        if (Camera* cam = camera()) cam->fieldOfView = m_zoomTarget;
    }
}

void FpsCamera::bulletTracer(glm::vec3 direction, glm::vec3 start, float distance, float underwaterDistance,
                             bool fromPlayer) {
    const float length = glm::length(direction);
    if (!(length > kEpsilon)) return;
    direction /= length;
    const float reach = distance < 0.0f ? defaultTracerDistance : distance;
    const float hidden = std::max(underwaterDistance, 0.0f);
    if (reach <= hidden) return; // nothing of it runs above the water
    TracerSystem* tracers = world().system<TracerSystem>();
    if (!tracers) tracers = &world().addSystem<TracerSystem>(world());
    const float speed = fromPlayer ? tracerSpeed : tracerSpeed * kOthersTracerSpeedFactor;
    const float flight = reach - hidden;
    // It lives until its head has reached the end of the shot and its tail has caught up.
    const float lifetime = (flight + tracerLength) / std::max(speed, 1.0f);
    tracers->spawn(start + direction * hidden, direction, speed, std::min(tracerLength, flight), lifetime, flight);
}

void FpsCamera::lateUpdate() {
    const Time& time = world().time();
    const float dt = time.deltaTime();
    const float realDt = time.unscaledDeltaTime();

    // Head bob: a figure of eight, one cycle per stride walked, eased in and out with the speed.
    const float speed = glm::length(glm::vec2(m_localVelocity.x, m_localVelocity.z));
    const float wantBob = bob && m_grounded ? std::min(speed / m_fullBobSpeed, 1.0f) : 0.0f;
    m_bobWeight = moveTowards(m_bobWeight, wantBob, dt / kBobEaseSeconds);
    if (bob && m_grounded) m_bobPhase = std::fmod(m_bobPhase + speed * dt / std::max(bobStride, 0.1f) * kTwoPi, kTwoPi);
    m_bobOffset =
        m_bobWeight * bobAmplitude * glm::vec3(0.5f * std::sin(m_bobPhase), std::sin(2.0f * m_bobPhase), 0.0f);

    // Sway: the view rolls against a strafe, like a body leaning into it.
    const float strafe = std::clamp(m_localVelocity.x / m_fullBobSpeed, -1.0f, 1.0f);
    const float wantRoll = sway ? -strafe * swayRoll : 0.0f;
    m_swayRoll = smoothDamp(m_swayRoll, wantRoll, m_swayVelocity, std::max(swaySmoothing, 0.001f), dt);

    Transform& t = transform();
    t.setLocalPosition(m_restPosition + m_bobOffset);
    t.setLocalRotation(fromEuler(glm::vec3(m_restPitch, 0.0f, m_restRoll + m_swayRoll)));

    // Only while a zoom runs: a field of view set from elsewhere is left as it is.
    if (Camera* c = camera(); c && m_zooming) {
        m_zoomElapsed += realDt;
        const float f = m_zoomSeconds > 0.0f ? clamp01(m_zoomElapsed / m_zoomSeconds) : 1.0f;
        c->fieldOfView = lerp(m_zoomFrom, m_zoomTarget, f);
        m_zooming = f < 1.0f;
    }
}

} // namespace df
