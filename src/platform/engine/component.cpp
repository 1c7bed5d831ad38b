// Component and behaviour lifecycle transitions.
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace df {

Component::~Component() = default;

Transform& Component::transform() const { return m_object->transform(); }
World& Component::world() const { return m_object->world(); }

void Component::runAwake() {
    m_awake = true;
    awake();
    if (m_enabled && !m_destroying && m_object->activeInHierarchy()) runEnable();
}

void Component::runEnable() {
    if (m_active) return;
    m_active = true;
    refreshTicking();
    if (!m_started) world().requestStart(*this);
    onEnable();
}

void Component::runDisable() {
    if (!m_active) return;
    m_active = false;
    refreshTicking();
    onDisable();
}

void Behaviour::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!awakened() || m_destroying || !gameObject().activeInHierarchy()) return;
    if (enabled) {
        runEnable();
    } else {
        runDisable();
    }
}

void Behaviour::startRoutine(Routine routine) {
    auto handle = routine.release();
    if (!handle) return;
    if (!gameObject().activeInHierarchy() || m_destroying) {
        log::warning("routine not started: object \"" + gameObject().name() + "\" is inactive");
        handle.destroy();
        return;
    }
    world().routines().start(*this, handle);
}

void Behaviour::stopRoutines() { world().routines().stopAll(*this); }

} // namespace df
