// Game objects: activation and components.
#include "platform/engine/game_object.h"

#include "platform/engine/world.h"

#include <algorithm>

namespace df {

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() = default;

// Layer 40 becomes 31 and -3 becomes 0.
void GameObject::setLayer(int layer) { m_layer = std::clamp(layer, 0, kLayerCount - 1); }

void GameObject::setActive(bool active) {
    // Setting the same value again must not make the world refresh the hierarchy.
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_world->refreshActivation(*this);
}

Component& GameObject::addComponent(std::unique_ptr<Component> component, std::uint8_t hooks) {
    // Taken before the move below empties the pointer.
    Component& ref = *component;
    // The owner is set before registering and waking, so both find it in place.
    ref.m_object = this;
    m_components.push_back(std::move(component));
    m_world->registerComponent(ref, hooks);
    // On an inactive or held object the component is registered but not woken here.
    if (m_activeInHierarchy && !m_activationHeld) ref.runAwake();
    return ref;
}

} // namespace df
