// The firing range's knock-down target.
#include "app/sandbox_range_target.h"

#include "platform/engine/math.h"
#include "platform/kit/one_shot_sound.h"

#include <algorithm>

namespace df::app {

// Runs a four-state cycle: a harmful hit starts the fall, and update then carries the plate
// through falling, lying and rising back to standing. The hit only changes state, counts, plays
// the sound and raises the event; the tilt moves in update and reaches the transform through pose.
void SandboxRangeTarget::describe(TypeBuilder<SandboxRangeTarget>& type) {
    type.field("fallAngle", &SandboxRangeTarget::fallAngle)
        .field("fallSeconds", &SandboxRangeTarget::fallSeconds)
        .field("downSeconds", &SandboxRangeTarget::downSeconds)
        .field("riseSeconds", &SandboxRangeTarget::riseSeconds)
        .asset("hitSound", &SandboxRangeTarget::hitSound, "clip")
        .field("onKnockedDown", &SandboxRangeTarget::onKnockedDown);
}

// The tilt is applied on top of this rotation, so it must be read before the first pose call.
void SandboxRangeTarget::awake() { m_restRotation = transform().localRotation(); }

void SandboxRangeTarget::kitBreakableHit(float damage) {
    if (damage <= 0.0f || m_state != RangeTargetState::Standing) return;
    // Leaving Standing before the event is raised means a further hit from inside a listener is
    // ignored.
    m_state = RangeTargetState::Falling;
    ++m_hits;
    if (!hitSound.empty()) OneShotSound::play(world(), hitSound, transform().position());
    onKnockedDown.invoke();
}

void SandboxRangeTarget::update() {
    const float dt = world().time().deltaTime();
    switch (m_state) {
    case RangeTargetState::Standing: return;
    case RangeTargetState::Falling:
        // The step spreads the full angle over fallSeconds: 85 degrees in 0.25 s at a 0.05 s frame
        // gives 17 degrees. A duration of zero or less snaps straight down instead of dividing by
        // it.
        m_tilt = fallSeconds > 0.0f ? moveTowards(m_tilt, fallAngle, fallAngle * dt / fallSeconds) : fallAngle;
        if (m_tilt >= fallAngle) {
            m_state = RangeTargetState::Down;
            m_downLeft = downSeconds;
        }
        break;
    case RangeTargetState::Down:
        m_downLeft -= dt;
        if (m_downLeft <= 0.0f) m_state = RangeTargetState::Rising;
        break;
    case RangeTargetState::Rising:
        m_tilt = riseSeconds > 0.0f ? moveTowards(m_tilt, 0.0f, fallAngle * dt / riseSeconds) : 0.0f;
        if (m_tilt <= 0.0f) m_state = RangeTargetState::Standing;
        break;
    }
    pose();
}

void SandboxRangeTarget::pose() {
    // Positive turns about +X carry the plate's top towards +Z, away from the firing line.
    transform().setLocalRotation(m_restRotation * angleAxis(std::max(m_tilt, 0.0f), kRight));
}

} // namespace df::app
