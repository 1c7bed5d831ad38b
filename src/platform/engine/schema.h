// The schema: registered component and record types, their fields (read from files, written for the
// inspector, copied when an object tree is cloned) and the operations level content binds to events.
#pragma once

#include "platform/engine/asset_catalog.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/game_object.h"
#include "platform/engine/json_reader.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace df {

class Event;
class TypeInfo;
class TypeRegistry;
template <class T>
class TypeBuilder;

namespace detail {

// The registered type of a C++ type, set once by TypeRegistry; null while it is not registered.
template <class T>
struct TypeSlot {
    static inline const TypeInfo* info = nullptr;
};

} // namespace detail

// Declares, in a component's class body, that the component has a registered type: typeInfo() returns it.
// Access after it is public.
#define DF_TYPE(Type)                                                                                         \
public:                                                                                                       \
    static const ::df::TypeInfo* staticTypeInfo() { return ::df::detail::TypeSlot<Type>::info; }              \
    const ::df::TypeInfo* typeInfo() const override {                                                         \
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(*this)>, Type>, "DF_TYPE names its class"); \
        return ::df::detail::TypeSlot<Type>::info;                                                            \
    }

// --- Values that fields hold besides numbers, strings, vectors, rotations and handles

// The name of an object template under prefabs/; a file that sets one is checked to have it.
struct TemplateRef {
    std::string name; // empty: none
    bool empty() const { return name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

// --- Operations and their argument

enum class ArgumentKind : std::uint8_t { None, Bool, Int, Float, String };

// "no argument", "a boolean", "a whole number", "a number" or "a string".
const char* argumentKindName(ArgumentKind kind);

// The argument an event passes to an operation: nothing, a bool, an int, a float or a string.
class Argument {
public:
    Argument() = default;
    Argument(bool value) : m_value(value) {}
    Argument(int value) : m_value(value) {}
    Argument(float value) : m_value(value) {}
    Argument(double value) : m_value(static_cast<float>(value)) {}
    Argument(std::string value) : m_value(std::move(value)) {}
    Argument(const char* value) : m_value(std::string(value)) {}

    ArgumentKind kind() const { return static_cast<ArgumentKind>(m_value.index()); }
    // Numbers and booleans read as each other (a float rounds to the nearest int); anything else reads as
    // zero, false or "".
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    const std::string& asString() const;
    // This argument as an operation taking `target` takes it, or empty when it cannot be: a string is never a
    // number and a number never a string. No argument converts to every kind's zero.
    std::optional<Argument> convertedTo(ArgumentKind target) const;
    nlohmann::json toJson() const;

    friend bool operator==(const Argument&, const Argument&) = default;

private:
    std::variant<std::monostate, bool, int, float, std::string> m_value;
};

// A member function of a component type that events may call, with at most one argument; or one of the
// operations every object has ("SetActive" with a bool, "Destroy" with none).
class OperationInfo {
public:
    using Invoker = std::function<void(void* target, const Argument& argument)>;

    OperationInfo(std::string name, ArgumentKind argument, bool onObject, Invoker invoker)
        : m_name(std::move(name)), m_invoker(std::move(invoker)), m_argument(argument), m_onObject(onObject) {}

    const std::string& name() const { return m_name; }
    ArgumentKind argument() const { return m_argument; }
    // An operation of every game object rather than of a component type.
    bool onObject() const { return m_onObject; }

    // Calls it with the argument converted to its kind; an argument that does not convert is refused with
    // a warning. The target must be of the type the operation was found on.
    void invoke(Component& target, const Argument& argument = {}) const;
    void invoke(GameObject& target, const Argument& argument = {}) const;

    static const OperationInfo* objectOperation(std::string_view name);
    static const std::vector<const OperationInfo*>& objectOperations();

private:
    bool convert(const Argument& argument, Argument& converted) const;

    std::string m_name;
    Invoker m_invoker;
    ArgumentKind m_argument;
    bool m_onObject;
};

// --- Checking, reading and copying field values

// What a reference in a file names, once checked.
struct ReferenceTarget {
    enum class Kind : std::uint8_t { None, Object, Component };
    Kind kind = Kind::None;         // None: it names nothing, and the error is already reported
    const TypeInfo* type = nullptr; // the registered type of the component it names
};

// Checks field values taken from a file before anything is built. Scene and template loading resolve
// references against the file; this base refuses references, and checks template and asset names only
// when given an asset folder.
class FieldCheck : public JsonReader {
public:
    FieldCheck(std::string file, std::vector<LoadError>& errors, const AssetCatalog* catalog = nullptr,
               std::filesystem::path assetDir = {})
        : JsonReader(std::move(file), errors), m_catalog(catalog), m_assetDir(std::move(assetDir)) {}

    // "@id", "@id/child/path", "@id:Type" or "@id/child/path:Type".
    virtual ReferenceTarget reference(const std::string& text);
    virtual void checkTemplate(const std::string& name);
    virtual void checkAsset(std::string_view kind, const std::string& name);

protected:
    const AssetCatalog* m_catalog;
    std::filesystem::path m_assetDir;
};

// What a reference resolves to while a file's objects are being built.
struct ResolvedReference {
    GameObject* object = nullptr;
    Component* component = nullptr; // set when it names a component; object is then the component's object
};

// Reads field values into instances. Values are checked again as they are read, so that reading a record
// from any JSON is as strict as loading a scene; references resolve only while a scene or template is
// being built.
class FieldRead : public JsonReader {
public:
    using JsonReader::JsonReader;
    virtual ResolvedReference resolve(const std::string& text);
};

// Maps an object or component of a tree being cloned to its clone; anything outside the tree to itself.
using Remap = std::function<EngineObject*(EngineObject*)>;

enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Enum,
    Float,
    Double,
    String,
    Asset,
    Vec2,
    Vec3,
    Vec4,
    Rotation,
    ObjectRef,
    ComponentRef,
    Template,
    Event,
    Record,
    List
};

// One field of a registered type: its name, its kind, and how to check, read, write and copy it.
class FieldInfo {
public:
    FieldInfo(std::string name, FieldKind kind) : m_name(std::move(name)), m_kind(kind) {}
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;
    virtual ~FieldInfo() = default;

    const std::string& name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    // The type that declares it (a base of the type it is looked up on, for inherited fields).
    const TypeInfo& owner() const { return *m_owner; }
    // What a value in a file must look like, as error messages say it.
    virtual std::string expected() const = 0;
    virtual void check(const nlohmann::json& value, FieldCheck& check) const = 0;

    // Instances are passed as their owner's TypeInfo hands them over: see TypeInfo::readFields.
    virtual void read(void* instance, const nlohmann::json& value, FieldRead& read) const = 0;
    virtual nlohmann::json write(const void* instance) const = 0;
    virtual void copy(void* to, const void* from, const Remap& remap) const = 0;

private:
    friend class TypeInfo;
    std::string m_name;
    FieldKind m_kind;
    const TypeInfo* m_owner = nullptr;
};

// --- Types

class TypeInfo {
public:
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    const std::string& name() const { return m_name; }
    bool isComponent() const { return m_component; }
    // A component type with an enabled flag (a Behaviour), which files may set with "enabled".
    bool isBehaviour() const { return m_behaviour; }
    const TypeInfo* base() const { return m_base; }
    // This type, or derived from it through listed bases.
    bool isA(const TypeInfo& other) const;

    // Components: a fresh default instance, and the per-step hooks it overrides.
    std::unique_ptr<Component> create() const;
    std::uint8_t hookBits() const { return m_hooks; }
    Component& addTo(GameObject& object) const;

    // Inherited fields and operations come first; lookups search the bases too.
    std::vector<const FieldInfo*> fields() const;
    const FieldInfo* field(std::string_view name) const;
    std::vector<const OperationInfo*> operations() const;
    const OperationInfo* operation(std::string_view name) const;
    // "a, b, c" for error messages.
    std::string fieldNames() const;
    std::string operationNames() const;

    // `values` is a JSON object of field values by name. Checking reports unknown fields and bad values
    // at their keys; reading assigns the fields it names and leaves the others as they are.
    void checkFields(const nlohmann::json& values, FieldCheck& check) const;
    void readFields(Component& component, const nlohmann::json& values, FieldRead& read) const;
    nlohmann::json writeFields(const Component& component) const;
    void copyFields(Component& to, const Component& from, const Remap& remap) const;

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;
    template <class R>
    friend struct RecordAccess;

    TypeInfo(std::string name, std::type_index cppType, bool component)
        : m_name(std::move(name)), m_cppType(cppType), m_component(component) {}

    // Instances: a Component* for component types (cast through Component, so any layout works), the record
    // itself for records. Fields declared by a base get the instance as that base.
    void* asDeclaring(void* instance, const TypeInfo& declaring) const;
    void readAt(void* instance, const nlohmann::json& values, FieldRead& read) const;
    nlohmann::json writeAt(const void* instance) const;
    void copyAt(void* to, const void* from, const Remap& remap) const;

    void addField(std::unique_ptr<FieldInfo> field);
    void addOperation(std::unique_ptr<OperationInfo> operation);
    void setBase(const TypeInfo* base, void* (*toBase)(void*));

    std::string m_name;
    std::type_index m_cppType;
    bool m_component;
    bool m_behaviour = false;
    std::uint8_t m_hooks = 0;
    std::unique_ptr<Component> (*m_factory)() = nullptr;
    const TypeInfo* m_base = nullptr;
    void* (*m_toBase)(void*) = nullptr; // records: this type's instance as its base's
    std::vector<std::unique_ptr<FieldInfo>> m_fields;
    std::vector<std::unique_ptr<OperationInfo>> m_operations;
};

// Field values of any registered component, for the inspector: {"field": value, ...}; null for a component
// whose type is not registered.
nlohmann::json inspect(const Component& component);

// How the inspector and clones show a reference: "Root/Child" or "Root/Child:Type"; null when empty.
nlohmann::json describeReference(const GameObject* object);
nlohmann::json describeReference(const Component* component);

namespace detail {

// --- Codecs: how a value of each field type is checked, read, written and copied

struct BoolCodec {
    using Value = bool;
    static constexpr FieldKind kKind = FieldKind::Bool;
    std::string expected() const { return "true or false"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readBool(v); }
    void read(bool& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const bool& v) const { return v; }
    void copy(bool& to, const bool& from, const Remap&) const { to = from; }
};

struct IntCodec {
    using Value = int;
    static constexpr FieldKind kKind = FieldKind::Int;
    std::string expected() const { return "a whole number"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readInt(v); }
    void read(int& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const int& v) const { return v; }
    void copy(int& to, const int& from, const Remap&) const { to = from; }
};

struct FloatCodec {
    using Value = float;
    static constexpr FieldKind kKind = FieldKind::Float;
    std::string expected() const { return "a number"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readFloat(v); }
    void read(float& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const float& v) const { return floatToJson(v); }
    void copy(float& to, const float& from, const Remap&) const { to = from; }
};

struct DoubleCodec {
    using Value = double;
    static constexpr FieldKind kKind = FieldKind::Double;
    std::string expected() const { return "a number"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readDouble(v); }
    void read(double& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const double& v) const { return v; }
    void copy(double& to, const double& from, const Remap&) const { to = from; }
};

struct StringCodec {
    using Value = std::string;
    static constexpr FieldKind kKind = FieldKind::String;
    std::string expected() const { return "a string"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readString(v); }
    void read(std::string& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const std::string& v) const { return v; }
    void copy(std::string& to, const std::string& from, const Remap&) const { to = from; }
};

// A string naming an asset of one kind; "" or null for none.
struct AssetCodec {
    using Value = std::string;
    static constexpr FieldKind kKind = FieldKind::Asset;
    std::string kind;
    std::string expected() const { return "the name of a " + kind + " asset"; }
    void check(const nlohmann::json& v, FieldCheck& c) const;
    void read(std::string& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const std::string& v) const { return v; }
    void copy(std::string& to, const std::string& from, const Remap&) const { to = from; }
};

struct Vec2Codec {
    using Value = glm::vec2;
    static constexpr FieldKind kKind = FieldKind::Vec2;
    std::string expected() const { return "2 numbers [x, y]"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readVec2(v); }
    void read(glm::vec2& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const glm::vec2& v) const;
    void copy(glm::vec2& to, const glm::vec2& from, const Remap&) const { to = from; }
};

struct Vec3Codec {
    using Value = glm::vec3;
    static constexpr FieldKind kKind = FieldKind::Vec3;
    std::string expected() const { return "3 numbers [x, y, z]"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readVec3(v); }
    void read(glm::vec3& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const glm::vec3& v) const;
    void copy(glm::vec3& to, const glm::vec3& from, const Remap&) const { to = from; }
};

// Also colours: [r, g, b, a], each 0 to 1.
struct Vec4Codec {
    using Value = glm::vec4;
    static constexpr FieldKind kKind = FieldKind::Vec4;
    std::string expected() const { return "4 numbers [x, y, z, w]"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readVec4(v); }
    void read(glm::vec4& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const glm::vec4& v) const;
    void copy(glm::vec4& to, const glm::vec4& from, const Remap&) const { to = from; }
};

// A rotation, written as Euler angles in degrees [x, y, z].
struct RotationCodec {
    using Value = glm::quat;
    static constexpr FieldKind kKind = FieldKind::Rotation;
    std::string expected() const { return "Euler angles in degrees [x, y, z]"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { c.readVec3(v); }
    void read(glm::quat& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const glm::quat& v) const;
    void copy(glm::quat& to, const glm::quat& from, const Remap&) const { to = from; }
};

struct TemplateCodec {
    using Value = TemplateRef;
    static constexpr FieldKind kKind = FieldKind::Template;
    std::string expected() const { return "the name of a template under prefabs/"; }
    void check(const nlohmann::json& v, FieldCheck& c) const;
    void read(TemplateRef& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const TemplateRef& v) const { return v.name; }
    void copy(TemplateRef& to, const TemplateRef& from, const Remap&) const { to = from; }
};

struct ObjectRefCodec {
    using Value = Handle<GameObject>;
    static constexpr FieldKind kKind = FieldKind::ObjectRef;
    std::string expected() const { return "a reference to an object (\"@id\" or \"@id/child/path\") or null"; }
    void check(const nlohmann::json& v, FieldCheck& c) const;
    void read(Handle<GameObject>& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const Handle<GameObject>& v) const { return describeReference(v.get()); }
    void copy(Handle<GameObject>& to, const Handle<GameObject>& from, const Remap& remap) const;
};

// The type-independent part of a component reference; `required` is null for any component.
void checkComponentReference(const nlohmann::json& v, FieldCheck& c, const TypeInfo* required, std::string_view name);
Component* readComponentReference(const nlohmann::json& v, FieldRead& r);
EngineObject* remapped(EngineObject* object, const Remap& remap);

template <class T>
struct ComponentRefCodec {
    using Value = Handle<T>;
    static constexpr FieldKind kKind = FieldKind::ComponentRef;
    static const TypeInfo* required() { return TypeSlot<T>::info; }
    static std::string typeName() { return required() ? required()->name() : std::string("component"); }
    std::string expected() const {
        return "a reference to a " + typeName() + " (\"@id:" + (required() ? typeName() : "Type") + "\") or null";
    }
    void check(const nlohmann::json& v, FieldCheck& c) const { checkComponentReference(v, c, required(), typeName()); }
    void read(Handle<T>& out, const nlohmann::json& v, FieldRead& r) const {
        Component* found = readComponentReference(v, r);
        T* typed = dynamic_cast<T*>(found);
        if (found && !typed) r.fail("a reference to a " + typeName(), v);
        out = typed;
    }
    nlohmann::json write(const Handle<T>& v) const { return describeReference(static_cast<Component*>(v.get())); }
    void copy(Handle<T>& to, const Handle<T>& from, const Remap& remap) const {
        to = dynamic_cast<T*>(remapped(static_cast<Component*>(from.get()), remap));
    }
};

// Enumerations: a value's name, or its number.
struct EnumNames {
    std::vector<std::pair<std::string, std::int64_t>> values;
    std::string expected() const;
    std::optional<std::int64_t> parse(const nlohmann::json& v, JsonReader& reader) const;
    nlohmann::json write(std::int64_t value) const;
};

template <class E>
struct EnumCodec {
    using Value = E;
    static constexpr FieldKind kKind = FieldKind::Enum;
    EnumNames names;
    std::string expected() const { return names.expected(); }
    void check(const nlohmann::json& v, FieldCheck& c) const { names.parse(v, c); }
    void read(E& out, const nlohmann::json& v, FieldRead& r) const {
        if (auto n = names.parse(v, r)) out = static_cast<E>(*n);
    }
    nlohmann::json write(const E& v) const { return names.write(static_cast<std::int64_t>(v)); }
    void copy(E& to, const E& from, const Remap&) const { to = from; }
};

struct EventCodec {
    using Value = Event;
    static constexpr FieldKind kKind = FieldKind::Event;
    std::string expected() const;
    void check(const nlohmann::json& v, FieldCheck& c) const;
    void read(Event& out, const nlohmann::json& v, FieldRead& r) const;
    nlohmann::json write(const Event& v) const;
    void copy(Event& to, const Event& from, const Remap& remap) const;
};

// The type-independent part of a record field.
const TypeInfo& recordType(const TypeInfo* info);
void checkRecord(const TypeInfo& type, const nlohmann::json& v, FieldCheck& c);

} // namespace detail

// Reaches the record-instance side of TypeInfo for record fields and the record helpers below.
template <class R>
struct RecordAccess {
    static void read(const TypeInfo& type, R& record, const nlohmann::json& v, FieldRead& r) {
        if (r.expectObject(v, "an object of " + type.name() + " fields")) type.readAt(&record, v, r);
    }
    static nlohmann::json write(const TypeInfo& type, const R& record) { return type.writeAt(&record); }
    static void copy(const TypeInfo& type, R& to, const R& from, const Remap& remap) { type.copyAt(&to, &from, remap); }
};

namespace detail {

template <class R>
struct RecordCodec {
    static_assert(std::is_class_v<R> && std::is_default_constructible_v<R>,
                  "a field is bool, int, float, double, std::string, glm::vec2/3/4, glm::quat, Handle<>, TemplateRef, "
                  "Event, a registered record, or a std::vector of these; enumerations use enumField()");
    using Value = R;
    static constexpr FieldKind kKind = FieldKind::Record;
    static const TypeInfo& type() { return recordType(TypeSlot<R>::info); }
    std::string expected() const { return "an object of " + type().name() + " fields"; }
    void check(const nlohmann::json& v, FieldCheck& c) const { checkRecord(type(), v, c); }
    void read(R& out, const nlohmann::json& v, FieldRead& r) const { RecordAccess<R>::read(type(), out, v, r); }
    nlohmann::json write(const R& v) const { return RecordAccess<R>::write(type(), v); }
    void copy(R& to, const R& from, const Remap& remap) const { RecordAccess<R>::copy(type(), to, from, remap); }
};

template <class Element>
struct ListCodec {
    static_assert(!std::is_same_v<typename Element::Value, bool>,
                  "std::vector<bool> hands out proxies, not bools: use std::vector<int> or a list of records");
    using Value = std::vector<typename Element::Value>;
    static constexpr FieldKind kKind = FieldKind::List;
    Element element;
    std::string expected() const { return "a list of " + element.expected(); }
    void check(const nlohmann::json& v, FieldCheck& c) const {
        if (!c.expectArray(v, expected())) return;
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto step = c.at(i);
            element.check(v[i], c);
        }
    }
    void read(Value& out, const nlohmann::json& v, FieldRead& r) const {
        if (!r.expectArray(v, expected())) return;
        Value items(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto step = r.at(i);
            element.read(items[i], v[i], r);
        }
        out = std::move(items);
    }
    nlohmann::json write(const Value& v) const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : v) out.push_back(element.write(item));
        return out;
    }
    void copy(Value& to, const Value& from, const Remap& remap) const {
        Value items(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) element.copy(items[i], from[i], remap);
        to = std::move(items);
    }
};

// The codec a plain `.field()` of a member type uses.
template <class V>
struct CodecFor {
    using type = RecordCodec<V>;
};
template <>
struct CodecFor<bool> {
    using type = BoolCodec;
};
template <>
struct CodecFor<int> {
    using type = IntCodec;
};
template <>
struct CodecFor<float> {
    using type = FloatCodec;
};
template <>
struct CodecFor<double> {
    using type = DoubleCodec;
};
template <>
struct CodecFor<std::string> {
    using type = StringCodec;
};
template <>
struct CodecFor<glm::vec2> {
    using type = Vec2Codec;
};
template <>
struct CodecFor<glm::vec3> {
    using type = Vec3Codec;
};
template <>
struct CodecFor<glm::vec4> {
    using type = Vec4Codec;
};
template <>
struct CodecFor<glm::quat> {
    using type = RotationCodec;
};
template <>
struct CodecFor<TemplateRef> {
    using type = TemplateCodec;
};
template <>
struct CodecFor<Event> {
    using type = EventCodec;
};
template <>
struct CodecFor<Handle<GameObject>> {
    using type = ObjectRefCodec;
};
template <class T>
struct CodecFor<Handle<T>> {
    static_assert(std::is_base_of_v<Component, T>, "handles in fields name game objects or components");
    using type = ComponentRefCodec<T>;
};
template <class E>
struct CodecFor<std::vector<E>> {
    using type = ListCodec<typename CodecFor<E>::type>;
};

// Whether a codec's values are plain data (numbers, strings, vectors, names, or lists of them), which a rule
// can be checked on before anything is built: no references, events or records.
template <class Codec>
struct PlainValue {
    static constexpr bool value = Codec::kKind <= FieldKind::Rotation || Codec::kKind == FieldKind::Template;
};
template <class Element>
struct PlainValue<ListCodec<Element>> : PlainValue<Element> {};

// A codec whose values must also keep a rule. Checking and reading both refuse a value that breaks it with
// the rule's text at the field, so that a file the asset check passes loads with the same values; a refused
// value leaves the field as it was.
template <class Codec>
struct RuledCodec : Codec {
    static_assert(PlainValue<Codec>::value, "rules apply to plain values: numbers, strings, vectors, names, lists");
    using Value = typename Codec::Value;
    FieldRule<Value> rule;

    RuledCodec(Codec codec, FieldRule<Value> keep) : Codec(std::move(codec)), rule(std::move(keep)) {}

    void check(const nlohmann::json& v, FieldCheck& c) const {
        const std::size_t before = c.errorCount();
        Codec::check(v, c);
        if (c.errorCount() != before) return;
        // The value as reading would make it; plain values read without the file's context.
        std::vector<LoadError> ignored;
        FieldRead probe(c.file(), ignored);
        Value value{};
        Codec::read(value, v, probe);
        if (ignored.empty()) failBroken(value, v, c);
    }
    void read(Value& out, const nlohmann::json& v, FieldRead& r) const {
        const std::size_t before = r.errorCount();
        Value value = out;
        Codec::read(value, v, r);
        if (r.errorCount() != before || failBroken(value, v, r)) return;
        out = std::move(value);
    }

private:
    bool failBroken(const Value& value, const nlohmann::json& v, JsonReader& reader) const {
        std::optional<std::string> expected = rule(value);
        if (expected) reader.fail(std::move(*expected), v);
        return expected.has_value();
    }
};

template <class Owner, class Codec>
class MemberField final : public FieldInfo {
public:
    using Value = typename Codec::Value;

    MemberField(std::string name, Value Owner::*member, Codec codec)
        : FieldInfo(std::move(name), Codec::kKind), m_member(member), m_codec(std::move(codec)) {}

    std::string expected() const override { return m_codec.expected(); }
    void check(const nlohmann::json& value, FieldCheck& check) const override { m_codec.check(value, check); }
    void read(void* instance, const nlohmann::json& value, FieldRead& read) const override {
        m_codec.read(self(instance).*m_member, value, read);
    }
    nlohmann::json write(const void* instance) const override {
        return m_codec.write(self(const_cast<void*>(instance)).*m_member);
    }
    void copy(void* to, const void* from, const Remap& remap) const override {
        m_codec.copy(self(to).*m_member, self(const_cast<void*>(from)).*m_member, remap);
    }

private:
    static Owner& self(void* instance) {
        if constexpr (std::is_base_of_v<Component, Owner>) {
            return static_cast<Owner&>(*static_cast<Component*>(instance));
        } else {
            return *static_cast<Owner*>(instance);
        }
    }

    Value Owner::*m_member;
    Codec m_codec;
};

// The shape of a member function an operation may name.
template <class F>
struct MemberFunction;
#define DF_DETAIL_MEMBER_FUNCTION(QUALIFIERS)                                                \
    template <class R, class C>                                                              \
    struct MemberFunction<R (C::*)() QUALIFIERS> { /* NOLINT(bugprone-macro-parentheses) */  \
        using Class = C;                                                                     \
        using Arg = void;                                                                    \
    };                                                                                       \
    template <class R, class C, class A>                                                     \
    struct MemberFunction<R (C::*)(A) QUALIFIERS> { /* NOLINT(bugprone-macro-parentheses) */ \
        using Class = C;                                                                     \
        using Arg = A;                                                                       \
    };
DF_DETAIL_MEMBER_FUNCTION()
DF_DETAIL_MEMBER_FUNCTION(const)
DF_DETAIL_MEMBER_FUNCTION(noexcept)
DF_DETAIL_MEMBER_FUNCTION(const noexcept)
#undef DF_DETAIL_MEMBER_FUNCTION

template <class A>
constexpr ArgumentKind argumentKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_void_v<A>) {
        return ArgumentKind::None;
    } else if constexpr (std::is_same_v<D, bool>) {
        return ArgumentKind::Bool;
    } else if constexpr (std::is_same_v<D, int>) {
        return ArgumentKind::Int;
    } else if constexpr (std::is_same_v<D, float>) {
        return ArgumentKind::Float;
    } else {
        static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                      "an operation takes nothing, or one bool, int, float or string");
        return ArgumentKind::String;
    }
}

template <class A>
decltype(auto) argumentAs(const Argument& argument) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return argument.asBool();
    } else if constexpr (std::is_same_v<D, int>) {
        return argument.asInt();
    } else if constexpr (std::is_same_v<D, float>) {
        return argument.asFloat();
    } else {
        return argument.asString();
    }
}

// A component type that declares DF_TYPE itself, not only through a base.
template <class T>
constexpr bool declaresType() {
    return std::is_same_v<decltype(&T::typeInfo), const TypeInfo* (T::*)() const>;
}

void checkAssetKind(const AssetCatalog& catalog, std::string_view kind, const std::string& field);

} // namespace detail

// Describes one registered type: its base, fields and operations.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeInfo& info, const AssetCatalog& catalog) : m_info(&info), m_catalog(&catalog) {}

    const TypeInfo& info() const { return *m_info; }

    // A field whose kind follows from the member's type.
    template <class C, class V>
    TypeBuilder& field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "a field is a member of the type or of its base");
        using Codec = typename detail::CodecFor<V>::type;
        if constexpr (Codec::kKind == FieldKind::Record) (void)Codec::type(); // a record must be registered first
        return add<V>(std::move(name), member, Codec{});
    }
    // A field whose values must also keep `rule` (see field_rules.h): a file giving one that breaks it fails
    // the asset check and the load alike, with the rule's text at the field.
    template <class C, class V>
    TypeBuilder& field(std::string name, V C::*member, std::type_identity_t<FieldRule<V>> rule) {
        static_assert(std::is_base_of_v<C, T>, "a field is a member of the type or of its base");
        using Codec = typename detail::CodecFor<V>::type;
        return add<V>(std::move(name), member, detail::RuledCodec<Codec>(Codec{}, std::move(rule)));
    }
    // An enumeration field: a file gives a value's name or its number.
    template <class C, class E>
    TypeBuilder& enumField(std::string name, E C::*member,
                           std::initializer_list<std::pair<std::string_view, E>> values) {
        static_assert(std::is_base_of_v<C, T> && std::is_enum_v<E>, "enumField takes an enumeration member");
        detail::EnumCodec<E> codec;
        for (const auto& [valueName, value] : values)
            codec.names.values.emplace_back(std::string(valueName), static_cast<std::int64_t>(value));
        return add<E>(std::move(name), member, std::move(codec));
    }
    // A string (or list of strings) naming assets of `kind`, checked to exist when a file sets it.
    template <class C, class V>
    TypeBuilder& asset(std::string name, V C::*member, std::string_view kind) {
        static_assert(std::is_base_of_v<C, T>, "a field is a member of the type or of its base");
        detail::checkAssetKind(*m_catalog, kind, m_info->name() + "." + name);
        detail::AssetCodec codec{std::string(kind)};
        if constexpr (std::is_same_v<V, std::string>) {
            return add<V>(std::move(name), member, std::move(codec));
        } else {
            static_assert(std::is_same_v<V, std::vector<std::string>>, "an asset field is a string or a list of them");
            return add<V>(std::move(name), member, detail::ListCodec<detail::AssetCodec>{std::move(codec)});
        }
    }
    // An operation events may bind: a member function with no argument or one bool, int, float or string.
    template <class F>
    TypeBuilder& op(std::string name, F function) {
        static_assert(std::is_member_function_pointer_v<F>, "an operation is a member function");
        using Shape = detail::MemberFunction<F>;
        static_assert(std::is_base_of_v<typename Shape::Class, T>, "an operation is a member of the type or its base");
        static_assert(std::is_base_of_v<Component, T>, "only components have operations");
        using Arg = typename Shape::Arg;
        auto invoker = [function](void* target, const Argument& argument) {
            T& self = static_cast<T&>(*static_cast<Component*>(target));
            if constexpr (std::is_void_v<Arg>) {
                (self.*function)();
            } else {
                (self.*function)(detail::argumentAs<Arg>(argument));
            }
        };
        m_info->addOperation(
            std::make_unique<OperationInfo>(std::move(name), detail::argumentKindOf<Arg>(), false, std::move(invoker)));
        return *this;
    }
    // Inherits the fields and operations of a registered base type (register the base first).
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "a base is a base class");
        m_info->setBase(detail::TypeSlot<B>::info,
                        [](void* instance) -> void* { return static_cast<B*>(static_cast<T*>(instance)); });
        return *this;
    }

private:
    template <class V, class C, class Codec>
    TypeBuilder& add(std::string name, V C::*member, Codec codec) {
        V T::*own = member; // a base's member, as one of T
        m_info->addField(std::make_unique<detail::MemberField<T, Codec>>(std::move(name), own, std::move(codec)));
        return *this;
    }

    TypeInfo* m_info;
    const AssetCatalog* m_catalog;
};

// Every registered type of the process, and the asset kinds their fields may name. Registration is explicit:
// each module has a register function that the app and the tests call; registering again is harmless.
class TypeRegistry {
public:
    static TypeRegistry& global();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // A component type T declaring DF_TYPE(T): T::describe(TypeBuilder<T>&) describes it when it exists,
    // then `describe` when given.
    template <class T>
    const TypeInfo& component(std::string name) {
        return component<T>(std::move(name), [](TypeBuilder<T>&) {});
    }
    template <class T, class Describe>
    const TypeInfo& component(std::string name, Describe&& describe);
    // A plain struct used as a field (a configuration record, say).
    template <class R>
    const TypeInfo& record(std::string name) {
        return record<R>(std::move(name), [](TypeBuilder<R>&) {});
    }
    template <class R, class Describe>
    const TypeInfo& record(std::string name, Describe&& describe);

    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> types() const;

    AssetCatalog& assets() { return m_assets; }
    const AssetCatalog& assets() const { return m_assets; }

private:
    TypeRegistry() = default;

    // The type already registered under this name (it must be the same C++ type), or null.
    TypeInfo* existing(const std::string& name, std::type_index cppType);
    TypeInfo& add(std::string name, std::type_index cppType, bool component);

    // A description that fails (a registration mistake under a throwing assert handler) leaves no type behind.
    template <class T, class Describe>
    void describeType(TypeInfo& info, Describe&& describe) {
        try {
            TypeBuilder<T> builder(info, m_assets);
            if constexpr (requires(TypeBuilder<T> & b) { T::describe(b); }) T::describe(builder);
            describe(builder);
        } catch (...) {
            detail::TypeSlot<T>::info = nullptr;
            m_types.pop_back();
            throw;
        }
    }

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    AssetCatalog m_assets;
};

template <class T, class Describe>
const TypeInfo& TypeRegistry::component(std::string name, Describe&& describe) {
    static_assert(std::is_base_of_v<Component, T>, "a component type derives from df::Component");
    static_assert(std::is_default_constructible_v<T>, "files make components with their default constructor");
    static_assert(detail::declaresType<T>(), "a registered component type declares DF_TYPE(itself) in its body");
    if (TypeInfo* known = existing(name, std::type_index(typeid(T)))) return *known;
    TypeInfo& info = add(std::move(name), std::type_index(typeid(T)), true);
    info.m_hooks = detail::hookBits<T>();
    info.m_behaviour = std::is_base_of_v<Behaviour, T>;
    info.m_factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    detail::TypeSlot<T>::info = &info;
    describeType<T>(info, std::forward<Describe>(describe));
    return info;
}

template <class R, class Describe>
const TypeInfo& TypeRegistry::record(std::string name, Describe&& describe) {
    static_assert(std::is_class_v<R> && !std::is_base_of_v<Component, R>, "a record is a plain struct");
    static_assert(std::is_default_constructible_v<R>, "records are made with their default constructor");
    if (TypeInfo* known = existing(name, std::type_index(typeid(R)))) return *known;
    TypeInfo& info = add(std::move(name), std::type_index(typeid(R)), false);
    detail::TypeSlot<R>::info = &info;
    describeType<R>(info, std::forward<Describe>(describe));
    return info;
}

// Reads a registered record from JSON, as strictly as a scene: the errors name `file` and the pointers.
template <class R>
std::vector<LoadError> readRecord(R& record, const nlohmann::json& value, const std::string& file,
                                  const AssetCatalog* catalog = nullptr, const std::filesystem::path& assetDir = {}) {
    std::vector<LoadError> errors;
    const TypeInfo& type = detail::recordType(detail::TypeSlot<R>::info);
    FieldCheck check(file, errors, catalog, assetDir);
    detail::checkRecord(type, value, check);
    if (!errors.empty()) return errors;
    FieldRead read(file, errors);
    RecordAccess<R>::read(type, record, value, read);
    return errors;
}

template <class R>
nlohmann::json writeRecord(const R& record) {
    return RecordAccess<R>::write(detail::recordType(detail::TypeSlot<R>::info), record);
}

} // namespace df
