// The swipe area: a stretch of the screen where dragging a finger turns the view, fed to the axes that
// take swipes ("Mouse X" and "Mouse Y").
#pragma once

#include "platform/engine/schema.h"
#include "platform/input/on_screen_control.h"

#include <glm/glm.hpp>

namespace df {

class TouchSwipeArea : public OnScreenControl {
    DF_TYPE(TouchSwipeArea)

public:
    static void describe(TypeBuilder<TouchSwipeArea>& type);

    // Pixels dragged since the touch-input kit last took them, y up.
    glm::vec2 pendingDelta() const { return m_delta; }
    // Hands the drag over and starts collecting afresh (the kit does this once per frame).
    glm::vec2 takeDelta() {
        const glm::vec2 d = m_delta;
        m_delta = glm::vec2(0.0f);
        return d;
    }

protected:
    void onDrag(const PointerEvent& event) override { m_delta += event.delta; }

private:
    glm::vec2 m_delta{0.0f};
};

} // namespace df
