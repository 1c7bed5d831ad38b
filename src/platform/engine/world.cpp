// The world's frame loop, object lifetimes, activation and scene loads.
#include "platform/engine/world.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"

#include <algorithm>

namespace df {

// Runs a world frame by frame and controls when objects wake, tick, die and are freed. step runs
// fixed steps, input, starts, updates, routines, late updates and drawing, then carries out due
// destruction and a requested scene load. Starts, destructions and loads asked for during a frame
// are recorded and served at their fixed place in it. The step lists hold plain component
// pointers, so destroyNow runs the hooks and parks the memory, and collectGarbage compacts the
// lists before freeing it. Activation goes down the tree, flags before hooks, and an open batch
// holds it back.
World::World(WorldOptions options)
    : m_random(options.seed), m_routines(*this), m_prefs(options.prefs), m_buildList(std::move(options.buildList)),
      m_sceneResolver(std::move(options.sceneResolver)) {
    m_time.setFixedDeltaTime(options.fixedDeltaTime);
    if (!m_prefs) {
        m_ownPrefs = PrefsStore::inMemory();
        m_prefs = m_ownPrefs.get();
    }
}

World::~World() {
    // Every object goes through its destruction hooks, survivors included.
    for (auto& object : m_objects) {
        // Only roots are picked: destroyNow takes the children along and leaves null slots, which
        // the loop skips.
        if (object && !object->m_transform.parent() && !object->destroyed()) destroyNow(*object);
    }
    m_objects.clear();
    collectGarbage();
    // Last, so that hooks and component destructors run above can still reach the systems.
    m_systems.clear();
}

// --- Frame

void World::step(float realDelta) {
    m_inFrame = true;
    m_prefs->beginFrame();
    m_time.beginFrame(realDelta);

    while (m_time.takeFixedStep()) {
        const float dt = m_time.fixedDeltaTime();
        // The count is fixed before the pass and entries are read by index: hooks may append to
        // the list, and what they add first runs in the next pass.
        const std::size_t count = m_fixedUpdates.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = m_fixedUpdates[i];
            if (c && c->m_ticking) c->fixedUpdate();
        }
        m_routines.resumePhysics(m_time.fixedStepCount());
        forEachSystem([dt](WorldSystem& s) { s.physicsStep(dt); });
        m_time.endFixedStep();
    }

    forEachSystem([](WorldSystem& s) { s.inputStep(); });

    runStarts();

    {
        const std::size_t count = m_updates.size();
        Component* const* list = m_updates.data();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list[i];
            if (c && c->m_ticking) c->update();
            list = m_updates.data(); // an update may add components and move the list
        }
    }

    m_routines.resumeFrame(m_time.frameCount(), m_time.time(), m_time.unscaledTime());

    {
        const std::size_t count = m_lateUpdates.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = m_lateUpdates[i];
            if (c && c->m_ticking) c->lateUpdate();
        }
    }

    forEachSystem([](WorldSystem& s) { s.drawStep(); });

    // The order matters: a scene requested by a destruction hook still loads this frame, and
    // memory is freed last, once nothing walks the step lists.
    runDestruction();
    applySceneLoad();
    collectGarbage();
    m_prefs->endFrame();
    m_inFrame = false;
}

void World::runFrames(int frames, float realDelta) {
    for (int i = 0; i < frames; ++i) step(realDelta);
}

void World::runSeconds(double seconds, float realDelta) {
    // The small margin keeps rounding in the summed time from adding a frame. realDelta has to
    // move unscaled time forward, or the loop below does not end.
    const double end = m_time.unscaledTime() + seconds - 1e-9;
    while (m_time.unscaledTime() < end) step(realDelta);
}

void World::runStarts() {
    // Starts requested by other starts run in this same step, so that everything is started before the
    // first per-frame step sees it.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* c = m_startQueue[i];
        if (!c) continue;
        c->m_pendingStart = false;
        if (!c->m_active || c->m_started || c->m_destroying) continue; // disabled again: its next enable asks anew
        // Set before start() runs, so a request made from inside it is dropped by the check above.
        c->m_started = true;
        c->refreshTicking();
        c->start();
    }
    m_startQueue.clear();
}

void World::requestStart(Component& component) {
    if (component.m_pendingStart) return;
    component.m_pendingStart = true;
    m_startQueue.push_back(&component);
}

// --- Objects

GameObject& World::createObject(std::string name, GameObject* parent) {
    m_objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *m_objects.back();
    object.m_index = m_objects.size() - 1;
    if (parent) {
        // Linked by hand instead of through setParent, so the local values stay untouched and no
        // activation hooks run; markDirty then makes the world values follow the parent.
        object.m_transform.m_parent = &parent->m_transform;
        parent->m_transform.m_children.push_back(&object.m_transform);
        object.m_transform.markDirty();
    }
    if (m_batchDepth > 0) {
        object.m_activationHeld = true;
        m_batch.push_back(&object);
    } else {
        object.m_activeInHierarchy = !parent || parent->m_activeInHierarchy;
    }
    return object;
}

void World::registerComponent(Component& component, std::uint8_t hooks) {
    ++m_componentCount;
    if (hooks & detail::kHookUpdate) m_updates.push_back(&component);
    if (hooks & detail::kHookLateUpdate) m_lateUpdates.push_back(&component);
    if (hooks & detail::kHookFixedUpdate) m_fixedUpdates.push_back(&component);
}

void World::beginBatch() { ++m_batchDepth; }

void World::endBatch() {
    // Batches nest: only the close that brings the depth to zero goes on, and a close without an
    // open is ignored.
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    std::vector<GameObject*> batch;
    // Hooks run below may create objects or open a new batch, so m_batch is emptied first and the
    // loops work on a local list.
    batch.swap(m_batch);
    // All holds are lifted before any activation, since collectActivation stops at a held object
    // and would leave its subtree asleep.
    for (GameObject* object : batch) object->m_activationHeld = false;
    // Roots of the batch first, in creation order; activation reaches their children.
    for (GameObject* object : batch) {
        if (object->destroyed()) continue;
        Transform* parent = object->m_transform.parent();
        if (parent && std::find(batch.begin(), batch.end(), &parent->gameObject()) != batch.end()) continue;
        refreshActivation(*object);
    }
}

// An object is active when its own switch is on and its parent is active. The tree is walked only
// when that result changes.
void World::refreshActivation(GameObject& object) {
    if (object.m_activationHeld) return;
    const Transform* parent = object.m_transform.parent();
    const bool shouldBeActive = object.m_activeSelf && (!parent || parent->gameObject().m_activeInHierarchy);
    if (shouldBeActive == object.m_activeInHierarchy) {
        // A child activated under a held parent, or an object whose components are still asleep.
        return;
    }
    if (shouldBeActive) {
        activateTree(object);
    } else {
        deactivateTree(object);
    }
}

void World::collectActivation(GameObject& object, std::vector<GameObject*>& out) {
    // Each of these also cuts off what lies below: a child with its own switch off keeps its
    // subtree inactive.
    if (!object.m_activeSelf || object.m_activationHeld || object.m_destroyPending || object.m_activeInHierarchy) return;
    object.m_activeInHierarchy = true;
    out.push_back(&object);
    for (Transform* child : object.m_transform.m_children) collectActivation(child->gameObject(), out);
}

void World::activateTree(GameObject& object) {
    // The whole subtree reads as active before the first hook runs, as a parent's creation expects of
    // its children; then the hooks run pre-order: an object's components in order, then its children.
    std::vector<GameObject*> activated;
    collectActivation(object, activated);
    for (GameObject* o : activated) {
        // Hooks may add components (which wake on their own) or deactivate what comes later.
        for (std::size_t i = 0; i < o->m_components.size() && o->m_activeInHierarchy; ++i) {
            Component& c = *o->m_components[i];
            if (c.m_destroying) continue;
            if (!c.m_awake) {
                c.runAwake();
            } else if (c.m_enabled) {
                c.runEnable();
            }
        }
    }
}

void World::collectDeactivation(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.m_activeInHierarchy) return;
    object.m_activeInHierarchy = false;
    out.push_back(&object);
    for (Transform* child : object.m_transform.m_children) collectDeactivation(child->gameObject(), out);
}

void World::deactivateTree(GameObject& object) {
    std::vector<GameObject*> deactivated;
    collectDeactivation(object, deactivated);
    for (GameObject* o : deactivated) {
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            m_routines.stopAll(c);
            c.runDisable();
        }
    }
}

// With no delay the object is marked at once, so forEachObject skips it and its components stop
// ticking, but its hooks wait for runDestruction. With a delay it carries on as usual until due:
// asked at game time 10 with delay 2.5, it is due at 12.5.
void World::destroy(GameObject& object, float delay) {
    if (object.destroyed()) return;
    if (delay <= 0.0f) markDestroying(object);
    m_pendingDestroy.push_back({Handle<EngineObject>(&object), m_time.time() + delay});
}

void World::destroy(Component& component, float delay) {
    if (component.destroyed()) return;
    if (delay <= 0.0f) {
        component.m_destroying = true;
        component.refreshTicking();
    }
    m_pendingDestroy.push_back({Handle<EngineObject>(&component), m_time.time() + delay});
}

void World::markDestroying(GameObject& object) {
    object.m_destroyPending = true;
    for (auto& c : object.m_components) {
        c->m_destroying = true;
        c->refreshTicking();
    }
    for (Transform* child : object.m_transform.m_children) markDestroying(child->gameObject());
}

void World::runDestruction() {
    // Destruction hooks may destroy more; those due now go in the same pass.
    for (std::size_t i = 0; i < m_pendingDestroy.size(); ++i) {
        // Copied, because a hook may append to m_pendingDestroy and move its storage.
        PendingDestroy entry = m_pendingDestroy[i];
        if (entry.dueAt > m_time.time() + 1e-9) continue;
        // An empty target marks the entry as done, and the erase below drops it; entries not yet
        // due keep theirs.
        m_pendingDestroy[i].target.reset();
        EngineObject* target = entry.target.get();
        if (!target) continue;
        if (auto* object = dynamic_cast<GameObject*>(target)) {
            destroyNow(*object);
        } else {
            destroyNow(*static_cast<Component*>(target));
        }
    }
    std::erase_if(m_pendingDestroy, [](const PendingDestroy& p) { return !p.target; });
}

void World::destroyNow(Component& component) {
    component.m_destroying = true;
    component.refreshTicking();
    m_routines.stopAll(component);
    // When a whole object goes, its components may have been disabled already, so runDisable can
    // be called twice on the way out.
    component.runDisable();
    if (component.m_awake) component.onDestroy();
    m_routines.stopAll(component); // onDestroy may have started one
    component.releaseHandle();
    GameObject& owner = component.gameObject();
    auto it = std::find_if(owner.m_components.begin(), owner.m_components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != owner.m_components.end()) {
        // Kept alive, not freed: the step lists may still point at it, and collectGarbage reads
        // its destroyed() state to drop those entries.
        m_deadComponents.push_back(std::move(*it));
        owner.m_components.erase(it);
    }
    --m_componentCount;
    m_stepListsDirty = true;
}

void World::destroyNow(GameObject& object) {
    if (object.destroyed()) return;
    markDestroying(object);
    // Children first, last to first, so that a parent outlives what hangs below it.
    while (!object.m_transform.m_children.empty()) {
        destroyNow(object.m_transform.m_children.back()->gameObject());
    }
    if (object.m_activeInHierarchy) {
        object.m_activeInHierarchy = false;
        // All components are disabled before the first one is destroyed, so a disable hook can
        // still use its sibling components.
        for (auto& c : object.m_components) {
            m_routines.stopAll(*c);
            c->runDisable();
        }
    }
    while (!object.m_components.empty()) destroyNow(*object.m_components.back());
    object.m_transform.detachFromParent();
    object.releaseHandle();
    // The slot is left null rather than erased, so the indices of the other objects hold until
    // collectGarbage renumbers them.
    m_deadObjects.push_back(std::move(m_objects[object.m_index]));
    m_stepListsDirty = true;
}

void World::collectGarbage() {
    if (!m_stepListsDirty) return;
    // Reads the components, so the lists must be filtered before m_deadComponents is cleared.
    auto gone = [](Component* c) { return c == nullptr || c->destroyed(); };
    std::erase_if(m_updates, gone);
    std::erase_if(m_lateUpdates, gone);
    std::erase_if(m_fixedUpdates, gone);
    std::erase_if(m_startQueue, gone);
    std::erase_if(m_objects, [](const auto& o) { return o == nullptr; });
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->m_index = i;
    m_deadComponents.clear();
    m_deadObjects.clear();
    m_stepListsDirty = false;
}

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : m_objects) {
        if (object && !object->m_transform.parent() && !object->destroyed()) roots.push_back(object.get());
    }
    return roots;
}

GameObject* World::find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        // Several roots may share a name; each is tried until one leads to an active object: for
        // a/b/c the root a is searched with the path b/c.
        for (GameObject* root : rootObjects()) {
            if (root->name() != rootName || !root->activeInHierarchy()) continue;
            if (Transform* t = root->transform().find(nameOrPath.substr(slash + 1))) {
                if (t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    // Goes over active objects at any depth in creation order; returning true ends the walk.
    forEachObject(false, [&](const GameObject& o) {
        if (o.name() != nameOrPath) return false;
        found = const_cast<GameObject*>(&o);
        return true;
    });
    return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject(false, [&](const GameObject& o) {
        if (!o.compareTag(tag)) return false;
        found = const_cast<GameObject*>(&o);
        return true;
    });
    return found;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject(false, [&](const GameObject& o) {
        if (o.compareTag(tag)) out.push_back(const_cast<GameObject*>(&o));
        return false;
    });
    return out;
}

std::size_t World::objectCount() const {
    return static_cast<std::size_t>(std::count_if(m_objects.begin(), m_objects.end(),
                                                  [](const auto& o) { return o && !o->destroyed(); }));
}

// --- Scenes

void World::registerScene(std::string name, SceneBuilder builder) {
    for (auto& [existing, b] : m_codeScenes) {
        if (existing == name) {
            b = std::move(builder);
            return;
        }
    }
    m_codeScenes.emplace_back(std::move(name), std::move(builder));
}

// Only records the request; a later one in the same frame replaces it.
void World::loadScene(std::string_view name) { m_requestedScene = std::string(name); }

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size())) {
        log::error("scene load refused: no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                   std::to_string(m_buildList.size()) + ")");
        return;
    }
    loadScene(m_buildList[static_cast<std::size_t>(buildIndex)]);
}

void World::reloadScene() { loadScene(m_sceneName); }

int World::activeSceneIndex() const {
    auto it = std::find(m_buildList.begin(), m_buildList.end(), m_sceneName);
    return it == m_buildList.end() ? -1 : static_cast<int>(it - m_buildList.begin());
}

void World::applySceneLoad() {
    if (!m_requestedScene) return;
    // Taken out before the load, so a load requested by the new scene's hooks stays queued for the
    // next frame's end.
    std::string name = std::move(*m_requestedScene);
    m_requestedScene.reset();
    // Lets loadSceneNow pass its in-frame check; otherwise it would queue the same scene again.
    m_applyingLoad = true;
    loadSceneNow(name);
    m_applyingLoad = false;
    runDestruction(); // what the new scene's creation hooks destroyed at once
}

bool World::loadSceneNow(std::string_view name) {
    if (m_inFrame && !m_applyingLoad) {
        // Objects cannot go away under a running step: the load waits for the end of the frame.
        loadScene(name);
        // True here means queued, not loaded: the name has not been looked up yet.
        return true;
    }
    // Holds a copy, so a builder that registers scenes cannot move or replace the function while
    // it runs.
    std::optional<SceneBuilder> builder;
    for (const auto& [sceneName, b] : m_codeScenes) {
        if (sceneName == name) builder = b;
    }
    if (!builder && m_sceneResolver) builder = m_sceneResolver(name);
    if (!builder) {
        // A resolver logs its own reason, so an error is written here only when there is none.
        if (!m_sceneResolver) log::error("scene load refused: no scene named \"" + std::string(name) + "\"");
        return false;
    }
    // Runs only after a builder is found, so a refused load leaves the current scene as it was.
    unloadScene();
    // Set before the builder and the hooks run, so they see the new scene's name.
    m_sceneName = std::string(name);
    beginBatch();
    (*builder)(*this);
    endBatch();
    return true;
}

void World::unloadScene() {
    for (GameObject* root : rootObjects()) {
        // The flag is read on roots only, so children stay or go with their root.
        if (!root->m_survivesLoads) destroyNow(*root);
    }
    // Delayed destructions of the old scene's objects went with them.
    std::erase_if(m_pendingDestroy, [](const PendingDestroy& p) { return !p.target; });
    collectGarbage();
}

} // namespace df
