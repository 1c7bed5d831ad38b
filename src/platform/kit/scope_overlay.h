// The view through a rifle scope: a canvas of the kit's own, black all round a round view (the picture
// "ScopeMask") with a mil-dot reticle across it: thin crosshair lines, thick posts from the edge, and dots
// a mil apart along both lines. The weapon inventory shows it while a scoped weapon is zoomed.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <array>

namespace df {

class RectTransform;

class ScopeOverlay : public Behaviour {
    DF_TYPE(ScopeOverlay)

public:
    static void describe(TypeBuilder<ScopeOverlay>& type);

    static constexpr const char* kObjectName = "ScopeOverlay";
    static constexpr const char* kMaskPicture = "ScopeMask";
    // Below every other canvas (a game's heads-up display included), so that its bars stay readable.
    static constexpr int kSortOrder = -1;
    static constexpr int kDotsPerSide = 4; // mil dots on each arm of the crosshair

    // Makes the overlay's canvas under `parent`, hidden.
    static ScopeOverlay& create(GameObject& parent);

    void setShown(bool shown);
    bool shown() const;

    void awake() override;
    void update() override;

private:
    void layout();

    Handle<GameObject> m_view; // everything drawn; inactive while hidden
    Handle<RectTransform> m_mask;
    std::array<Handle<RectTransform>, 4> m_bars;  // left, right, below, above the round view
    std::array<Handle<RectTransform>, 2> m_lines; // the thin crosshair, across and up
    std::array<Handle<RectTransform>, 4> m_posts; // the thick posts: left, right, below, above
    std::array<Handle<RectTransform>, 4 * kDotsPerSide> m_dots;
};

} // namespace df
