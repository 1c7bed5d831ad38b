// The canvas: the root of an on-screen interface, its draw order among other canvases, how its
// reference resolution scales to the window and the part of the window its layout may use.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace df {

enum class CanvasRenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };

// Layout below a canvas is in canvas units: the reference resolution stretched to the window's aspect.
// One canvas unit is scaleFactor() pixels.
class Canvas : public Behaviour {
    DF_TYPE(Canvas)

public:
    static void describe(TypeBuilder<Canvas>& type);

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortOrder = 0;                              // higher draws later, on top
    glm::vec2 referenceResolution{1280.0f, 720.0f}; // canvas units the layout was made for
    // 0 follows the window's width, 1 its height, in between a blend (in log space, so that halving one
    // side and doubling the other cancel out).
    float matchWidthOrHeight = 0.0f;

    // Pixels per canvas unit.
    float scaleFactor() const;
    // The window, in pixels.
    glm::vec2 screenSize() const;
    // The whole canvas, in canvas units.
    glm::vec2 size() const;
    // What the layout below the canvas fills, in canvas units from the canvas's bottom left: the whole
    // canvas less the strips that a showing advert banner takes (AdService::bannerInsets), so that no
    // dialog or control sits under a banner. The scale stays that of the whole window.
    UiRect layoutRect() const;
};

} // namespace df
