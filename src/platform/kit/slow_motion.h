// Slow motion: the world's time scale and fixed physics step scaled down together for some real seconds,
// then put back.
#pragma once

#include "platform/engine/world.h"

namespace df {

// One per world. The fixed step follows the time scale so that physics still steps as often per real
// second and moves smoothly. What it restores is what it found when it began; a time scale or step that
// someone else changed meanwhile (a pause, a restart) is theirs and is left alone.
class SlowMotion final : public WorldSystem {
public:
    explicit SlowMotion(World& world) : m_world(&world) {}

    // The world's slow motion, added on first use.
    static SlowMotion& of(World& world);

    // Scales time by `timeScale` (0 < scale; 1 or more does nothing) for `seconds` of real time. Starting
    // again while active changes the scale and restarts the clock; the values to restore stay the first ones.
    void start(float timeScale, float seconds);
    // Ends it now, restoring what it found.
    void stop();
    bool active() const { return m_active; }
    float remaining() const { return m_active ? m_remaining : 0.0f; }

    // Counts the real time down.
    void inputStep() override;

private:
    World* m_world;
    bool m_active = false;
    float m_remaining = 0.0f; // real seconds
    float m_savedScale = 1.0f;
    float m_savedStep = 0.02f;
    float m_setScale = 1.0f; // what it set, to tell whether someone changed them since
    float m_setStep = 0.02f;
};

} // namespace df
