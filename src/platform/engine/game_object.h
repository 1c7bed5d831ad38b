// Game objects: a name, a tag, a layer, an active flag, a transform in a hierarchy, and components.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace df {

class World;

class GameObject final : public EngineObject {
public:
    static constexpr int kLayerCount = 32;

    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *m_world; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    // Layers run from 0 to 31; anything else is clamped into that range.
    void setLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and under active ancestors only.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    // Kept across scene loads. Only a root object can survive on its own; children go with their root.
    bool survivesLoads() const { return m_survivesLoads; }
    void setSurvivesLoads(bool survives) { m_survivesLoads = survives; }
    // Destruction has been asked for and will happen at the end of the frame (or after its delay).
    bool destroyPending() const { return m_destroyPending; }

    // Adds a component; on an object active in the hierarchy it wakes and enables at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    // Adds an already made component (the type registry uses this).
    Component& addComponent(std::unique_ptr<Component> component, std::uint8_t hooks);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Searches this object and then its children depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Searches this object and then its ancestors.
    template <class T>
    T* getComponentInParent() const;

    std::size_t componentCount() const { return m_components.size(); }
    Component& component(std::size_t index) const { return *m_components[index]; }

private:
    friend class World;
    friend class Transform;

    template <class Fn>
    bool visitDepthFirst(bool includeInactive, Fn&& fn) const;

    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::size_t m_index = 0; // place in the world's object list
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_survivesLoads = false;
    bool m_destroyPending = false;
    bool m_activationHeld = false; // created during a batch build: hooks wait for the batch to finish
};

namespace detail {

// Bits telling which per-step hooks a component type overrides, so the engine walks only those.
enum HookBits : std::uint8_t { kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4 };

// A type "inherits" a hook when naming it through the type still names Component's own. An override
// the engine cannot see (say, declared private) counts as an override, so it is never skipped.
template <class T>
constexpr std::uint8_t hookBits() {
    std::uint8_t bits = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::update), void (Component::*)()>; })
        bits |= kHookUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>; })
        bits |= kHookLateUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>; })
        bits |= kHookFixedUpdate;
    return bits;
}

} // namespace detail

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from df::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    addComponent(std::move(component), detail::hookBits<T>());
    return ref;
}

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : m_components) {
        if (c->m_destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components) {
        if (c->m_destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class Fn>
bool GameObject::visitDepthFirst(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !m_activeInHierarchy) return false;
    if (fn(*this)) return true;
    for (Transform* child : m_transform.children()) {
        if (child->gameObject().visitDepthFirst(includeInactive, fn)) return true;
    }
    return false;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visitDepthFirst(includeInactive, [&](const GameObject& o) { return (found = o.getComponent<T>()) != nullptr; });
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visitDepthFirst(includeInactive, [&](const GameObject& o) {
        for (T* t : o.getComponents<T>()) out.push_back(t);
        return false;
    });
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent()) {
        if (T* found = t->gameObject().getComponent<T>()) return found;
    }
    return nullptr;
}

} // namespace df
