// The world: one running engine instance. It owns the objects, time, timed routines, random numbers,
// the prefs store and the scene list, and runs the frame in the order the engine promises.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace df {

class PrefsStore;

// A subsystem that takes part in the frame: physics, navigation, input, drawing, sound.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // After the components' physics steps and the routines waiting for one (seconds).
    virtual void physicsStep(float) {}
    // Turns device events into this frame's input state, before the start and per-frame steps.
    virtual void inputStep() {}
    // After the after-frame step; windowed front ends draw here.
    virtual void drawStep() {}
};

// Fills the world with a scene's objects. Builders run after the previous scene is gone.
using SceneBuilder = std::function<void(World&)>;
// Turns a scene name into its builder, having checked all of its content; empty after logging why not.
using SceneResolver = std::function<std::optional<SceneBuilder>(std::string_view name)>;

struct WorldOptions {
    float fixedDeltaTime = Time::kDefaultFixedDeltaTime;
    std::uint64_t seed = 0;
    PrefsStore* prefs = nullptr;        // not owned; null gives the world an in-memory store of its own
    std::vector<std::string> buildList; // scene names by build index
    SceneResolver sceneResolver;        // scenes not registered in code come from here
};

class World {
public:
    explicit World(WorldOptions options = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Runs one frame whose real duration was `realDelta` seconds.
    void step(float realDelta);
    void runFrames(int frames, float realDelta);
    // Runs frames of `realDelta` until at least `seconds` of real time have passed.
    void runSeconds(double seconds, float realDelta);

    // --- Objects
    // A new object, active, at the origin, under `parent` (or at the root).
    GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    // Destruction happens at the end of the frame, or at the end of the first frame at least `delay`
    // seconds of game time later. Children go with their object.
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component, float delay = 0.0f);

    // While a batch is open, created objects and added components wait; closing the batch wakes and
    // enables everything active in creation order. Loaders use it so that every reference in a scene or
    // template is in place before the first hook runs.
    void beginBatch();
    void endBatch();

    std::vector<GameObject*> rootObjects() const;
    // The first active object with this name; a path "a/b" searches below the root object "a".
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    std::size_t objectCount() const;

    // --- Time, random, progress
    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Random& random() { return m_random; }
    PrefsStore& prefs() { return *m_prefs; }
    detail::RoutineScheduler& routines() { return m_routines; }

    // --- Scenes
    // A code-built scene under a name; it takes precedence over the resolver.
    void registerScene(std::string name, SceneBuilder builder);
    const std::vector<std::string>& buildList() const { return m_buildList; }
    // Loads at the end of the frame: every object not surviving loads is destroyed, then the scene is
    // built. A scene that cannot be resolved is refused with an error and the current one stays.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    void reloadScene();
    // Loads at once, outside the frame loop (start-up and tests).
    bool loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return m_sceneName; }
    // The scene's build index, or -1 when it is not in the build list.
    int activeSceneIndex() const;

    // --- Systems
    template <class T, class... Args>
    T& addSystem(Args&&... args);
    template <class T>
    T* system() const;

    // Behaviours and routines alive (for tests and the frame-time overlay).
    std::size_t componentCount() const { return m_componentCount; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class Behaviour;

    struct PendingDestroy {
        Handle<EngineObject> target;
        double dueAt;
    };

    void registerComponent(Component& component, std::uint8_t hooks);
    void refreshActivation(GameObject& object);
    void activateTree(GameObject& object);
    void deactivateTree(GameObject& object);
    void collectActivation(GameObject& object, std::vector<GameObject*>& out);
    void collectDeactivation(GameObject& object, std::vector<GameObject*>& out);
    void requestStart(Component& component);
    void runStarts();
    void runDestruction();
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void markDestroying(GameObject& object);
    void unloadScene();
    void applySceneLoad();
    void collectGarbage();
    template <class Fn>
    void forEachObject(bool includeInactive, Fn&& fn) const;
    // By index: a step may add a system (the first use of one), which joins from the next step on.
    template <class Fn>
    void forEachSystem(Fn&& fn) {
        const std::size_t count = m_systems.size();
        for (std::size_t i = 0; i < count; ++i) fn(*m_systems[i].second);
    }

    Time m_time;
    Random m_random;
    detail::RoutineScheduler m_routines;
    std::unique_ptr<PrefsStore> m_ownPrefs;
    PrefsStore* m_prefs = nullptr;

    std::vector<std::unique_ptr<GameObject>> m_objects; // creation order; null where destroyed
    std::vector<Component*> m_updates;                  // creation order; null where destroyed
    std::vector<Component*> m_lateUpdates;
    std::vector<Component*> m_fixedUpdates;
    std::vector<Component*> m_startQueue;
    std::vector<PendingDestroy> m_pendingDestroy;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects; // freed once the step lists are compacted
    std::vector<std::unique_ptr<Component>> m_deadComponents;
    std::vector<GameObject*> m_batch;
    int m_batchDepth = 0;
    std::size_t m_componentCount = 0;
    bool m_inFrame = false;
    bool m_applyingLoad = false;
    bool m_stepListsDirty = false;

    std::vector<std::string> m_buildList;
    std::vector<std::pair<std::string, SceneBuilder>> m_codeScenes;
    SceneResolver m_sceneResolver;
    std::optional<std::string> m_requestedScene;
    std::string m_sceneName;

    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> m_systems;
};

template <class Fn>
void World::forEachObject(bool includeInactive, Fn&& fn) const {
    for (const auto& object : m_objects) {
        if (!object || object->m_destroyPending) continue;
        if (!includeInactive && !object->activeInHierarchy()) continue;
        if (fn(*object)) return;
    }
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject(includeInactive, [&](const GameObject& o) { return (found = o.getComponent<T>()) != nullptr; });
    return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject(includeInactive, [&](const GameObject& o) {
        for (T* t : o.getComponents<T>()) out.push_back(t);
        return false;
    });
    return out;
}

template <class T, class... Args>
T& World::addSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    m_systems.emplace_back(std::type_index(typeid(T)), std::move(system));
    return ref;
}

template <class T>
T* World::system() const {
    for (const auto& [type, system] : m_systems) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(system.get());
    }
    return nullptr;
}

} // namespace df
