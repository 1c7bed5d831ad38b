// The view model's motions, each a few lines of state: summed into one offset and one turn of its root.
#include "platform/kit/view_model_motion.h"

#include "platform/engine/math.h"
#include "platform/engine/random.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

constexpr float kPi = 3.14159265359f;
constexpr float kTwoPi = 6.28318530718f;
// Breathing: a slow drift up and down and a slower one sideways (metres, radians per second).
constexpr float kBreathUp = 0.0018f;
constexpr float kBreathSide = 0.0012f;
constexpr float kBreathRate = 1.6f;
// Running: from this multiple of the walking speed the gun tips in across the body, fully 0.4 above it.
constexpr float kRunFrom = 1.15f;
constexpr float kRunBlend = 4.0f; // per second
// The landing dip: a spring, pressed down by the speed of the fall.
constexpr float kDipPerFallSpeed = 0.06f; // m/s of dip per m/s of fall
constexpr float kMaxFallSpeed = 15.0f;    // m/s: falls faster than this dip no deeper
constexpr float kDipStiffness = 120.0f;   // per second squared
constexpr float kDipDamping = 0.6f;       // of critical: one small bounce
// Look lag: degrees trailed per degree-per-second of turn, and how fast it follows.
constexpr float kLagPerTurnRate = 0.012f;
constexpr float kLagSmoothing = 0.07f; // seconds
constexpr float kLagShift = 0.0012f;   // metres sideways per degree of lag
// A knife's slash: where the swing takes the blade at its height (metres, degrees).
constexpr glm::vec3 kSwingReach{-0.16f, 0.04f, 0.07f};
constexpr glm::vec3 kSwingTurn{-15.0f, -45.0f, 30.0f};
// A switch lowers the gun this far and tips its muzzle down.
constexpr glm::vec3 kLoweredOffset{0.02f, -0.28f, -0.06f};
constexpr float kLoweredPitch = 40.0f;
// Aiming steadies everything but the kick to this share.
constexpr float kAimedMotion = 0.15f;

float ease(float t) {
    t = clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

void ViewModelMotion::reset(const glm::quat& view) {
    *this = ViewModelMotion{};
    m_lastView = view;
    m_haveView = true;
}

void ViewModelMotion::kick(const ViewModelTuning& tuning, float recoilDegrees, Random& random) {
    m_kick = 1.0f;
    m_kickBack = tuning.kickBack;
    m_kickUp = tuning.kickUp + std::max(recoilDegrees, 0.0f);
    m_kickSide = random.range(-0.3f, 0.3f) * m_kickUp;
    m_recovery = std::max(tuning.recovery, 0.5f);
    m_swing = tuning.swings;
}

void ViewModelMotion::update(const ViewModelInput& in) {
    const float dt = std::max(in.dt, 0.0f);
    m_time = std::fmod(m_time + dt, 1000.0f * kTwoPi);

    // Bob: one cycle per stride walked, its size growing with the speed; nothing in the air or standing.
    const float speed = glm::length(glm::vec2(in.localVelocity.x, in.localVelocity.z));
    const float walk = std::max(in.walkSpeed, 0.1f);
    const float wantBob = in.grounded ? std::min(speed / walk, 2.0f) : 0.0f;
    m_bobWeight = moveTowards(m_bobWeight, wantBob, dt / kBobEase);
    if (in.grounded) m_bobPhase = std::fmod(m_bobPhase + speed * dt / kBobStride * kTwoPi, kTwoPi);
    m_bob = m_bobWeight * glm::vec3(kBobSide * std::sin(m_bobPhase),
                                    kBobDrop * 0.5f * (std::cos(2.0f * m_bobPhase) - 1.0f), 0.0f);
    const float wantRun = in.grounded && !in.aiming ? clamp01((speed / walk - kRunFrom) / 0.4f) : 0.0f;
    m_run = moveTowards(m_run, wantRun, kRunBlend * dt);

    // Landing: the fall's speed pushes the gun down, a spring brings it back.
    if (!in.grounded) m_fallSpeed = std::max(m_fallSpeed, -in.localVelocity.y);
    if (in.grounded && !m_wasGrounded) {
        m_dipVelocity -= std::clamp(m_fallSpeed, 0.0f, kMaxFallSpeed) * kDipPerFallSpeed;
        m_fallSpeed = 0.0f;
    }
    m_wasGrounded = in.grounded;
    const float step = std::min(dt, 0.05f);
    const float damping = 2.0f * kDipDamping * std::sqrt(kDipStiffness);
    m_dipVelocity += (-kDipStiffness * m_dip - damping * m_dipVelocity) * step;
    m_dip += m_dipVelocity * step;
    if (std::abs(m_dip) < 1e-5f && std::abs(m_dipVelocity) < 1e-4f) m_dip = m_dipVelocity = 0.0f;

    // Look lag: the turn since the last frame, as yaw and pitch rates, trailed against.
    glm::vec2 wantLag(0.0f);
    if (m_haveView && dt > 0.0f) {
        const glm::vec3 f = rotate(glm::inverse(m_lastView) * in.view, kForward);
        const float yaw = glm::degrees(std::atan2(f.x, f.z));
        const float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
        wantLag = glm::clamp(-glm::vec2(yaw, pitch) / dt * kLagPerTurnRate, glm::vec2(-kMaxLagDegrees),
                             glm::vec2(kMaxLagDegrees));
    }
    m_lastView = in.view;
    m_haveView = true;
    m_lag.x = smoothDamp(m_lag.x, wantLag.x, m_lagVelocity.x, kLagSmoothing, dt);
    m_lag.y = smoothDamp(m_lag.y, wantLag.y, m_lagVelocity.y, kLagSmoothing, dt);

    m_kick = moveTowards(m_kick, 0.0f, m_recovery * dt);
    m_aim = moveTowards(m_aim, in.aiming ? 1.0f : 0.0f, dt / std::max(in.aimSeconds, 0.01f));
    m_lowered = clamp01(in.lowered);
    m_restPitch = in.restPitch;
}

glm::vec3 ViewModelMotion::position(const ViewModelTuning& tuning) const {
    const float aimed = ease(m_aim);
    const float loose = lerp(1.0f, kAimedMotion, aimed);
    glm::vec3 p = glm::mix(tuning.restPosition, tuning.aimPosition, aimed);
    p += loose * glm::vec3(kBreathSide * std::sin(0.5f * kBreathRate * m_time), kBreathUp * std::sin(kBreathRate * m_time),
                           0.0f);
    p += loose * m_bob;
    p += ease(m_run) * glm::vec3(-0.03f, -0.02f, -0.01f);
    p.y += m_dip;
    p.x += loose * m_lag.x * kLagShift;
    p.y -= loose * m_lag.y * kLagShift;
    if (m_swing) {
        p += std::sin(kPi * (1.0f - m_kick)) * (m_kick > 0.0f ? 1.0f : 0.0f) * kSwingReach;
    } else {
        p.z -= ease(m_kick) * m_kickBack;
    }
    p += ease(m_lowered) * kLoweredOffset;
    return p;
}

glm::quat ViewModelMotion::rotation() const {
    const float aimed = ease(m_aim);
    const float loose = lerp(1.0f, kAimedMotion, aimed);
    glm::vec3 euler(0.0f);
    euler.x += lerp(m_restPitch, 0.0f, aimed);
    euler.x += loose * 0.3f * std::sin(kBreathRate * m_time + 0.5f);
    euler.z += loose * 60.0f * m_bob.x; // a roll with the side bob: 0.6 degrees at walking pace
    euler += ease(m_run) * glm::vec3(8.0f, -18.0f, 12.0f);
    euler.y += loose * m_lag.x;
    euler.x += loose * m_lag.y;
    if (m_swing) {
        euler += std::sin(kPi * (1.0f - m_kick)) * (m_kick > 0.0f ? 1.0f : 0.0f) * kSwingTurn;
    } else {
        const float k = ease(m_kick);
        euler.x -= k * m_kickUp;
        euler.y += k * m_kickSide;
    }
    const float low = ease(m_lowered);
    euler.x += low * kLoweredPitch;
    euler.z -= low * 15.0f;
    return fromEuler(euler);
}

} // namespace df
