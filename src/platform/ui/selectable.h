// Selectable: the base of every interface control that pointers press, release, click and drag.
#pragma once

#include "platform/engine/world.h"

#include <glm/glm.hpp>

namespace df {

// One pointer as the event system hands it to a control, in window pixels (origin bottom left, y up).
struct PointerEvent {
    int pointerId = 0; // the mouse is kMousePointer; touches count from 0
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f}; // moved since the pointer's last event
    glm::vec2 pressPosition{0.0f};
};

// A control answers pointers only while it is interactable, enabled and on an active object, and it
// needs a RectTransform on its object to be hit. A control that is on top but not interactable still
// hides what lies beneath it, as it does on the screen. The hooks are called by UiEventSystem only.
class Selectable : public Behaviour {
public:
    static constexpr int kMousePointer = -1;

    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable);
    // Held down by a pointer that pressed it and has not been released.
    bool isPressed() const { return m_pressCount > 0; }

    void onDisable() override;

protected:
    friend class UiEventSystem;

    virtual void onPointerDown(const PointerEvent&) {}
    // The pointer that pressed this control went up, wherever it is now.
    virtual void onPointerUp(const PointerEvent&) {}
    // Pressed and released on this control.
    virtual void onPointerClick(const PointerEvent&) {}
    // The pointer that pressed this control moved.
    virtual void onDrag(const PointerEvent&) {}
    // Its presses were dropped without a release (disabled, made non-interactable).
    virtual void onPressCancelled() {}

    bool m_interactable = true;

private:
    int m_pressCount = 0; // pointers holding this control down
};

} // namespace df
