// Rect layout: where an interface element sits inside its parent's rectangle, and its rectangle on the
// screen.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df {

class Canvas;

// An axis-aligned rectangle; on the screen in pixels with the origin at the bottom left and y up.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included.
    bool contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// The anchors are fractions of the parent's rectangle (0,0 its bottom left, 1,1 its top right). With
// both anchors at one point the element keeps sizeDelta as its size; with the anchors apart it stretches
// with the parent, sizeDelta adding to the anchored span. anchoredPosition moves the pivot away from the
// anchors' reference point. Lengths are canvas units.
class RectTransform : public Component {
    DF_TYPE(RectTransform)

public:
    static void describe(TypeBuilder<RectTransform>& type);

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f}; // fraction of the element's own rectangle
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // This element's rectangle given its parent's, in the same units.
    UiRect rectIn(const UiRect& parent) const;
    // In canvas units, from the canvas's bottom left. An element on the canvas's own object covers the
    // canvas's layout rectangle: all of it but the strips under advert banners.
    UiRect canvasRect() const;
    // In window pixels.
    UiRect screenRect() const;
    // The nearest canvas at or above this element, or null.
    Canvas* canvas() const;
};

} // namespace df
