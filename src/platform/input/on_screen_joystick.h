// The on-screen joystick: a stick on a canvas dragged by a finger (or the mouse), reporting its
// horizontal and vertical deflection.
#pragma once

#include "platform/engine/schema.h"
#include "platform/input/on_screen_control.h"

#include <glm/glm.hpp>

#include <string>

namespace df {

// The stick's centre is the middle of its rectangle. Dragging away from it deflects the stick by the
// distance over `radius`, the whole vector held within the unit circle; releasing it, or the stick
// stopping to answer, brings it back to zero. The touch-input kit feeds it to axes by joystickName.
class OnScreenJoystick : public OnScreenControl {
    DF_TYPE(OnScreenJoystick)

public:
    static void describe(TypeBuilder<OnScreenJoystick>& type);

    std::string joystickName = "Move";
    float radius = 0.0f; // canvas units of drag for full deflection; 0: half the rectangle's width

    // -1 (left) .. +1 (right).
    float horizontal() const { return m_deflection.x; }
    // -1 (down) .. +1 (up).
    float vertical() const { return m_deflection.y; }
    glm::vec2 deflection() const { return m_deflection; }

protected:
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPressCancelled() override { m_deflection = glm::vec2(0.0f); }

private:
    void follow(glm::vec2 position);

    glm::vec2 m_deflection{0.0f};
};

} // namespace df
