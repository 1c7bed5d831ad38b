// The frame-time overlay (F3): the last frame's milliseconds, a graph of the recent ones, frames per
// second, and what the renderer drew.
#pragma once

#include <array>
#include <cstddef>

namespace df {

class Renderer;
class World;

class DevFrameOverlay {
public:
    static constexpr std::size_t kHistory = 120; // frames the graph shows

    // Real milliseconds the frame took.
    void record(float frameMs);
    // Call between ImGui's NewFrame and Render; `renderer` may be null.
    void draw(const World& world, const Renderer* renderer);

    float averageMs() const;
    std::size_t samples() const { return m_count; }

private:
    std::array<float, kHistory> m_history{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

} // namespace df
