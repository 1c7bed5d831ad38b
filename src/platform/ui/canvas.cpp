// The canvas's scaling from its reference resolution to the window.
#include "platform/ui/canvas.h"

#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>

namespace df {

glm::vec2 Canvas::screenSize() const {
    const UiEventSystem* ui = world().system<UiEventSystem>();
    return ui ? ui->screenSize() : UiEventSystem::kDefaultScreenSize;
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = screenSize();
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1.0f));
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

} // namespace df
