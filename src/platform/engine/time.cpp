// Game time bookkeeping for one frame.
#include "platform/engine/time.h"

#include <algorithm>

namespace df {

void Time::beginFrame(float realDelta) {
    realDelta = std::max(realDelta, 0.0f);
    m_unscaledDeltaTime = realDelta;
    m_deltaTime = std::min(realDelta * m_timeScale, kMaximumDeltaTime);
    // An exponential average over about five frames; the first frame seeds it.
    m_smoothDeltaTime = m_frameCount == 0 ? m_deltaTime : m_smoothDeltaTime + (m_deltaTime - m_smoothDeltaTime) * 0.2f;
    m_time += m_deltaTime;
    m_unscaledTime += realDelta;
    m_accumulator += m_deltaTime;
    ++m_frameCount;
}

bool Time::takeFixedStep() {
    // A hair of tolerance keeps 50 frames of 0.02 s from yielding 49 steps through rounding.
    if (m_accumulator + 1e-9 < m_fixedDeltaTime) return false;
    m_accumulator = std::max(0.0, m_accumulator - m_fixedDeltaTime);
    m_fixedTime += m_fixedDeltaTime;
    ++m_fixedStepCount;
    m_inFixedStep = true;
    return true;
}

} // namespace df
