// Slow motion: time scale and fixed step scaled together, restored after some real seconds.
#include "platform/kit/slow_motion.h"

namespace df {

// Slows the world by scaling time step and time scale from saved values, counts down in inputStep
// and restores them in stop.
SlowMotion& SlowMotion::of(World& world) {
    if (SlowMotion* existing = world.system<SlowMotion>()) return *existing;
    return world.addSystem<SlowMotion>(world);
}

void SlowMotion::start(float timeScale, float seconds) {
    // Written as negated comparisons so that NaN is refused too.
    if (!(timeScale > 0.0f) || timeScale >= 1.0f || !(seconds > 0.0f)) return;
    Time& time = m_world->time();
    // Saved only on the first start, so restarts do not compound: from scale 1, a start at 0.5 and
    // then at 0.25 gives 0.25, not 0.125.
    if (!m_active) {
        m_savedScale = time.timeScale();
        m_savedStep = time.fixedDeltaTime();
    }
    time.setTimeScale(m_savedScale * timeScale);
    time.setFixedDeltaTime(m_savedStep * timeScale);
    // Read back from Time, because stop compares for exact equality.
    m_setScale = time.timeScale();
    m_setStep = time.fixedDeltaTime();
    m_remaining = seconds;
    m_active = true;
}

void SlowMotion::stop() {
    if (!m_active) return;
    m_active = false;
    m_remaining = 0.0f;
    Time& time = m_world->time();
    if (time.timeScale() == m_setScale) time.setTimeScale(m_savedScale);
    if (time.fixedDeltaTime() == m_setStep) time.setFixedDeltaTime(m_savedStep);
}

void SlowMotion::inputStep() {
    if (!m_active) return;
    m_remaining -= m_world->time().unscaledDeltaTime();
    if (m_remaining <= 0.0f) stop();
}

} // namespace df
