// Events: invoking bindings and listeners, and reading, checking, writing and copying them as fields.
#include "platform/engine/event.h"

namespace df {
namespace {

using nlohmann::json;

// The argument kind a JSON value gives, or empty when no operation could take it.
bool argumentMatches(ArgumentKind kind, const json& value) {
    // Tells whether `value` can serve as an argument of `kind`. Nothing is converted between
    // kinds: the string "1" is no Int, and None accepts no value at all.
    switch (kind) {
    case ArgumentKind::Bool: return value.is_boolean();
    case ArgumentKind::Int:
        // Unsigned values get their own upper test because one beyond int64 turns negative when
        // read as signed: 18446744073709551615 reads as -1, passes the lower bound and is stopped
        // by the unsigned comparison. 2147483648 is refused too, being one past the largest int.
        return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
               (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                           : value.get<std::int64_t>() <= std::numeric_limits<int>::max());
    // Whole numbers count as well, so an operation taking a float accepts 2 as readily as 2.0.
    case ArgumentKind::Float: return value.is_number();
    case ArgumentKind::String: return value.is_string();
    case ArgumentKind::None: return false;
    }
    return false;
}

// Call it after argumentMatches has accepted the same kind and value: get() throws on a value of
// another type, and the cast to int relies on the range having been tested.
Argument argumentFrom(ArgumentKind kind, const json& value) {
    switch (kind) {
    case ArgumentKind::Bool: return Argument(value.get<bool>());
    case ArgumentKind::Int: return Argument(static_cast<int>(value.get<std::int64_t>()));
    case ArgumentKind::Float: return Argument(value.get<float>());
    case ArgumentKind::String: return Argument(value.get<std::string>());
    case ArgumentKind::None: break;
    }
    // None ends here with an empty argument. read() doesn't come this way, since argumentMatches
    // refuses None first.
    return {};
}

constexpr const char* kBindingKeys = "a binding key";

} // namespace

// Bindings run first, then listeners. size() is read again on each turn, so entries appended
// during the call are reached in that same call, and a clear() from inside ends the loops.
void Event::invoke(const Argument& argument) const {
    // Indexes, not iterators: an operation or listener may add to this very event.
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        // A copy, because an operation that adds a binding can make the vector reallocate, which
        // would leave a reference dangling. `given` may point into this copy, so it has to live
        // until the operation returns.
        const EventBinding binding = m_bindings[i];
        // addBinding() takes whatever it is given, so a binding may have no operation.
        if (!binding.op) continue;
        const Argument& given = binding.dynamic ? argument : binding.argument;
        if (binding.op->onObject()) {
            // The handle reads as null once its target has been destroyed; the binding then stays
            // in the list and is passed over.
            if (GameObject* object = binding.object.get()) binding.op->invoke(*object, given);
        } else if (Component* component = binding.component.get()) {
            binding.op->invoke(*component, given);
        }
    }
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        // Copied for the same reason as a binding: the function being run must survive a listener
        // that adds to the list or clears it.
        const auto listener = m_listeners[i];
        listener(argument);
    }
}

void Event::addListener(std::function<void()> listener) {
    // Wrapped to take and ignore the argument, so that both forms of listener share one list and
    // keep their order of addition.
    m_listeners.push_back([listener = std::move(listener)](const Argument&) { listener(); });
}

void Event::addListener(std::function<void(const Argument&)> listener) { m_listeners.push_back(std::move(listener)); }

// Unlike removeListeners(), this drops the bindings from the file too.
void Event::clear() {
    m_bindings.clear();
    m_listeners.clear();
}

namespace detail {

std::string EventCodec::expected() const { return "a list of bindings [{\"target\": \"@id:Type\", \"op\": \"name\"}]"; }

// Checks the written form without building a binding. A fault in one part doesn't stop the rest,
// so one pass can report a bad target in entry 0 and a bad argument in entry 3.
void EventCodec::check(const json& v, FieldCheck& c) const {
    if (!c.expectArray(v, expected())) return;
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto step = c.at(i);
        const json& binding = v[i];
        if (!c.expectObject(binding, "a binding {\"target\": \"@id:Type\", \"op\": \"name\", \"arg\": value}"))
            continue;
        c.onlyKeys(binding, {"target", "op", "arg"}, kBindingKeys);
        ReferenceTarget target;
        {
            // The braces end this step before "op" is entered, so that an error there is placed
            // beside "target" and not beneath it.
            auto at = c.at("target");
            if (!binding.contains("target")) {
                c.fail("a target \"@id\" or \"@id:Type\"", "nothing");
            } else if (auto text = c.readString(binding["target"])) {
                target = c.reference(*text);
            }
        }
        // Stays null unless the target is known to be an object or a component and has an
        // operation of that name. The argument is then left unchecked, as there is no kind to hold
        // it against.
        const OperationInfo* op = nullptr;
        {
            auto at = c.at("op");
            std::optional<std::string> name;
            if (!binding.contains("op")) {
                c.fail("the name of an operation", "nothing");
            } else {
                name = c.readString(binding["op"]);
            }
            if (name && target.kind == ReferenceTarget::Kind::Object) {
                op = OperationInfo::objectOperation(*name);
                if (!op) c.fail("an operation of a game object (SetActive, Destroy)", json(*name));
            } else if (name && target.kind == ReferenceTarget::Kind::Component) {
                op = target.type->operation(*name);
                if (!op)
                    c.fail("an operation of " + target.type->name() + " (" + target.type->operationNames() + ")",
                           json(*name));
            }
        }
        // Leaving "arg" out is no error, even for an operation that takes one: read() makes such a
        // binding dynamic.
        if (op && binding.contains("arg")) {
            auto at = c.at("arg");
            // Tested first to give a message of its own; argumentMatches would refuse None as
            // well, but the error would then ask for an argument of kind None.
            if (op->argument() == ArgumentKind::None) {
                c.fail("no argument (" + op->name() + " takes none)", binding["arg"]);
            } else if (!argumentMatches(op->argument(), binding["arg"])) {
                c.fail(std::string(argumentKindName(op->argument())) + " argument for " + op->name(), binding["arg"]);
            }
        }
    }
}

// Collects the bindings aside and replaces the event's list at the end. An entry with a fault is
// reported and left out while the others are kept; a value that is no array leaves the event as it
// was. Listeners are not touched.
void EventCodec::read(Event& out, const json& v, FieldRead& r) const {
    if (!r.expectArray(v, expected())) return;
    std::vector<EventBinding> bindings;
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto step = r.at(i);
        const json& entry = v[i];
        // The order matters: the keys are looked up after the entry is known to be an object, and
        // their types after they are known to exist.
        if (!r.expectObject(entry, "a binding") || !entry.contains("target") || !entry.contains("op") ||
            !entry["target"].is_string() || !entry["op"].is_string()) {
            r.fail("a binding with a target and an op", entry);
            continue;
        }
        EventBinding binding;
        // The lambda confines the "target" step to the resolving, so later errors of this entry
        // are not placed under it.
        const ResolvedReference target = [&] {
            auto at = r.at("target");
            return r.resolve(entry["target"].get<std::string>());
        }();
        const std::string& opName = entry["op"].get_ref<const std::string&>();
        // The component is tried first because a component's binding carries its object as well;
        // trying the object first would look the name up among the object operations.
        if (target.component) {
            const TypeInfo* type = target.component->typeInfo();
            // A component without type information leaves the operation null, which is reported
            // just below.
            binding.op = type ? type->operation(opName) : nullptr;
        } else if (target.object) {
            binding.op = OperationInfo::objectOperation(opName);
        } else {
            continue; // reported by resolve()
        }
        if (!binding.op) {
            auto at = r.at("op");
            r.fail("an operation of the target", json(opName));
            continue;
        }
        binding.object = target.object;
        binding.component = target.component;
        if (entry.contains("arg")) {
            // An argument given to an operation that takes none fails here too, since None matches
            // no value.
            if (!argumentMatches(binding.op->argument(), entry["arg"])) {
                auto at = r.at("arg");
                r.fail(std::string(argumentKindName(binding.op->argument())) + " argument for " + opName, entry["arg"]);
                continue;
            }
            binding.argument = argumentFrom(binding.op->argument(), entry["arg"]);
        } else {
            // For an operation taking a float, "arg": 0.5 fixes 0.5 for every invocation, while no
            // "arg" passes on what invoke() is given. An operation without an argument is never
            // dynamic.
            binding.dynamic = binding.op->argument() != ArgumentKind::None;
        }
        bindings.push_back(std::move(binding));
    }
    out.m_bindings = std::move(bindings);
}

// Writes the form read() takes, bindings only: listeners are code and have no place in a file.
json EventCodec::write(const Event& v) const {
    json out = json::array();
    for (const EventBinding& b : v.bindings()) {
        json entry = json::object();
        // The operation decides which handle is described, because a component's binding holds its
        // object too and writing that would lose the component.
        entry["target"] =
            b.op && b.op->onObject() ? describeReference(b.object.get()) : describeReference(b.component.get());
        entry["op"] = b.op ? b.op->name() : std::string();
        // A dynamic binding is written without "arg", which is what makes read() mark it dynamic
        // again.
        if (!b.dynamic && b.argument.kind() != ArgumentKind::None) entry["arg"] = b.argument.toJson();
        out.push_back(std::move(entry));
    }
    return out;
}

void EventCodec::copy(Event& to, const Event& from, const Remap& remap) const {
    // File bindings go with the clone, retargeted; code listeners belong to whoever added them and stay.
    std::vector<EventBinding> bindings = from.m_bindings;
    for (EventBinding& b : bindings) {
        // A null result from the lookup or the cast gives an empty handle. The binding keeps its
        // place in the list, and invoke() passes over it.
        b.object = dynamic_cast<GameObject*>(remapped(b.object.get(), remap));
        b.component = dynamic_cast<Component*>(remapped(b.component.get(), remap));
    }
    to.m_bindings = std::move(bindings);
}

} // namespace detail
} // namespace df
