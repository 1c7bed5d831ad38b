// The advertising service's overlays on the window: banners, the interstitial and the rewarded video as
// full-screen panels with a close button, and the service's notices.
#pragma once

#include "platform/render/ui_fonts.h"

#include <glm/glm.hpp>

struct ImDrawList;

namespace df {

class AdService;

// Drawn over the game's interface like it, from shapes. A full-screen panel is modal: while one is up
// the game gets no pointers, and a click (or a tap) on its close button closes it through the service.
class AdOverlayView {
public:
    // Draws what the service shows and remembers where the close button is. `screen` is the window's
    // size; ImGui's coordinates (y down).
    void draw(ImDrawList& list, const AdService& ads, glm::vec2 screen, float scale, const UiFonts& fonts);

    // A press or release at a window point (y down). A release on the close button that was pressed on
    // it closes the panel: the interstitial, or the rewarded video before its end (nothing paid).
    void pointer(glm::vec2 point, bool down, AdService& ads);

    // A full-screen panel was up in the last frame drawn.
    bool covering() const { return m_covering; }

private:
    glm::vec2 m_closeMin{0.0f};
    glm::vec2 m_closeMax{0.0f};
    bool m_covering = false;
    bool m_pressed = false; // a pointer went down on the close button and has not come up
};

} // namespace df
