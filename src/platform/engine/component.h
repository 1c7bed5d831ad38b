// Components and behaviours: what game objects are made of, and the lifecycle the engine calls.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

#include <string_view>

namespace df {

class Collider;
struct Collision;
class GameObject;
class Transform;
class TypeInfo;
class World;

// A part of a game object. The hooks below are called by the engine, never by game code; a component
// type overrides only those it needs, and the engine calls per-frame, after-frame and physics steps only
// on types that override them.
class Component : public EngineObject {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const;
    World& world() const;

    // Enabled on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const { return m_active; }
    bool started() const { return m_started; }
    bool awakened() const { return m_awake; }

    // The registered type of this component (its schema), or null for types that files never name.
    virtual const TypeInfo* typeInfo() const { return nullptr; }

    // Lifecycle, in the order the engine calls it.
    virtual void awake() {}            // once, when the object is first active in the hierarchy
    virtual void onEnable() {}         // each time it becomes enabled on an active object
    virtual void start() {}            // once, before the first per-frame step
    virtual void fixedUpdate() {}      // every physics step
    virtual void update() {}           // every frame
    virtual void lateUpdate() {}       // every frame, after every update and the routines
    virtual void onDisable() {}        // each time it stops being enabled on an active object
    virtual void onDestroy() {}        // once, when destroyed, if it was ever awake

    // Physics events, delivered after the physics step that produced them.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}

protected:
    Component() = default;
    bool m_enabled = true;

private:
    friend class GameObject;
    friend class World;
    friend class Behaviour;
    friend class detail::RoutineScheduler;

    void runAwake();
    void runEnable();
    void runDisable();
    void refreshTicking() { m_ticking = m_active && m_started && !m_destroying; }

    GameObject* m_object = nullptr;
    detail::RoutineNode* m_routines = nullptr; // head of this component's routine list
    bool m_ticking = false; // gets per-step hooks: active, started and not being destroyed
    bool m_active = false;
    bool m_started = false;
    bool m_awake = false;
    bool m_destroying = false;
    bool m_pendingStart = false;
};

// A component with an enabled flag that game code switches, and timed routines.
class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    // Disabling does not end the behaviour's routines; deactivating its object does.
    void setEnabled(bool enabled);

    // Runs the routine at once up to its first wait and keeps it with this behaviour. A routine started
    // while the object is inactive is dropped with a warning, as it could never resume.
    void startRoutine(Routine routine);
    // Ends every routine of this behaviour; their locals unwind.
    void stopRoutines();
    bool hasRoutines() const { return m_routines != nullptr; }
};

} // namespace df
