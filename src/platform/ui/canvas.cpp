// The canvas's scaling from its reference resolution to the window, and its layout clear of banners.
#include "platform/ui/canvas.h"

#include "platform/services/ad_service.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>

namespace df {

// Relates window pixels to canvas units: scaleFactor compares the window with the reference
// resolution, and size and layoutRect divide pixels by the result. Without a UiEventSystem in the
// world, a default window size is used.
glm::vec2 Canvas::screenSize() const {
    const UiEventSystem* ui = world().system<UiEventSystem>();
    return ui ? ui->screenSize() : UiEventSystem::kDefaultScreenSize;
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = screenSize();
    // Keeps the divisions below clear of a zero or negative reference.
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1.0f));
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // With a 1280 x 720 reference, a 2560 x 720 window and match 0.5, the logs are 1 and 0, giving
    // 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

UiRect Canvas::layoutRect() const {
    const glm::vec2 whole = size();
    const AdService* ads = world().system<AdService>();
    if (!ads) return UiRect{glm::vec2(0.0f), whole};
    const AdInsets insets = ads->bannerInsets(screenSize());
    const float scale = scaleFactor();
    const glm::vec2 min = glm::vec2(insets.left, insets.bottom) / scale;
    const glm::vec2 max = whole - glm::vec2(insets.right, insets.top) / scale;
    // Strips wider than the canvas leave an empty rectangle, not an inverted one.
    return UiRect{min, glm::max(min, max)};
}

} // namespace df
