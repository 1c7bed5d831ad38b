// Rect layout: anchors, pivot and size turned into rectangles in canvas units and on the screen.
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"

namespace df {

// Turns anchors, pivot and size into rectangles. canvasRect() climbs the parents until it meets an
// object with its own canvas or a parent without a RectTransform, then rectIn() places each
// element inside its parent on the way back. screenRect() scales the outcome to pixels. Nothing is
// cached, so each call repeats the climb.
UiRect RectTransform::rectIn(const UiRect& parent) const {
    const glm::vec2 parentSize = parent.size();
    const glm::vec2 anchorLow = parent.min + parentSize * anchorMin;
    const glm::vec2 anchorHigh = parent.min + parentSize * anchorMax;
    const glm::vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give size 180; pivot 0.5 lies at
    // 100, so min is 10 and max 190.
    const glm::vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const glm::vec2 min = pivotAt - size * pivot;
    return UiRect{min, min + size};
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

UiRect RectTransform::canvasRect() const {
    if (const Canvas* own = gameObject().getComponent<Canvas>()) return own->layoutRect();
    const Transform* parent = gameObject().transform().parent();
    const RectTransform* parentRect = parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
    if (parentRect) return rectIn(parentRect->canvasRect());
    const Canvas* root = canvas();
    return rectIn(root ? root->layoutRect() : UiRect{});
}

UiRect RectTransform::screenRect() const {
    const Canvas* root = canvas();
    const float scale = root ? root->scaleFactor() : 1.0f;
    const UiRect r = canvasRect();
    return UiRect{r.min * scale, r.max * scale};
}

} // namespace df
