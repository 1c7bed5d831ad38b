// The schema: arguments, operations, field codecs, types and the registry.
#include "platform/engine/schema.h"

#include "platform/engine/assert.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace df {
namespace {

using nlohmann::json;

// Registration mistakes are bugs in the code that registers: say which, then stop.
[[noreturn]] void registrationError(const std::string& text) {
    // Logged before assertFailed, because that call ends the function by stopping the program or
    // by throwing. When it throws while a type is being described, TypeRegistry::describeType
    // catches the exception and removes the half-made type.
    log::error("type registration: " + text);
    assertFailed("type registration", text.c_str(), __FILE__, __LINE__);
}

std::string joinNames(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

// --- Arguments

const char* argumentKindName(ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::None: return "no argument";
    case ArgumentKind::Bool: return "a boolean";
    case ArgumentKind::Int: return "a whole number";
    case ArgumentKind::Float: return "a number";
    case ArgumentKind::String: return "a string";
    }
    // Reached only by a value outside the enumeration, since each of the five kinds returns above.
    return "an argument";
}

bool Argument::asBool() const {
    // kind() is the index of the variant's alternative, so ArgumentKind must list its values in
    // the order of m_value's alternatives. If the two orders differed, std::get would throw here
    // and in the other readers.
    switch (kind()) {
    case ArgumentKind::Bool: return std::get<bool>(m_value);
    case ArgumentKind::Int: return std::get<int>(m_value) != 0;
    case ArgumentKind::Float: return std::get<float>(m_value) != 0.0f;
    default: return false;
    }
}

int Argument::asInt() const {
    switch (kind()) {
    case ArgumentKind::Bool: return std::get<bool>(m_value) ? 1 : 0;
    case ArgumentKind::Int: return std::get<int>(m_value);
    case ArgumentKind::Float: {
        // Widened to double so that both int limits are exact. As a float, 2147483647 would round
        // up to 2147483648, which no longer fits an int. With doubles, 1e10 clamps to 2147483647.
        const double f = std::get<float>(m_value);
        // NaN is the one value unequal to itself. It would pass through std::clamp unchanged, and
        // lround has no defined result for it.
        if (!(f == f)) return 0; // NaN
        const double clamped = std::clamp(f, static_cast<double>(std::numeric_limits<int>::min()),
                                          static_cast<double>(std::numeric_limits<int>::max()));
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<int>(std::lround(clamped));
    }
    default: return 0;
    }
}

float Argument::asFloat() const {
    switch (kind()) {
    case ArgumentKind::Bool: return std::get<bool>(m_value) ? 1.0f : 0.0f;
    // A float holds whole numbers exactly up to 16777216; beyond that the nearest float is taken,
    // so 16777217 reads as 16777216.
    case ArgumentKind::Int: return static_cast<float>(std::get<int>(m_value));
    case ArgumentKind::Float: return std::get<float>(m_value);
    default: return 0.0f;
    }
}

const std::string& Argument::asString() const {
    // Static, so that the reference returned for the other kinds outlives the call. For a string
    // the reference points into this argument and lasts only as long as its value does.
    static const std::string empty;
    return kind() == ArgumentKind::String ? std::get<std::string>(m_value) : empty;
}

std::optional<Argument> Argument::convertedTo(ArgumentKind target) const {
    // An operation without an argument accepts whatever the event carries, strings included, and
    // drops it.
    if (target == ArgumentKind::None) return Argument{};
    const ArgumentKind from = kind();
    if (target == ArgumentKind::String) {
        // No argument becomes "" through asString(); a bool or a number is refused rather than
        // formatted as text.
        if (from == ArgumentKind::String || from == ArgumentKind::None) return Argument(asString());
        return std::nullopt;
    }
    if (from == ArgumentKind::String) return std::nullopt;
    // What is left is nothing, a bool or a number, and the readers above cover each of them: 2.6
    // becomes 3 for Int and true for Bool, and no argument becomes false, 0 or 0.0.
    switch (target) {
    case ArgumentKind::Bool: return Argument(asBool());
    case ArgumentKind::Int: return Argument(asInt());
    default: return Argument(asFloat());
    }
}

json Argument::toJson() const {
    switch (kind()) {
    case ArgumentKind::Bool: return std::get<bool>(m_value);
    case ArgumentKind::Int: return std::get<int>(m_value);
    case ArgumentKind::Float: return floatToJson(std::get<float>(m_value));
    case ArgumentKind::String: return std::get<std::string>(m_value);
    default: return nullptr;
    }
}

// --- Operations

bool OperationInfo::convert(const Argument& argument, Argument& converted) const {
    // On failure `converted` is left untouched and the caller must not call the invoker. The
    // warning names both kinds so that the faulty binding can be found in the content.
    auto c = argument.convertedTo(m_argument);
    if (!c) {
        log::warning("operation " + m_name + " takes " + argumentKindName(m_argument) + ", not " +
                     argumentKindName(argument.kind()) + ": call skipped");
        return false;
    }
    converted = std::move(*c);
    return true;
}

void OperationInfo::invoke(Component& target, const Argument& argument) const {
    // The invoker gets an untyped pointer and casts it back without a check, so the kind of target
    // has to be settled before the call.
    DF_ASSERT(!m_onObject, "an object operation is invoked on a game object");
    Argument converted;
    // The address is taken from a Component&, so the void* holds a Component*. The invoker built
    // by TypeBuilder::op casts back to exactly that before going on to its own type; passing a
    // derived pointer here could give a wrong address.
    if (convert(argument, converted)) m_invoker(static_cast<void*>(&target), converted);
}

void OperationInfo::invoke(GameObject& target, const Argument& argument) const {
    DF_ASSERT(m_onObject, "a component operation is invoked on a component");
    Argument converted;
    if (convert(argument, converted)) m_invoker(static_cast<void*>(&target), converted);
}

const std::vector<const OperationInfo*>& OperationInfo::objectOperations() {
    // Function-local statics are built on the first call and last until the program exits, so the
    // pointers in `all`, and those objectOperation() returns, can be kept.
    static const OperationInfo setActive("SetActive", ArgumentKind::Bool, true, [](void* target, const Argument& a) {
        static_cast<GameObject*>(target)->setActive(a.asBool());
    });
    static const OperationInfo destroy("Destroy", ArgumentKind::None, true, [](void* target, const Argument&) {
        GameObject& object = *static_cast<GameObject*>(target);
        object.world().destroy(object);
    });
    static const std::vector<const OperationInfo*> all{&setActive, &destroy};
    return all;
}

const OperationInfo* OperationInfo::objectOperation(std::string_view name) {
    for (const OperationInfo* op : objectOperations()) {
        if (op->name() == name) return op;
    }
    return nullptr;
}

// --- Contexts

ReferenceTarget FieldCheck::reference(const std::string& text) {
    // The default result has Kind::None, which tells the calling codec that the error is already
    // reported, so it adds no second one.
    fail("a value without references (they belong in scene and template files)", jsonQuote(text));
    return {};
}

void FieldCheck::checkTemplate(const std::string& name) {
    if (!m_catalog || m_assetDir.empty()) return; // no folder to look in
    if (!m_catalog->exists(m_assetDir, "template", name))
        fail("the name of a template under prefabs/", jsonQuote(name));
}

void FieldCheck::checkAsset(std::string_view kind, const std::string& name) {
    if (!m_catalog || m_assetDir.empty()) return;
    // An unknown kind and a missing asset get different messages, since the first is cured by
    // correcting the kind and the second by correcting the name or adding the asset.
    if (!m_catalog->hasKind(kind)) {
        fail("a known asset kind (" + m_catalog->kindNames() + ")", jsonQuote(kind));
    } else if (!m_catalog->exists(m_assetDir, kind, name)) {
        fail("the name of a " + std::string(kind) + " asset", jsonQuote(name));
    }
}

ResolvedReference FieldRead::resolve(const std::string& text) {
    // Both pointers stay null in the result, so the reference codecs set their handle to null
    // without reporting again.
    fail("a value without references (they belong in scene and template files)", jsonQuote(text));
    return {};
}

json describeReference(const GameObject* object) {
    if (!object) return nullptr;
    std::vector<const GameObject*> chain;
    // Collected from the object up to its root, then walked backwards to put the root first: a
    // Wheel under a Car gives "Car/Wheel".
    for (const Transform* t = &object->transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name();
    return path;
}

json describeReference(const Component* component) {
    if (!component) return nullptr;
    const TypeInfo* type = component->typeInfo();
    // The address of a reference is not null, so the inner call yields a string and get() cannot
    // fail. A component without a registered type is shown as "Component".
    return describeReference(&component->gameObject()).get<std::string>() + ":" + (type ? type->name() : "Component");
}

// --- Codecs

namespace detail {

void BoolCodec::read(bool& out, const json& v, FieldRead& r) const {
    // A value that cannot be read comes back empty after the reader has noted the error, and the
    // field keeps what it had. The number, string and vector codecs below work the same way.
    if (auto b = r.readBool(v)) out = *b;
}
void IntCodec::read(int& out, const json& v, FieldRead& r) const {
    if (auto n = r.readInt(v)) out = *n;
}
void FloatCodec::read(float& out, const json& v, FieldRead& r) const {
    if (auto f = r.readFloat(v)) out = *f;
}
void DoubleCodec::read(double& out, const json& v, FieldRead& r) const {
    if (auto d = r.readDouble(v)) out = *d;
}
void StringCodec::read(std::string& out, const json& v, FieldRead& r) const {
    if (auto s = r.readString(v)) out = std::move(*s);
}

void AssetCodec::check(const json& v, FieldCheck& c) const {
    // null and "" both mean no asset and need no lookup. The type is tested before get_ref, which
    // throws when the value is not a string.
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return;
    if (!v.is_string() || !isAssetName(v.get_ref<const std::string&>())) {
        c.fail(expected() + " or null", v);
        return;
    }
    c.checkAsset(kind, v.get<std::string>());
}

void AssetCodec::read(std::string& out, const json& v, FieldRead& r) const {
    // null clears the name, whereas a value of the wrong type leaves the old name in place.
    if (v.is_null()) {
        out.clear();
    } else if (auto s = r.readString(v)) {
        out = std::move(*s);
    }
}

void Vec2Codec::read(glm::vec2& out, const json& v, FieldRead& r) const {
    if (auto x = r.readVec2(v)) out = *x;
}
json Vec2Codec::write(const glm::vec2& v) const { return json::array({floatToJson(v.x), floatToJson(v.y)}); }

void Vec3Codec::read(glm::vec3& out, const json& v, FieldRead& r) const {
    if (auto x = r.readVec3(v)) out = *x;
}
json Vec3Codec::write(const glm::vec3& v) const {
    return json::array({floatToJson(v.x), floatToJson(v.y), floatToJson(v.z)});
}

void Vec4Codec::read(glm::vec4& out, const json& v, FieldRead& r) const {
    if (auto x = r.readVec4(v)) out = *x;
}
json Vec4Codec::write(const glm::vec4& v) const {
    return json::array({floatToJson(v.x), floatToJson(v.y), floatToJson(v.z), floatToJson(v.w)});
}

void RotationCodec::read(glm::quat& out, const json& v, FieldRead& r) const {
    // The field stores only the quaternion, so write() works the angles out again. They may differ
    // from those in the file while meaning the same turn, as 0 and 360 degrees do.
    if (auto e = r.readVec3(v)) out = fromEuler(*e);
}
json RotationCodec::write(const glm::quat& v) const {
    const glm::vec3 e = toEuler(v);
    return json::array({floatToJson(e.x), floatToJson(e.y), floatToJson(e.z)});
}

void TemplateCodec::check(const json& v, FieldCheck& c) const {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return;
    if (!v.is_string() || !isAssetName(v.get_ref<const std::string&>())) {
        c.fail(expected() + " or null", v);
        return;
    }
    c.checkTemplate(v.get<std::string>());
}

void TemplateCodec::read(TemplateRef& out, const json& v, FieldRead& r) const {
    if (v.is_null()) {
        out.name.clear();
    } else if (auto s = r.readString(v)) {
        out.name = std::move(*s);
    }
}

void ObjectRefCodec::check(const json& v, FieldCheck& c) const {
    if (v.is_null()) return;
    if (!v.is_string()) {
        c.fail(expected(), v);
        return;
    }
    const ReferenceTarget target = c.reference(v.get<std::string>());
    // `type` is read only for a Component target, so an override of reference() that returns that
    // kind must also set the type. Kind::None falls through, as its error is already reported.
    if (target.kind == ReferenceTarget::Kind::Component)
        c.fail("a reference to an object (\"@id\" or \"@id/child/path\")",
               describeJson(v) + " (a " + target.type->name() + ")");
}

void ObjectRefCodec::read(Handle<GameObject>& out, const json& v, FieldRead& r) const {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_string()) {
        r.fail(expected(), v);
        return;
    }
    const ResolvedReference found = r.resolve(v.get<std::string>());
    if (found.component) r.fail("a reference to an object", v);
    // A reference that names a component, or one that did not resolve, empties the handle. A value
    // that is not a string returned earlier and left it alone.
    out = found.component ? nullptr : found.object;
}

void ObjectRefCodec::copy(Handle<GameObject>& to, const Handle<GameObject>& from, const Remap& remap) const {
    // A handle into the tree being cloned moves to the clone's object, and one pointing outside
    // keeps its target. The cast is needed because Remap deals in EngineObject; a null handle
    // stays null.
    to = dynamic_cast<GameObject*>(remapped(from.get(), remap));
}

void checkComponentReference(const json& v, FieldCheck& c, const TypeInfo* required, std::string_view name) {
    if (v.is_null()) return;
    const std::string wanted = "a reference to a " + std::string(name);
    if (!v.is_string()) {
        c.fail(wanted + " or null", v);
        return;
    }
    const ReferenceTarget target = c.reference(v.get<std::string>());
    // With `required` null any component passes. Otherwise isA() also accepts types derived from
    // the required one, so a field for a base type can name a derived component.
    if (target.kind == ReferenceTarget::Kind::Object) {
        c.fail(wanted + " (\"@id:" + (required ? std::string(name) : "Type") + "\")", v);
    } else if (target.kind == ReferenceTarget::Kind::Component && required && !target.type->isA(*required)) {
        c.fail(wanted, describeJson(v) + " (a " + target.type->name() + ")");
    }
}

Component* readComponentReference(const json& v, FieldRead& r) {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) {
        r.fail("a reference to a component or null", v);
        return nullptr;
    }
    const ResolvedReference found = r.resolve(v.get<std::string>());
    // When resolve() failed both pointers are null and the error is already reported, so only a
    // found object without a component is an error here. Whether the component has the wanted type
    // is tested by ComponentRefCodec::read, with a dynamic_cast.
    if (found.object && !found.component) r.fail("a reference to a component", v);
    return found.component;
}

// null is handled here, so a Remap function is not called with it.
EngineObject* remapped(EngineObject* object, const Remap& remap) { return object ? remap(object) : nullptr; }

std::string EnumNames::expected() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    return "one of " + joinNames(names) + " (or its number)";
}

std::optional<std::int64_t> EnumNames::parse(const json& v, JsonReader& reader) const {
    // Names must match exactly and numbers must be JSON integers. With Low = 0 and High = 1,
    // "High" and 1 both give 1, while "high", 1.0 and 2 are refused.
    for (const auto& [name, value] : values) {
        if (v.is_string() && v.get_ref<const std::string&>() == name) return value;
        if (v.is_number_integer() && v.get<std::int64_t>() == value) return value;
    }
    reader.fail(expected(), v);
    return std::nullopt;
}

json EnumNames::write(std::int64_t value) const {
    // If two names share a number, both can be read but the first one listed is written. A number
    // without a name is written as it is.
    for (const auto& [name, v] : values) {
        if (v == value) return name;
    }
    return value;
}

const TypeInfo& recordType(const TypeInfo* info) {
    // The slot is null until the record is registered. TypeBuilder::field asks for the type of a
    // direct record field, so a wrong order shows up at registration; readRecord and writeRecord
    // come through here as well.
    if (!info)
        registrationError("a record field's type is not registered: register records before the types using them");
    return *info;
}

void checkRecord(const TypeInfo& type, const json& v, FieldCheck& c) {
    if (c.expectObject(v, "an object of " + type.name() + " fields")) type.checkFields(v, c);
}

void checkAssetKind(const AssetCatalog& catalog, std::string_view kind, const std::string& field) {
    // Runs while the field is being described, so asset kinds must be in the catalog before the
    // types that name them are registered.
    if (!catalog.hasKind(kind))
        registrationError("field " + field + " names the asset kind \"" + std::string(kind) +
                          "\", which nothing registered (known: " + catalog.kindNames() + ")");
}

} // namespace detail

// --- Types

bool TypeInfo::isA(const TypeInfo& other) const {
    // Types are compared by address, which works because the registry holds one TypeInfo for each
    // C++ type. The walk starts at this type, so a type is itself.
    for (const TypeInfo* t = this; t; t = t->m_base) {
        if (t == &other) return true;
    }
    return false;
}

// Only component registration sets a factory, so a record type gives null.
std::unique_ptr<Component> TypeInfo::create() const { return m_factory ? m_factory() : nullptr; }

Component& TypeInfo::addTo(GameObject& object) const {
    DF_ASSERT(m_component, "only component types are added to objects");
    return object.addComponent(create(), m_hooks);
}

std::vector<const FieldInfo*> TypeInfo::fields() const {
    std::vector<const TypeInfo*> chain;
    // Runs from this type to its root base; reading the chain backwards then puts inherited fields
    // first. The pointers stay owned by the types that declare the fields.
    for (const TypeInfo* t = this; t; t = t->m_base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& f : (*it)->m_fields) out.push_back(f.get());
    }
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
    // addField() and setBase() refuse a name that is already used in the chain, so the direction
    // of the search does not change which field is found.
    for (const TypeInfo* t = this; t; t = t->m_base) {
        for (const auto& f : t->m_fields) {
            if (f->name() == name) return f.get();
        }
    }
    return nullptr;
}

std::vector<const OperationInfo*> TypeInfo::operations() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->m_base) chain.push_back(t);
    std::vector<const OperationInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& op : (*it)->m_operations) out.push_back(op.get());
    }
    return out;
}

const OperationInfo* TypeInfo::operation(std::string_view name) const {
    // Searches from this type towards its bases, so the nearest declaration is returned.
    for (const TypeInfo* t = this; t; t = t->m_base) {
        for (const auto& op : t->m_operations) {
            if (op->name() == name) return op.get();
        }
    }
    return nullptr;
}

std::string TypeInfo::fieldNames() const {
    std::vector<std::string> names;
    for (const FieldInfo* f : fields()) names.push_back(f->name());
    return joinNames(names);
}

std::string TypeInfo::operationNames() const {
    std::vector<std::string> names;
    for (const OperationInfo* op : operations()) names.push_back(op->name());
    return joinNames(names);
}

void TypeInfo::checkFields(const json& values, FieldCheck& check) const {
    if (!check.expectObject(values, "an object of " + m_name + " fields")) return;
    for (const auto& [key, value] : values.items()) {
        // Held in a variable so that it lasts through the nested check and errors are placed under
        // this key; as a temporary it would be gone before f->check runs.
        auto step = check.at(key);
        if (const FieldInfo* f = field(key)) {
            f->check(value, check);
        } else {
            check.fail("a field of " + m_name + " (" + fieldNames() + ")", jsonQuote(key));
        }
    }
}

void* TypeInfo::asDeclaring(void* instance, const TypeInfo& declaring) const {
    if (m_component) return instance; // always passed as Component*
    const TypeInfo* t = this;
    // Converting to a base can shift the address, so a record is converted one level at a time.
    // For a record C based on B based on A, a field of A applies C's m_toBase and then B's. A
    // field of the type itself takes no step.
    while (t && t != &declaring) {
        // The conversion belongs to the derived type, so it has to run before `t` moves on to the
        // base.
        instance = t->m_toBase(instance);
        t = t->m_base;
    }
    return instance;
}

void TypeInfo::readAt(void* instance, const json& values, FieldRead& read) const {
    // `values` must already be known to be an object, which readFields() and RecordAccess::read
    // ensure. Fields it does not name keep their values, and a nested record comes back into this
    // function through its codec.
    for (const auto& [key, value] : values.items()) {
        auto step = read.at(key);
        if (const FieldInfo* f = field(key)) {
            f->read(asDeclaring(instance, f->owner()), value, read);
        } else {
            read.fail("a field of " + m_name + " (" + fieldNames() + ")", jsonQuote(key));
        }
    }
}

json TypeInfo::writeAt(const void* instance) const {
    // Started as an object so that a type without fields writes {} rather than null.
    json out = json::object();
    // The const_cast only lets reading and writing share asDeclaring(); the codecs receive the
    // value as const.
    for (const FieldInfo* f : fields()) out[f->name()] = f->write(asDeclaring(const_cast<void*>(instance), f->owner()));
    return out;
}

void TypeInfo::copyAt(void* to, const void* from, const Remap& remap) const {
    // Both instances must be of this type or derived from it, since the same conversion is applied
    // to each. References go through `remap`; other values are plainly assigned.
    for (const FieldInfo* f : fields())
        f->copy(asDeclaring(to, f->owner()), asDeclaring(const_cast<void*>(from), f->owner()), remap);
}

void TypeInfo::readFields(Component& component, const json& values, FieldRead& read) const {
    // asDeclaring() hands a component pointer on unchanged, so the void* must be made from a
    // Component&. For a record type it would be taken for the record itself, hence the same test
    // in writeFields and copyFields.
    DF_ASSERT(m_component, "readFields(Component&) is for component types");
    if (read.expectObject(values, "an object of " + m_name + " fields"))
        readAt(static_cast<void*>(&component), values, read);
}

json TypeInfo::writeFields(const Component& component) const {
    DF_ASSERT(m_component, "writeFields(Component&) is for component types");
    return writeAt(static_cast<const void*>(&component));
}

void TypeInfo::copyFields(Component& to, const Component& from, const Remap& remap) const {
    DF_ASSERT(m_component, "copyFields(Component&) is for component types");
    copyAt(static_cast<void*>(&to), static_cast<const void*>(&from), remap);
}

void TypeInfo::addField(std::unique_ptr<FieldInfo> f) {
    const std::string& name = f->name();
    // A leading '@' is refused for every type, but "type" only for components, so a record may
    // have a field of that name. The empty test comes first to keep name[0] meaningful.
    if (name.empty() || name[0] == '@' || (m_component && name == "type"))
        registrationError(m_name + " cannot have a field named \"" + name + "\" (files reserve it)");
    // The search includes the bases, so a clash with an inherited field is caught when base() was
    // called before field().
    if (field(name)) registrationError(m_name + " has two fields named " + name);
    // Set before the field can be found, because owner() dereferences it and reading, writing and
    // copying use it to convert the instance.
    f->m_owner = this;
    m_fields.push_back(std::move(f));
}

void TypeInfo::addOperation(std::unique_ptr<OperationInfo> op) {
    if (operation(op->name())) registrationError(m_name + " has two operations named " + op->name());
    m_operations.push_back(std::move(op));
}

void TypeInfo::setBase(const TypeInfo* base, void* (*toBase)(void*)) {
    // registrationError() does not return, so `base` can be dereferenced below. It is null when
    // the base type's slot has not been filled yet.
    if (!base) registrationError("the base of " + m_name + " is not registered: register it first");
    // Components are passed as Component* and records as themselves, so one chain cannot mix the
    // two.
    if (base->m_component != m_component)
        registrationError(m_name + " and its base must both be components or records");
    // Naming the same base twice is accepted.
    if (m_base && m_base != base) registrationError(m_name + " lists two bases");
    // Covers fields described before base() was called, which addField() could not compare with
    // the base. Together the two checks work in either order.
    for (const auto& f : m_fields) {
        if (base->field(f->name())) registrationError(m_name + "." + f->name() + " hides a field of its base");
    }
    m_base = base;
    m_toBase = toBase;
}

// --- Registry

TypeRegistry& TypeRegistry::global() {
    // Built on first use, so it is ready whenever the first registration runs.
    static TypeRegistry registry;
    return registry;
}

TypeInfo* TypeRegistry::existing(const std::string& name, std::type_index cppType) {
    for (const auto& t : m_types) {
        // A name and a C++ type must belong together. Registering the same pair again returns the
        // existing type without describing it again; a known name with another type, or a known
        // type with another name, stops with an error.
        if (t->m_name == name) {
            if (t->m_cppType != cppType) registrationError("two different types are registered as " + name);
            return t.get();
        }
        if (t->m_cppType == cppType) registrationError("one type is registered as " + t->m_name + " and as " + name);
    }
    return nullptr;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index cppType, bool component) {
    // References use '@' and ':' as marks, as in "@id:Type", so a type name containing either
    // could not be told apart from the rest.
    if (!isAssetName(name) || name.find(':') != std::string::npos || name.find('@') != std::string::npos)
        registrationError("\"" + name + "\" cannot name a type in files");
    // Each type has its own allocation, so its address holds while the vector grows; TypeSlot,
    // m_base and the fields' owners keep that address. Plain new is used because the constructor
    // is private and make_unique cannot reach it.
    m_types.push_back(std::unique_ptr<TypeInfo>(new TypeInfo(std::move(name), cppType, component)));
    return *m_types.back();
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : m_types) {
        if (t->m_name == name) return t.get();
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
    // Listed in order of registration, which puts a base before the types derived from it.
    std::vector<const TypeInfo*> out;
    for (const auto& t : m_types) out.push_back(t.get());
    return out;
}

json inspect(const Component& component) {
    // typeInfo() is virtual, so a component seen through its base class still shows the fields of
    // its actual type.
    const TypeInfo* type = component.typeInfo();
    return type ? type->writeFields(component) : json(nullptr);
}

} // namespace df
