// The on-screen joystick: deflection from the pointer's place relative to the stick's centre.
#include "platform/input/on_screen_joystick.h"

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <glm/geometric.hpp>

namespace df {

// With radius 50 and a canvas scale of 2 the reach is 100 pixels: a pointer 60 to the right gives
// (0.6, 0). One 300 right and 400 up gives (3, 4), whose length 5 brings it back to (0.6, 0.8).
void OnScreenJoystick::follow(glm::vec2 position) {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    const UiRect screen = rect->screenRect();
    const Canvas* canvas = rect->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const float reach = radius > 0.0f ? radius * scale : screen.size().x * 0.5f;
    // A rectangle without width would mean dividing by zero; the stick keeps its last deflection
    // instead.
    if (reach <= 0.0f) return;
    glm::vec2 d = (position - screen.center()) / reach;
    const float length = glm::length(d);
    if (length > 1.0f) d /= length;
    m_deflection = d;
}

void OnScreenJoystick::onPointerDown(const PointerEvent& event) { follow(event.position); }

void OnScreenJoystick::onDrag(const PointerEvent& event) { follow(event.position); }

void OnScreenJoystick::onPointerUp(const PointerEvent&) { m_deflection = glm::vec2(0.0f); }

} // namespace df
