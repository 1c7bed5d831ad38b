// Events: an ordered list of bindings from a file (a target, an operation, an argument) and listeners added
// by code, all called when the event is invoked.
#pragma once

#include "platform/engine/schema.h"

#include <functional>
#include <vector>

namespace df {

struct EventBinding {
    Handle<GameObject> object;   // the target object; for a component binding, the component's object
    Handle<Component> component; // empty for object operations (SetActive, Destroy)
    const OperationInfo* op = nullptr;
    Argument argument;    // the fixed argument written in the file
    bool dynamic = false; // written without one: takes the argument the event is invoked with
};

class Event {
public:
    // Calls every binding whose target still exists, in order, then the code listeners in order of addition.
    void invoke() const { invoke(Argument{}); }
    // Dynamic bindings and listeners get `argument` (a slider's value, say); the others their fixed one.
    void invoke(const Argument& argument) const;

    void addBinding(EventBinding binding) { m_bindings.push_back(std::move(binding)); }
    void addListener(std::function<void()> listener);
    void addListener(std::function<void(const Argument&)> listener);
    void removeListeners() { m_listeners.clear(); }
    void clear();

    const std::vector<EventBinding>& bindings() const { return m_bindings; }
    std::size_t listenerCount() const { return m_listeners.size(); }
    bool empty() const { return m_bindings.empty() && m_listeners.empty(); }

private:
    friend struct detail::EventCodec;

    std::vector<EventBinding> m_bindings;
    std::vector<std::function<void(const Argument&)>> m_listeners;
};

} // namespace df
