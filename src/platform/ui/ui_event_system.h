// The interface's event system: the window's size, and pointers (the mouse, touches) hit-tested against
// the controls in draw order and turned into press, release, click and drag.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

#include <glm/glm.hpp>

#include <functional>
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
// drag, the release wherever it happens, and a click when the release is over it again. A press that lands
// on the interface (a control, or a panel that catches pointers) is the interface's until it goes up, even
// when what it landed on goes away meanwhile; the game's own controls leave such a pointer alone.
//
// Elements that the hidden filter names are neither drawn nor hit, with everything under them, and a
// press they held is dropped (the control's cancel) at the next processPointers().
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

    // Which elements are hidden for now, asked of every element on an active canvas (the touch-input kit
    // hides its on-screen controls this way while the screen is not being played by touch). Empty: none.
    using HiddenFilter = std::function<bool(const GameObject&)>;
    void setHiddenFilter(HiddenFilter filter) { m_hidden = std::move(filter); }
    // The element or one above it is hidden.
    bool hidden(const GameObject& element) const;

    // Elements in the order they are drawn: canvases by sort order (then creation), each canvas's tree
    // depth first, parents before children and earlier siblings first.
    std::vector<RectTransform*> drawOrder() const;
    // The control under a point that would take a press (topmost first), or null when none does or
    // something that is not one covers it.
    Selectable* controlAt(glm::vec2 position) const;
    // The control a pointer is holding down, or null.
    Selectable* pressedBy(int pointerId) const;
    // Something on the interface lies under a point and would catch a press there: a control, answering
    // or not, or an image that is a raycast target.
    bool catchesPointer(glm::vec2 position) const;
    // The pointer is down and its press landed on the interface (see catchesPointer).
    bool pointerOnInterface(int pointerId) const;

private:
    struct Tracked {
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Handle<Selectable> target; // empty when the press landed on nothing that answers
        bool onInterface = false;  // the press landed on something that catches pointers
    };

    // The topmost element under a point that catches pointers, and the control on it (null when it has
    // none that is enabled); null and null when nothing catches there.
    const RectTransform* hitAt(glm::vec2 position, Selectable*& control) const;
    void dropHiddenPresses();

    void press(const PointerState& pointer);
    void move(Tracked& tracked, glm::vec2 position);
    void release(Tracked& tracked);

    World* m_world;
    glm::vec2 m_screenSize = kDefaultScreenSize;
    std::vector<Tracked> m_tracked;
    HiddenFilter m_hidden;
};

} // namespace df
