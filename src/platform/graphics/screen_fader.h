// A full-screen colour over the frame for scene transitions, timed in real seconds so that a paused
// game still fades.
#pragma once

#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df {

class ScreenFader final : public WorldSystem {
public:
    explicit ScreenFader(World& world) : m_world(&world) {}
    // The world's fader, added on first use.
    static ScreenFader& of(World& world);

    // Starts fully covered by the colour and clears over `seconds`.
    void fadeIn(glm::vec4 colour, float seconds);
    // Starts clear and covers over `seconds`; stays covered until the next fade.
    void fadeOut(glm::vec4 colour, float seconds);
    // The colour with the current alpha (its own alpha times the fade); alpha 0: nothing to draw.
    glm::vec4 overlay() const;
    // A fade is still under way.
    bool fading() const;

private:
    float progress() const; // 0 at the start of the fade, 1 at its end

    World* m_world;
    glm::vec4 m_colour{0.0f};
    double m_startedAt = 0.0; // unscaled seconds
    float m_seconds = 0.0f;
    bool m_in = true;
    bool m_active = false;
};

} // namespace df
