// Game time: time scale, scaled, real and smoothed frame time, and the fixed physics step.
#pragma once

#include <cstdint>

namespace df {

class Time {
public:
    // Scaled frame time never exceeds this, however long a frame took (seconds).
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    static constexpr float kDefaultFixedDeltaTime = 0.02f;

    // Scaled frame time in seconds; inside a physics step, the fixed step.
    float deltaTime() const { return m_inFixedStep ? m_fixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    // Scaled frame time smoothed over recent frames.
    float smoothDeltaTime() const { return m_smoothDeltaTime; }

    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale < 0.0f ? 0.0f : scale; }

    float fixedDeltaTime() const { return m_fixedDeltaTime; }
    // Clamped to at least 0.0001 s so that a frame cannot ask for an unbounded number of steps.
    void setFixedDeltaTime(float step) { m_fixedDeltaTime = step < 0.0001f ? 0.0001f : step; }

    // Scaled game time since the world started; inside a physics step, the time of that step.
    double time() const { return m_inFixedStep ? m_fixedTime : m_time; }
    // Real time since the world started, unaffected by the time scale.
    double unscaledTime() const { return m_unscaledTime; }
    double fixedTime() const { return m_fixedTime; }

    // Frames begun since the world started; the first frame is 1.
    std::uint64_t frameCount() const { return m_frameCount; }
    // Physics steps taken since the world started.
    std::uint64_t fixedStepCount() const { return m_fixedStepCount; }
    bool inFixedStep() const { return m_inFixedStep; }

private:
    friend class World;

    void beginFrame(float realDelta);
    // True while another whole fixed step is due; takes it from the accumulator.
    bool takeFixedStep();
    void endFixedStep() { m_inFixedStep = false; }

    float m_timeScale = 1.0f;
    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    float m_smoothDeltaTime = 0.0f;
    float m_fixedDeltaTime = kDefaultFixedDeltaTime;
    double m_time = 0.0;
    double m_unscaledTime = 0.0;
    double m_fixedTime = 0.0;
    double m_accumulator = 0.0;
    std::uint64_t m_frameCount = 0;
    std::uint64_t m_fixedStepCount = 0;
    bool m_inFixedStep = false;
};

} // namespace df
