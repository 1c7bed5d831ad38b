// TargetMarker: the world's list of live targets and the pick of the aim point by the stored character.
#include "platform/kit/target_marker.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <string>

namespace df {

namespace {

// The enabled markers of one world. NPCs ask for it every frame, so it is kept rather than searched for.
class TargetMarkerList final : public WorldSystem {
public:
    static TargetMarkerList& of(World& world) {
        // The list is made on first use, by the first marker to be enabled. all() and onDisable()
        // look it up without creating it, so a world with no markers never gets one.
        if (auto* list = world.system<TargetMarkerList>()) return *list;
        return world.addSystem<TargetMarkerList>();
    }
    std::vector<Handle<TargetMarker>> markers;
};

} // namespace

void TargetMarker::describe(TypeBuilder<TargetMarker>& type) { type.field("targetPoints", &TargetMarker::targetPoints); }

std::vector<TargetMarker*> TargetMarker::all(World& world) {
    std::vector<TargetMarker*> out;
    auto* list = world.system<TargetMarkerList>();
    if (!list) return out;
    out.reserve(list->markers.size());
    for (const auto& marker : list->markers) {
        // A handle whose marker is gone gives null and is skipped here, so callers get only live
        // pointers.
        if (TargetMarker* m = marker.get(); m && m->isActiveAndEnabled()) out.push_back(m);
    }
    return out;
}

glm::vec3 TargetMarker::targetPosition() const {
    // Resolved on every call, so if the picked point disappears during play the aim falls back to
    // this object.
    if (const GameObject* point = m_point.get()) return point->transform().position();
    return transform().position();
}

bool TargetMarker::owns(const GameObject& object) const {
    return object.transform().isChildOf(gameObject().transform());
}

void TargetMarker::start() {
    const int choice = world().prefs().getInt(kCharacterPrefsKey, 0);
    // The stored choice is range-checked before it indexes the list: with three points, 0 to 2 can
    // be picked, while -1 or 3 falls through to the object itself.
    if (choice >= 0 && choice < static_cast<int>(targetPoints.size()) && targetPoints[choice]) {
        m_point = targetPoints[choice];
        m_picked = choice;
        return;
    }
    // An empty list falls back without a warning; only a list that lacks the chosen entry is
    // reported.
    if (!targetPoints.empty()) {
        log::warning("TargetMarker on " + gameObject().name() + ": no target point for character " +
                     std::to_string(choice) + "; aiming at the object itself");
    }
    m_point.reset();
    m_picked = -1;
}

void TargetMarker::onEnable() {
    auto& markers = TargetMarkerList::of(world()).markers;
    // Dropping its own entry first keeps a marker from being listed twice, and the same pass
    // clears dead handles. Enabled again, it goes to the end of the order.
    std::erase_if(markers, [this](const Handle<TargetMarker>& m) { return !m || m.get() == this; });
    markers.emplace_back(this);
}

void TargetMarker::onDisable() {
    if (auto* list = world().system<TargetMarkerList>())
        std::erase_if(list->markers, [this](const Handle<TargetMarker>& m) { return !m || m.get() == this; });
}

} // namespace df
