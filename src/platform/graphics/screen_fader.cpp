// The fade overlay's timing.
#include "platform/graphics/screen_fader.h"

#include <algorithm>

namespace df {

ScreenFader& ScreenFader::of(World& world) {
    if (ScreenFader* existing = world.system<ScreenFader>()) return *existing;
    return world.addSystem<ScreenFader>(world);
}

void ScreenFader::fadeIn(glm::vec4 colour, float seconds) {
    m_colour = colour;
    // A negative length becomes zero, which progress() reports as finished at once, without ever
    // dividing by it.
    m_seconds = std::max(seconds, 0.0f);
    m_startedAt = m_world->time().unscaledTime();
    m_in = true;
    m_active = true;
}

void ScreenFader::fadeOut(glm::vec4 colour, float seconds) {
    fadeIn(colour, seconds);
    // Only overlay() reads the direction, so turning it round after fadeIn() has set everything
    // else is enough.
    m_in = false;
}

float ScreenFader::progress() const {
    if (m_seconds <= 0.0f) return 1.0f;
    const double elapsed = m_world->time().unscaledTime() - m_startedAt;
    return std::clamp(static_cast<float>(elapsed / m_seconds), 0.0f, 1.0f);
}

bool ScreenFader::fading() const {
    return m_active && progress() < 1.0f;
}

// For a colour of alpha 0.8, half a second into a two second fade: progress is 0.25, so fading in
// gives 0.8 * 0.75 = 0.6 and fading out 0.8 * 0.25 = 0.2.
glm::vec4 ScreenFader::overlay() const {
    if (!m_active) return glm::vec4(m_colour.r, m_colour.g, m_colour.b, 0.0f);
    const float cover = m_in ? 1.0f - progress() : progress();
    return {m_colour.r, m_colour.g, m_colour.b, m_colour.a * cover};
}

} // namespace df
