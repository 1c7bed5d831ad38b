// The interface's event system: draw order, hit-testing and the pointer's press, drag, release and click.
#include "platform/ui/ui_event_system.h"

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace df {
namespace {

// Decides which elements are drawn and which control each pointer reaches. drawOrder() flattens
// the canvases into one list through this function, and hitAt() walks it backwards, so what is
// drawn last is hit first. processPointers() drops presses on hidden controls, then releases or
// moves the pointers it tracks, then presses new ones. m_tracked holds an entry for each pointer
// that is down, while the control's m_pressCount counts its holders. A control can zero that count
// by itself, so it is checked before a tracked control is called.
void collect(GameObject& object, const UiEventSystem::HiddenFilter& hidden, std::vector<RectTransform*>& out) {
    if (!object.activeInHierarchy()) return;
    if (hidden && hidden(object)) return;
    if (RectTransform* rect = object.getComponent<RectTransform>()) out.push_back(rect);
    for (Transform* child : object.transform().children()) collect(child->gameObject(), hidden, out);
}

bool answers(const Selectable& control) { return control.isActiveAndEnabled() && control.interactable(); }

} // namespace

UiEventSystem& UiEventSystem::of(World& world) {
    if (UiEventSystem* existing = world.system<UiEventSystem>()) return *existing;
    return world.addSystem<UiEventSystem>(world);
}

void UiEventSystem::setScreenSize(glm::vec2 pixels) { m_screenSize = glm::max(pixels, glm::vec2(1.0f)); }

std::vector<RectTransform*> UiEventSystem::drawOrder() const {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : m_world->findObjectsOfType<Canvas>()) {
        if (!canvas->isActiveAndEnabled()) continue;
        // The search for an outer canvas starts at the parent, because getComponentInParent() also
        // looks at the object itself and would find this very canvas.
        const Transform* parent = canvas->gameObject().transform().parent();
        // A canvas inside another is drawn as part of the outer one's tree.
        if (parent && parent->gameObject().getComponentInParent<Canvas>()) continue;
        roots.push_back(canvas);
    }
    // The sort is stable so that canvases with equal sortOrder keep the order in which they were
    // found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<RectTransform*> out;
    for (Canvas* canvas : roots) collect(canvas->gameObject(), m_hidden, out);
    return out;
}

bool UiEventSystem::hidden(const GameObject& element) const {
    if (!m_hidden) return false;
    // The filter may name only a panel high above the element, so the parents are asked too.
    // collect() gets the same effect by not descending into a hidden object.
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        if (m_hidden(t->gameObject())) return true;
    }
    return false;
}

const RectTransform* UiEventSystem::hitAt(glm::vec2 position, Selectable*& control) const {
    const std::vector<RectTransform*> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const RectTransform& rect = **it;
        // Cleared for each element; otherwise a control that the point missed would be handed back
        // along with a panel found further down.
        control = nullptr;
        for (Selectable* s : rect.gameObject().getComponents<Selectable>()) {
            // Only enabled state counts here. A control that is not interactable is still
            // returned, since it covers what lies beneath it; controlAt() and press() apply
            // answers() afterwards.
            if (s->isActiveAndEnabled()) {
                control = s;
                break;
            }
        }
        const Image* image = rect.gameObject().getComponent<Image>();
        const bool blocks = image && image->raycastTarget && image->isActiveAndEnabled();
        if (!control && !blocks) continue;
        if (!rect.screenRect().contains(position)) continue;
        return &rect;
    }
    control = nullptr;
    return nullptr;
}

Selectable* UiEventSystem::controlAt(glm::vec2 position) const {
    Selectable* control = nullptr;
    hitAt(position, control);
    return control && answers(*control) ? control : nullptr;
}

bool UiEventSystem::catchesPointer(glm::vec2 position) const {
    Selectable* control = nullptr;
    return hitAt(position, control) != nullptr;
}

bool UiEventSystem::pointerOnInterface(int pointerId) const {
    return std::any_of(m_tracked.begin(), m_tracked.end(),
                       [&](const Tracked& t) { return t.id == pointerId && t.onInterface; });
}

Selectable* UiEventSystem::pressedBy(int pointerId) const {
    for (const Tracked& t : m_tracked) {
        if (t.id == pointerId) return t.target.get();
    }
    return nullptr;
}

void UiEventSystem::dropHiddenPresses() {
    for (Tracked& tracked : m_tracked) {
        Selectable* control = tracked.target.get();
        if (!control || !hidden(control->gameObject())) continue;
        // The pointer stays the interface's until it goes up; the control lets go at once.
        tracked.target = nullptr;
        // The count may already be 0 when the control was disabled during the press and has had
        // its cancel. With two pointers on it, the first pass takes 2 to 1 and only the second
        // cancels.
        if (control->m_pressCount > 0) {
            --control->m_pressCount;
            if (control->m_pressCount == 0) control->onPressCancelled();
        }
    }
}

void UiEventSystem::processPointers(const std::vector<PointerState>& pointers) {
    if (m_hidden) dropHiddenPresses();
    // Releases first, so that a control freed by one pointer can be taken by another in the same frame.
    for (std::size_t i = 0; i < m_tracked.size();) {
        Tracked& tracked = m_tracked[i];
        const auto now = std::find_if(pointers.begin(), pointers.end(),
                                      [&](const PointerState& p) { return p.id == tracked.id && p.down; });
        if (now == pointers.end()) {
            release(tracked);
            // Erasing moves the next entry into slot i, so the index stays where it is.
            m_tracked.erase(m_tracked.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (now->position != tracked.position) move(tracked, now->position);
        ++i;
    }
    for (const PointerState& pointer : pointers) {
        if (!pointer.down) continue;
        // A pointer that is still tracked was dealt with in the first loop; pressing it again
        // would count it twice on its control.
        const bool known =
            std::any_of(m_tracked.begin(), m_tracked.end(), [&](const Tracked& t) { return t.id == pointer.id; });
        if (!known) press(pointer);
    }
}

void UiEventSystem::press(const PointerState& pointer) {
    Tracked tracked{pointer.id, pointer.position, pointer.position, nullptr, false};
    Selectable* hit = nullptr;
    // Settled once at the press: a panel or a control that is not interactable sets it although
    // target stays empty, and it holds until the pointer goes up.
    tracked.onInterface = hitAt(pointer.position, hit) != nullptr;
    if (Selectable* control = hit && answers(*hit) ? hit : nullptr) {
        tracked.target = control;
        // Raised before the hook runs, so isPressed() is already true inside onPointerDown();
        // release() likewise lowers it before onPointerUp().
        ++control->m_pressCount;
        control->onPointerDown(PointerEvent{pointer.id, pointer.position, glm::vec2(0.0f), pointer.position});
    }
    m_tracked.push_back(tracked);
}

void UiEventSystem::move(Tracked& tracked, glm::vec2 position) {
    const glm::vec2 delta = position - tracked.position;
    // Stored even when no control gets the drag, so that the next delta covers one step and not
    // the whole way since the press.
    tracked.position = position;
    Selectable* control = tracked.target.get();
    if (!control || control->m_pressCount == 0 || !answers(*control)) return;
    control->onDrag(PointerEvent{tracked.id, position, delta, tracked.pressPosition});
}

void UiEventSystem::release(Tracked& tracked) {
    Selectable* control = tracked.target.get();
    // A press dropped meanwhile (disabled, made non-interactable) has had its cancel instead.
    if (!control || control->m_pressCount == 0 || !answers(*control)) return;
    --control->m_pressCount;
    const PointerEvent event{tracked.id, tracked.position, glm::vec2(0.0f), tracked.pressPosition};
    control->onPointerUp(event);
    // onPointerUp() may have changed the interface, so the handle is read again. controlAt() then
    // withholds the click if the pointer ended elsewhere, something covers the control or it no
    // longer answers.
    if (tracked.target.get() == control && controlAt(tracked.position) == control) control->onPointerClick(event);
}

} // namespace df
