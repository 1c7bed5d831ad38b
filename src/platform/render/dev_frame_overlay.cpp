// The frame-time overlay: a small window in the top-left corner with the recent frame times.
#include "platform/render/dev_frame_overlay.h"

#include "platform/engine/world.h"
#include "platform/render/renderer.h"

#include <imgui.h>

#include <algorithm>
#include <numeric>

namespace df {

// Keeps frame times in a ring buffer and shows them as text and a graph in a small ImGui window.
// The record method overwrites the oldest slot once the buffer is full, while draw and averageMs
// only read what is there. The next write position and the sample count together tell which slots
// hold data and which is oldest, so both must change with each sample.
void DevFrameOverlay::record(float frameMs) {
    m_history[m_next] = frameMs;
    m_next = (m_next + 1) % kHistory;
    m_count = std::min(m_count + 1, kHistory);
}

float DevFrameOverlay::averageMs() const {
    // Before the first sample there is nothing to divide by.
    if (m_count == 0) return 0.0f;
    // Until the ring wraps, the filled slots are the first m_count; afterwards all are filled, and
    // order does not matter to a sum.
    return std::accumulate(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_count), 0.0f) /
           static_cast<float>(m_count);
}

void DevFrameOverlay::draw(const World& world, const Renderer* renderer) {
    ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("Frame time", nullptr, flags)) {
        // Adding kHistory before subtracting keeps the unsigned index from wrapping below zero:
        // with m_next at 0, (0 + 119) % 120 gives slot 119.
        const float last = m_count ? m_history[(m_next + kHistory - 1) % kHistory] : 0.0f;
        const float average = averageMs();
        ImGui::Text("frame %.2f ms (average %.2f ms)", last, average);
        ImGui::Text("%.1f FPS", average > 0.0f ? 1000.0f / average : 0.0f);
        // Oldest first, so the graph scrolls to the left.
        std::array<float, kHistory> ordered{};
        // With 3 samples and m_next at 3 this starts at slot 0; with a full ring and m_next at 5
        // it starts at slot 5, the oldest.
        for (std::size_t i = 0; i < m_count; ++i)
            ordered[i] = m_history[(m_next + kHistory - m_count + i) % kHistory];
        // The 33.4 ms floor stops the graph from rescaling on small variations; a 50 ms frame
        // raises the top to 50.
        const float top = std::max(33.4f, *std::max_element(ordered.begin(), ordered.end()));
        ImGui::PlotLines("##frames", ordered.data(), static_cast<int>(m_count), 0, "16.7 ms = 60 Hz", 0.0f, top,
                         ImVec2(240.0f, 60.0f));
        if (renderer) {
            const RenderStats& stats = renderer->stats();
            ImGui::Text("draw calls %d, triangles %d", stats.drawCalls, stats.triangles);
            ImGui::Text("render CPU %.2f ms, %dx samples, shadows %s", stats.cpuMs, stats.samples,
                        stats.shadows ? "on" : "off");
        }
        ImGui::Text("objects %zu, components %zu", world.objectCount(), world.componentCount());
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
}

} // namespace df
