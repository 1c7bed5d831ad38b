// The interface's event system: the window's size, and pointers (the mouse, touches) hit-tested against
// the controls in draw order and turned into press, release, click and drag.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

class Canvas;

// A pointer as a device reports it in one frame: where it is and whether it is down.
struct PointerState {
    int id = Selectable::kMousePointer;
    glm::vec2 position{0.0f}; // window pixels, origin bottom left, y up
    bool down = false;
};

// Pointers come in through processPointers() once per frame, from the touch-input kit's devices (the
// window's or a scripted source); controls are never called from outside. A press goes to the topmost
// control under the pointer; that control keeps the pointer until it goes up: it gets every move as a
// drag, the release wherever it happens, and a click when the release is over it again.
class UiEventSystem final : public WorldSystem {
public:
    static constexpr glm::vec2 kDefaultScreenSize{1280.0f, 720.0f};

    explicit UiEventSystem(World& world) : m_world(&world) {}
    // The world's event system, added on first use.
    static UiEventSystem& of(World& world);

    glm::vec2 screenSize() const { return m_screenSize; }
    // Pixels; each side at least 1.
    void setScreenSize(glm::vec2 pixels);

    // The pointers of this frame; a pointer missing from the list is up.
    void processPointers(const std::vector<PointerState>& pointers);

    // Elements in the order they are drawn: canvases by sort order (then creation), each canvas's tree
    // depth first, parents before children and earlier siblings first.
    std::vector<RectTransform*> drawOrder() const;
    // The control under a point that would take a press (topmost first), or null when none does or
    // something that is not one covers it.
    Selectable* controlAt(glm::vec2 position) const;
    // The control a pointer is holding down, or null.
    Selectable* pressedBy(int pointerId) const;

private:
    struct Tracked {
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Handle<Selectable> target; // empty when the press landed on nothing that answers
    };

    void press(const PointerState& pointer);
    void move(Tracked& tracked, glm::vec2 position);
    void release(Tracked& tracked);

    World* m_world;
    glm::vec2 m_screenSize = kDefaultScreenSize;
    std::vector<Tracked> m_tracked;
};

} // namespace df
