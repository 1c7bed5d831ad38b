// Scene and template files: preparing them (every check, before anything is built), building objects from
// the prepared form, and cloning live trees.
#include "platform/engine/scene_file.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"

#include <deque>
#include <typeinfo>
#include <unordered_map>

namespace df {

using nlohmann::json;

namespace {

// The keys of a plain entry. Whether an entry is checked against this list or the next depends
// only on whether it has a "template" key.
constexpr std::string_view kObjectKeys[] = {"@id",      "name",  "tag",           "layer",      "active",  "position",
                                            "rotation", "scale", "survivesLoads", "components", "children"};
// An instance has no "components" or "children" of its own: both come from its template, and
// "overrides" changes them by path.
constexpr std::string_view kInstanceKeys[] = {"@id",      "template", "name",  "tag",           "layer",    "active",
                                              "position", "rotation", "scale", "survivesLoads", "overrides"};
// The expected-value text for an unknown key in an override. It leaves out survivesLoads, which
// readPatch() reads only for the root of an entry.
constexpr const char* kPatchKeys = "an object key (name, tag, layer, active, position, rotation, scale) or a "
                                   "component type on that object";

// "@id", "@id/child/path", "@id:Type", "@id/child/path:Type", split; empty when it is none of these.
struct ReferenceParts {
    // The parts are views into the text that was split, so they are valid only as long as that
    // text. "@gun/barrel:Light" gives id "gun", path "barrel" and type "Light"; path and type stay
    // empty when not written.
    std::string_view id;
    std::string_view path;
    std::string_view type;
};

// Cuts the type off at the last ':' and then the id at the first '/'. A separator with nothing
// after it is refused, as is an empty id: "@gun:", "@gun/" and "@:Light" all give nullopt.
std::optional<ReferenceParts> splitReference(std::string_view text) {
    if (text.size() < 2 || text[0] != '@') return std::nullopt;
    std::string_view body = text.substr(1);
    ReferenceParts parts;
    // Searching from the right lets a child's name hold a ':' as long as a type follows:
    // "@a/x:y:Light" has path "x:y", but "@a/x:y" reads as path "x" and type "y".
    const auto colon = body.rfind(':');
    if (colon != std::string_view::npos) {
        parts.type = body.substr(colon + 1);
        body = body.substr(0, colon);
        if (parts.type.empty()) return std::nullopt;
    }
    const auto slash = body.find('/');
    parts.id = body.substr(0, slash);
    if (slash != std::string_view::npos) {
        parts.path = body.substr(slash + 1);
        if (parts.path.empty()) return std::nullopt;
    }
    if (parts.id.empty()) return std::nullopt;
    return parts;
}

// Keeps out the two characters splitReference() cuts at; an id containing one could be declared
// but not referred to.
bool isId(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos && id.find(':') == std::string_view::npos;
}

// Follows names separated by '/' below `from`; on failure says why.
const ObjectShape* findShape(const ObjectShape& from, std::string_view path, std::string& why) {
    // Goes down one name per turn and returns a pointer into the tree of `from`. A name shared by
    // several siblings fails instead of taking the first, since the file would not say which one
    // it means. "a//b" and "a/" fail on their empty name.
    const ObjectShape* at = &from;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) {
            why = "an empty name in the path";
            return nullptr;
        }
        const ObjectShape* next = nullptr;
        int matches = 0;
        for (const ObjectShape& child : at->children) {
            if (child.name != name) continue;
            if (++matches == 1) next = &child;
        }
        if (matches == 0) {
            why = at->name + " has no child named " + jsonQuote(name);
            return nullptr;
        }
        if (matches > 1) {
            why = at->name + " has " + std::to_string(matches) + " children named " + jsonQuote(name);
            return nullptr;
        }
        at = next;
        if (slash == std::string_view::npos) return at;
        path = path.substr(slash + 1);
    }
}

// Matches derived types too and takes the first in component order, or null when none fits.
// parseOverrides() picks by the same rule, so the component checked at preparation is the one
// found here.
Component* firstOfType(const GameObject& object, const TypeInfo& type) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        if (c.typeInfo() && c.typeInfo()->isA(type)) return &c;
    }
    return nullptr;
}

// Routes df::instantiate() calls from a world's components to the library that built it.
class LibraryLink final : public WorldSystem {
public:
    // Not owned: the library must outlive its use by the world. Set by AssetLibrary::attach().
    AssetLibrary* library = nullptr;
};

} // namespace

// Only the keys the file gave are set, so an instance keeps its template's value for each of the
// others. The active flag goes last, when the name, tag, layer and pose are already in place.
void ObjectPatch::applyTo(GameObject& object) const {
    if (name) object.setName(*name);
    if (tag) object.setTag(*tag);
    if (layer) object.setLayer(*layer);
    if (position) object.transform().setLocalPosition(*position);
    if (rotation) object.transform().setLocalRotation(*rotation);
    if (scale) object.transform().setLocalScale(*scale);
    if (survivesLoads) object.setSurvivesLoads(*survivesLoads);
    if (active) object.setActive(*active);
}

namespace detail {

// Prepares one file: reads its entries, resolves types and templates, then checks every field value with the
// file's ids in place (references may point forwards).
class FileParser final : public FieldCheck {
public:
    FileParser(AssetLibrary& library, std::string file, std::vector<LoadError>& errors)
        : FieldCheck(std::move(file), errors, &library.registry().assets(), library.directory()), m_library(&library) {}

    // The three steps run in this order over the whole file: parseEntry() fills the prepared entry
    // and its shape, collectIds() registers the ids, checkValues() checks the fields. Checking
    // sooner would refuse references to ids further down.
    void parseEntry(const json& entry, PreparedObject& out, ObjectShape& shape);
    // Keeps pointers into `shape`, so the shapes must neither move nor go away until checkValues()
    // is done.
    void collectIds(const PreparedObject& entry, const ObjectShape& shape);
    void checkValues(const PreparedObject& entry);

    ReferenceTarget reference(const std::string& text) override;
    // Asks only whether the file is there and does not prepare it, so a field may name the
    // template it sits in, or two templates may name each other, without counting as a cycle.
    void checkTemplate(const std::string& name) override {
        if (!m_library->hasPrefab(name)) fail("the name of a template under prefabs/", jsonQuote(name));
    }

private:
    struct IdTarget {
        const ObjectShape* object = nullptr;
        const TypeInfo* component = nullptr; // set when the id names a component of `object`
        // Where the id was written, for the message about a second use.
        std::string pointer;
    };

    void readPatch(const json& entry, ObjectPatch& patch, bool root);
    void parseComponent(const json& item, PreparedObject& out, ObjectShape& shape);
    void parseOverrides(const json& overrides, PreparedObject& out, ObjectShape& shape);
    std::optional<std::string> readId(const json& value);
    void addId(const std::string& id, IdTarget target);

    AssetLibrary* m_library;
    std::unordered_map<std::string, IdTarget> m_ids;
};

// On failure the error is recorded and the caller leaves the entry's id empty, which the later
// steps take as having no id.
std::optional<std::string> FileParser::readId(const json& value) {
    if (value.is_string() && isId(value.get_ref<const std::string&>())) return value.get<std::string>();
    fail("an id: a string, not empty, without '/' or ':'", value);
    return std::nullopt;
}

// Shared by entries and overrides; `root` is false for an override. A key that is absent, or whose
// value does not read, leaves its optional empty, and applyTo() then skips it.
void FileParser::readPatch(const json& entry, ObjectPatch& patch, bool root) {
    auto read = [&](const char* key, auto&& reader) {
        if (!entry.contains(key)) return;
        // Held until the reader returns, so that an error inside it points at this key.
        auto step = at(key);
        reader(entry[key]);
    };
    read("name", [&](const json& v) { patch.name = readString(v); });
    read("tag", [&](const json& v) { patch.tag = readString(v); });
    read("layer", [&](const json& v) { patch.layer = readInt(v, 0, GameObject::kLayerCount - 1); });
    read("active", [&](const json& v) { patch.active = readBool(v); });
    read("position", [&](const json& v) { patch.position = checked(readVec3(v), rules::position(), v); });
    read("rotation", [&](const json& v) {
        // The file gives Euler angles; the patch keeps the quaternion made from them.
        if (auto e = readVec3(v)) patch.rotation = fromEuler(*e);
    });
    read("scale", [&](const json& v) { patch.scale = checked(readVec3(v), rules::scale(), v); });
    if (root) read("survivesLoads", [&](const json& v) { patch.survivesLoads = readBool(v); });
}

// Fills two trees side by side: `out`, which Builder builds from, and `shape`, the names and
// component types that paths and references are checked against before any object exists. Errors
// are collected and parsing goes on where it can, so one run reports as many as possible.
void FileParser::parseEntry(const json& entry, PreparedObject& out, ObjectShape& shape) {
    out.pointer = pointer();
    // The same default name Builder::build() gives, so a path checked here finds the same object
    // in the world.
    shape.name = "GameObject";
    if (!expectObject(entry, "an object entry {\"name\": ..., \"components\": [...]}")) return;
    const bool instance = entry.contains("template");
    onlyKeys(entry,
             instance ? std::span<const std::string_view>(kInstanceKeys)
                      : std::span<const std::string_view>(kObjectKeys),
             instance ? "a key of a template instance" : "a key of an object entry");
    if (entry.contains("@id")) {
        auto step = at("@id");
        if (auto id = readId(entry["@id"])) out.id = *id;
    }
    readPatch(entry, out.patch, true);

    if (instance) {
        {
            auto step = at("template");
            // May prepare the other file first, with a parser of its own; errors there come back
            // as errors of this entry.
            if (auto name = readName(entry["template"], "the name of a template under prefabs/"))
                out.instanceOf = m_library->nestedPrefab(*name, *this);
        }
        // Without the template's shape, each override path would only add a misleading error.
        if (!out.instanceOf) return;
        // A copy, because overrides and the instance's name change it while the template's own
        // shape is shared by its other instances.
        shape = out.instanceOf->shape;
        if (entry.contains("overrides")) {
            auto step = at("overrides");
            parseOverrides(entry["overrides"], out, shape);
        }
        // After the overrides, so that the instance's own name wins over one given under the path
        // "". Builder::build() applies them in the same order.
        if (out.patch.name) shape.name = *out.patch.name;
        return;
    }

    if (out.patch.name) shape.name = *out.patch.name;
    if (entry.contains("components")) {
        auto step = at("components");
        const json& list = entry["components"];
        if (expectArray(list, "a list of components")) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                auto item = at(i);
                parseComponent(list[i], out, shape);
            }
        }
    }
    if (entry.contains("children")) {
        auto step = at("children");
        const json& list = entry["children"];
        if (expectArray(list, "a list of object entries")) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                auto item = at(i);
                out.children.emplace_back();
                // Grows in step with out.children, so that index i means the same child in both.
                // Growing may move earlier siblings, which is why collectIds() takes pointers to
                // shapes only after parsing.
                shape.children.emplace_back();
                parseEntry(list[i], out.children.back(), shape.children.back());
            }
        }
    }
}

// Takes out the keys that are about the component itself (type, id, enabled) and keeps the rest
// unread in `fields`; they are checked later by checkValues(), once the file's ids are known.
void FileParser::parseComponent(const json& item, PreparedObject& out, ObjectShape& shape) {
    if (!expectObject(item, "a component {\"type\": \"Name\", field: value, ...}")) return;
    if (!item.contains("type")) {
        fail("a component with a \"type\"", item);
        return;
    }
    const TypeInfo* type = nullptr;
    {
        auto step = at("type");
        if (auto name = readName(item["type"], "the name of a component type")) {
            type = m_library->registry().find(*name);
            if (!type) {
                fail("a registered component type", jsonQuote(*name));
            } else if (!type->isComponent()) {
                fail("a component type", jsonQuote(*name) + " (a record)");
                // A record cannot be added to an object, so the component is dropped after the
                // error.
                type = nullptr;
            }
        }
    }
    if (!type) return;
    PreparedComponent component;
    component.type = type;
    component.pointer = pointer();
    // A default json value is null; a component without fields still needs an empty object for
    // checkFields() and readFields().
    component.fields = json::object();
    for (const auto& [key, value] : item.items()) {
        if (key == "type") continue;
        if (key == "@id") {
            auto step = at("@id");
            if (auto id = readId(value)) component.id = *id;
            continue;
        }
        // The switch of a behaviour, unless the type registers a field of that name itself. In
        // that case, or on a component that is no behaviour, the key goes with the ordinary
        // fields.
        if (key == "enabled" && type->isBehaviour() && !type->field("enabled")) {
            auto step = at("enabled");
            if (auto enabled = readBool(value)) component.enabled = *enabled;
            continue;
        }
        component.fields[key] = value;
    }
    out.components.push_back(std::move(component));
    // Pushed together with the component, so a type that failed above appears in neither list.
    shape.components.push_back(type);
}

// Each key is a path from the instance root, "" being the root itself; each value mixes object
// keys with component types that hold fields. A bad path or key is reported and skipped, and the
// others are still read.
void FileParser::parseOverrides(const json& overrides, PreparedObject& out, ObjectShape& shape) {
    if (!expectObject(overrides, "an object of overrides by path below the instance root")) return;
    // Every path names an object of the instance as its template built it; renames here apply afterwards.
    std::vector<ObjectShape*> targets;
    for (const auto& [path, patch] : overrides.items()) {
        auto step = at(path);
        ObjectShape* target = &shape;
        if (!path.empty()) {
            std::string why;
            // Only findShape() adds the const; the shape passed in is ours to change, and the
            // renames below do so.
            target = const_cast<ObjectShape*>(findShape(shape, path, why));
            if (!target) {
                fail("a path to an object below the instance root", jsonQuote(path) + " (" + why + ")");
                continue;
            }
        }
        if (!expectObject(patch, "an object of object keys and component fields")) continue;
        PreparedOverride override;
        override.path = path;
        readPatch(patch, override.patch, false);
        for (const auto& [key, value] : patch.items()) {
            // Already read by readPatch() above. Whatever remains has to be a component type.
            if (key == "name" || key == "tag" || key == "layer" || key == "active" || key == "position" ||
                key == "rotation" || key == "scale")
                continue;
            auto field = at(key);
            const TypeInfo* type = m_library->registry().find(key);
            if (!type || !type->isComponent()) {
                fail(kPatchKeys, jsonQuote(key));
                continue;
            }
            // The file may name a base type; the first component that is one gives the actual
            // type, whose fields are then allowed in `value`.
            const TypeInfo* actual = nullptr;
            for (const TypeInfo* c : target->components) {
                if (c->isA(*type)) {
                    actual = c;
                    break;
                }
            }
            if (!actual) {
                fail("a component type that " + target->name + " has", jsonQuote(key));
                continue;
            }
            if (!expectObject(value, "an object of " + actual->name() + " fields")) continue;
            // Both types are kept: the named one finds the component again in Builder::build(),
            // the actual one checks the fields.
            override.components.push_back({type, actual, value, pointer()});
        }
        out.overrides.push_back(std::move(override));
        // Pushed only along with an override, so index i below pairs each target with its patch.
        targets.push_back(target);
    }
    // Renames wait until the last path has been looked up. With overrides for "arm" (renamed
    // "wing") and "arm/hand", both paths still use "arm", whichever is read first.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (out.overrides[i].patch.name) targets[i]->name = *out.overrides[i].patch.name;
    }
}

void FileParser::addId(const std::string& id, IdTarget target) {
    // The first use keeps the id; the error is put at the second and names the place of the first.
    auto [it, inserted] = m_ids.try_emplace(id, target);
    if (inserted) return;
    auto step = atPointer(target.pointer);
    fail("an id used once in this file", jsonQuote(id) + " again (first at " + it->second.pointer + ")");
}

// Goes down both trees by the same index and stores pointers to the shapes, by which reference()
// later follows paths and types.
void FileParser::collectIds(const PreparedObject& entry, const ObjectShape& shape) {
    if (!entry.id.empty()) addId(entry.id, {&shape, nullptr, entry.pointer + "/@id"});
    // The instance's own id was added above. Stopping here lets a file hold several instances of
    // one template without their inner ids clashing.
    if (entry.instanceOf) return; // ids inside a template are its own
    for (const PreparedComponent& c : entry.components) {
        if (!c.id.empty()) addId(c.id, {&shape, c.type, c.pointer + "/@id"});
    }
    for (std::size_t i = 0; i < entry.children.size() && i < shape.children.size(); ++i)
        collectIds(entry.children[i], shape.children[i]);
}

// Runs after collectIds() has seen the whole file. Values inside a template were checked when that
// template was prepared; only the overrides written here are checked here, against this file's
// ids.
void FileParser::checkValues(const PreparedObject& entry) {
    for (const PreparedComponent& c : entry.components) {
        auto step = atPointer(c.pointer);
        c.type->checkFields(c.fields, *this);
    }
    for (const PreparedOverride& o : entry.overrides) {
        for (const PreparedComponentPatch& p : o.components) {
            auto step = atPointer(p.pointer);
            p.type->checkFields(p.fields, *this);
        }
    }
    for (const PreparedObject& child : entry.children) checkValues(child);
}

// Settles a reference on the shapes alone and returns what it would name, so that the field check
// can judge the kind and type. Builder::Reader::resolve() follows the same route later on the live
// objects.
ReferenceTarget FileParser::reference(const std::string& text) {
    const auto parts = splitReference(text);
    if (!parts) {
        fail("a reference \"@id\", \"@id/child/path\" or \"@id:Type\"", jsonQuote(text));
        return {};
    }
    const auto found = m_ids.find(std::string(parts->id));
    if (found == m_ids.end()) {
        fail("the id of an object or component in this file", jsonQuote(text));
        return {};
    }
    const IdTarget& target = found->second;
    const TypeInfo* named = nullptr;
    if (!parts->type.empty()) {
        named = m_library->registry().find(parts->type);
        if (!named || !named->isComponent()) {
            fail("a registered component type after ':'", jsonQuote(text));
            return {};
        }
    }
    // An id that names a component is complete by itself: a path after it makes no sense, and a
    // type after ':' has to be the component's own or a base of it.
    if (target.component) {
        if (!parts->path.empty()) {
            fail("a path only after the id of an object", jsonQuote(text) + " (a " + target.component->name() + ")");
            return {};
        }
        if (named && !target.component->isA(*named)) {
            fail("a reference to a " + named->name(), jsonQuote(text) + " (a " + target.component->name() + ")");
            return {};
        }
        // The component's actual type, not the one after ':', so a field that wants the derived
        // type accepts a reference written with the base.
        return {ReferenceTarget::Kind::Component, target.component};
    }
    const ObjectShape* object = target.object;
    if (!parts->path.empty()) {
        std::string why;
        object = findShape(*target.object, parts->path, why);
        if (!object) {
            fail("a path to an object below @" + std::string(parts->id), jsonQuote(text) + " (" + why + ")");
            return {};
        }
    }
    if (!named) return {ReferenceTarget::Kind::Object, nullptr};
    const TypeInfo* match = nullptr;
    int matches = 0;
    // Exactly one component may match. Reader::resolve() simply takes the first, so two matches
    // are refused here and not settled by component order.
    for (const TypeInfo* c : object->components) {
        if (!c->isA(*named)) continue;
        if (++matches == 1) match = c;
    }
    if (matches == 0) {
        fail("a reference to a component the object has",
             jsonQuote(text) + " (" + object->name + " has no " + named->name() + ")");
        return {};
    }
    if (matches > 1) {
        fail("a reference that names one component",
             jsonQuote(text) + " (" + object->name + " has " + std::to_string(matches) + "; give each an \"@id\")");
        return {};
    }
    return {ReferenceTarget::Kind::Component, match};
}

// Builds prepared entries into a world: objects and components first, then every field, so that references
// find the objects they name.
class Builder {
public:
    Builder(World& world, const TypeRegistry& registry) : m_world(&world), m_registry(&registry) {}

    struct Scope {
        // Points at the name inside the prepared scene or template, which must outlive the
        // builder.
        const std::string* file = nullptr;
        std::unordered_map<std::string, EngineObject*> ids;
    };

    // One scope for each use of a file: two instances of a template get two scopes, each mapping
    // the same ids to its own objects.
    Scope& newScope(const std::string& file) {
        m_scopes.emplace_back();
        m_scopes.back().file = &file;
        return m_scopes.back();
    }

    GameObject& build(const PreparedObject& entry, GameObject* parent, Scope& scope);
    // Call once the last build() has returned: a field may refer to an object that comes later in
    // the file.
    void assignFields();

private:
    // One set of field values still to be written. It holds only pointers, into the prepared data
    // and to the new component, so both must stay in place until assignFields().
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const json* fields;
        const Scope* scope;
        const std::string* pointer;
    };

    class Reader;

    World* m_world;
    const TypeRegistry* m_registry;
    std::deque<Scope> m_scopes; // stable addresses while more are added
    std::vector<Pending> m_pending;
};

// Resolves references of one file's values against the objects just built for that file.
class Builder::Reader final : public FieldRead {
public:
    Reader(const Scope& scope, const TypeRegistry& registry, std::vector<LoadError>& errors)
        : FieldRead(*scope.file, errors), m_scope(&scope), m_registry(&registry) {}

    // Looks the id up in the scope of the file that wrote the value, then follows the path and
    // type on live objects. The failures repeat checks made at preparation; assignFields() logs
    // them.
    ResolvedReference resolve(const std::string& text) override {
        const auto parts = splitReference(text);
        const auto found = parts ? m_scope->ids.find(std::string(parts->id)) : m_scope->ids.end();
        if (found == m_scope->ids.end()) {
            fail("the id of an object or component in this file", jsonQuote(text));
            return {};
        }
        // Returns the component with its object. A path or type needs no look here, since
        // reference() refused a path after such an id and checked the type.
        if (auto* component = dynamic_cast<Component*>(found->second)) return {&component->gameObject(), component};
        // build() puts only game objects and components into the ids, so what is not a component
        // is a game object.
        GameObject* object = static_cast<GameObject*>(found->second);
        if (!parts->path.empty()) {
            Transform* child = object->transform().find(parts->path);
            if (!child) {
                fail("a path to an object below @" + std::string(parts->id), jsonQuote(text));
                return {};
            }
            object = &child->gameObject();
        }
        if (parts->type.empty()) return {object, nullptr};
        const TypeInfo* type = m_registry->find(parts->type);
        Component* component = type ? firstOfType(*object, *type) : nullptr;
        if (!component) fail("a reference to a component the object has", jsonQuote(text));
        return {object, component};
    }

private:
    const Scope* m_scope;
    const TypeRegistry* m_registry;
};

// Creates the objects and components of an entry and queues their fields. For an instance the
// order decides who wins: the template is built first, then the overrides are applied, then the
// instance's own keys.
GameObject& Builder::build(const PreparedObject& entry, GameObject* parent, Scope& scope) {
    if (entry.instanceOf) {
        const PreparedTemplate& prefab = *entry.instanceOf;
        // The template's ids go into a scope of their own and stay out of reach of the file that
        // uses it.
        Scope& inner = newScope(prefab.file);
        GameObject& root = build(prefab.root, parent, inner);
        // All targets are found before any patch is applied, because override paths use the names
        // the template gave and a patch may rename an object on the way.
        std::vector<GameObject*> targets;
        for (const PreparedOverride& o : entry.overrides) {
            Transform* t = o.path.empty() ? &root.transform() : root.transform().find(o.path);
            targets.push_back(t ? &t->gameObject() : nullptr);
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const PreparedOverride& o = entry.overrides[i];
            if (!targets[i]) {
                log::error(*scope.file + ": " + entry.pointer + ": override path \"" + o.path + "\" found no object");
                continue;
            }
            o.patch.applyTo(*targets[i]);
            for (const PreparedComponentPatch& p : o.components) {
                // Queued after the template's own fields, so the override is written later and
                // wins. The outer scope goes with it: references in an override use the ids of the
                // file that wrote it.
                if (Component* c = firstOfType(*targets[i], *p.named))
                    m_pending.push_back({c, c->typeInfo(), &p.fields, &scope, &p.pointer});
            }
        }
        entry.patch.applyTo(root);
        // Into the outer scope, so "@id" in the using file means the root of the instance.
        if (!entry.id.empty()) scope.ids[entry.id] = &root;
        return root;
    }
    GameObject& object = m_world->createObject(entry.patch.name.value_or("GameObject"), parent);
    entry.patch.applyTo(object);
    if (!entry.id.empty()) scope.ids[entry.id] = &object;
    for (const PreparedComponent& c : entry.components) {
        Component& component = c.type->addTo(object);
        // Still inside the batch: a behaviour switched off here never sees onEnable.
        if (!c.enabled) static_cast<Behaviour&>(component).setEnabled(false);
        if (!c.id.empty()) scope.ids[c.id] = &component;
        m_pending.push_back({&component, c.type, &c.fields, &scope, &c.pointer});
    }
    for (const PreparedObject& child : entry.children) build(child, &object, scope);
    return object;
}

// Writes the queued fields in the order build() queued them. If a template sets a speed of 5 and
// the instance overrides it with 8, 5 is written first and 8 replaces it.
void Builder::assignFields() {
    std::vector<LoadError> errors;
    for (const Pending& p : m_pending) {
        // Made anew for each item, because neighbours in the queue may belong to different files
        // and so to different ids.
        Reader reader(*p.scope, *m_registry, errors);
        auto step = reader.atPointer(*p.pointer);
        p.type->readFields(*p.component, *p.fields, reader);
    }
    // Checked when the file was prepared, so only a bug gets here.
    for (const LoadError& e : errors) log::error(e.message());
    m_pending.clear();
}

} // namespace detail

// --- Library

AssetLibrary::AssetLibrary(std::filesystem::path assetDir, const TypeRegistry& registry)
    : m_dir(std::move(assetDir)), m_registry(&registry) {}

bool AssetLibrary::hasScene(std::string_view name) const {
    std::error_code ec;
    // The name is checked before it becomes part of a path. With the error_code form, a file
    // system error reads as "no such scene" and does not throw.
    return isAssetName(name) && std::filesystem::is_regular_file(m_dir / "scenes" / (std::string(name) + ".json"), ec);
}

bool AssetLibrary::hasPrefab(std::string_view name) const {
    std::error_code ec;
    return isAssetName(name) && std::filesystem::is_regular_file(m_dir / "prefabs" / (std::string(name) + ".json"), ec);
}

// Pointers returned by prefab() and scene() end here, including the one inside a SceneBuilder from
// resolver() that has not run yet.
void AssetLibrary::forget() {
    m_scenes.clear();
    m_prefabs.clear();
}

// m_preparing is the stack of templates whose preparation is under way. Asking for one of them
// again is a cycle, and prefab() would recurse without end, because a template enters the cache
// only when finished. If a holds b and b holds a, the error reads "a" (a -> b -> a).
const PreparedTemplate* AssetLibrary::nestedPrefab(const std::string& name, JsonReader& at) {
    for (std::size_t i = 0; i < m_preparing.size(); ++i) {
        if (m_preparing[i] != name) continue;
        std::string found = jsonQuote(name) + " (";
        for (std::size_t j = i; j < m_preparing.size(); ++j) found.append(m_preparing[j]).append(" -> ");
        found.append(name).append(")");
        at.fail("a template that does not contain itself", std::move(found));
        return nullptr;
    }
    if (!hasPrefab(name)) {
        at.fail("the name of a template under prefabs/", jsonQuote(name));
        return nullptr;
    }
    auto prepared = prefab(name);
    if (prepared) return *prepared;
    // The inner file's own errors come first, then one at the place that uses it, so the log shows
    // both.
    for (const LoadError& e : prepared.errors()) at.addError(e);
    at.fail("a template without errors", jsonQuote(name));
    return nullptr;
}

// Returns the cached template, or reads and checks the file. A failure is not cached, so the next
// call reads the file again. The pointer stays valid until forget(), even as other templates are
// added, because each is held on the heap.
Result<const PreparedTemplate*> AssetLibrary::prefab(std::string_view name) {
    if (auto it = m_prefabs.find(name); it != m_prefabs.end())
        return static_cast<const PreparedTemplate*>(it->second.get());
    if (!isAssetName(name)) return LoadError{displayName("prefabs"), "", "the name of a template", jsonQuote(name)};
    const std::string file = displayName(std::filesystem::path("prefabs") / (std::string(name) + ".json"));
    auto document = readJsonFile(m_dir / "prefabs" / (std::string(name) + ".json"), file);
    if (!document) return document.errors();

    auto prepared = std::make_unique<PreparedTemplate>();
    prepared->name = std::string(name);
    prepared->file = file;
    std::vector<LoadError> errors;
    // On the stack while its entries are parsed, so that nestedPrefab() can see a cycle. It has to
    // come off again with or without errors, hence the pop before the errors are returned.
    m_preparing.push_back(std::string(name));
    {
        detail::FileParser parser(*this, file, errors);
        const json& doc = *document;
        if (parser.expectObject(doc, "a template file {\"root\": {...}}")) {
            parser.onlyKeys(doc, {"root"}, "a key of a template file");
            if (!doc.contains("root")) {
                parser.fail("a template file with a \"root\" object", "none");
            } else {
                auto step = parser.at("root");
                parser.parseEntry(doc["root"], prepared->root, prepared->shape);
            }
            parser.collectIds(prepared->root, prepared->shape);
            parser.checkValues(prepared->root);
        }
    }
    m_preparing.pop_back();
    if (!errors.empty()) return errors;
    const PreparedTemplate* out = prepared.get();
    m_prefabs.emplace(std::string(name), std::move(prepared));
    return out;
}

// Works like prefab(), but the objects of the list share one parser, so an id in one may be used
// in any other. A file without "objects" gives an empty scene.
Result<const PreparedScene*> AssetLibrary::scene(std::string_view name) {
    if (auto it = m_scenes.find(name); it != m_scenes.end()) return static_cast<const PreparedScene*>(it->second.get());
    if (!isAssetName(name)) return LoadError{displayName("scenes"), "", "the name of a scene", jsonQuote(name)};
    const std::string file = displayName(std::filesystem::path("scenes") / (std::string(name) + ".json"));
    auto document = readJsonFile(m_dir / "scenes" / (std::string(name) + ".json"), file);
    if (!document) return document.errors();

    auto prepared = std::make_unique<PreparedScene>();
    prepared->name = std::string(name);
    prepared->file = file;
    std::vector<LoadError> errors;
    {
        detail::FileParser parser(*this, file, errors);
        const json& doc = *document;
        std::vector<ObjectShape> shapes;
        if (parser.expectObject(doc, "a scene file {\"objects\": [...]}")) {
            parser.onlyKeys(doc, {"objects"}, "a key of a scene file");
            if (doc.contains("objects")) {
                auto step = parser.at("objects");
                const json& list = doc["objects"];
                if (parser.expectArray(list, "a list of object entries")) {
                    // Sized up front: one prepared object and one shape for each entry, at the
                    // same index. The shapes serve only the checks here and are not kept, whereas
                    // a template keeps its shape for the instances of it.
                    prepared->objects.resize(list.size());
                    shapes.resize(list.size());
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        auto item = parser.at(i);
                        parser.parseEntry(list[i], prepared->objects[i], shapes[i]);
                    }
                }
            }
            for (std::size_t i = 0; i < shapes.size(); ++i) parser.collectIds(prepared->objects[i], shapes[i]);
            for (const PreparedObject& object : prepared->objects) parser.checkValues(object);
        }
    }
    if (!errors.empty()) return errors;
    const PreparedScene* out = prepared.get();
    m_scenes.emplace(std::string(name), std::move(prepared));
    return out;
}

// The scene is prepared when its name is resolved, so a broken file is logged and refused before
// there is anything to build. Both lambdas hold the library by pointer, so it must outlive them.
SceneResolver AssetLibrary::resolver() {
    return [this](std::string_view name) -> std::optional<SceneBuilder> {
        auto prepared = scene(name);
        if (!prepared) {
            for (const LoadError& e : prepared.errors()) log::error(e.message());
            log::error("scene load refused: \"" + std::string(name) + "\" does not load");
            return std::nullopt;
        }
        const PreparedScene* ready = *prepared;
        return SceneBuilder([this, ready](World& world) { build(world, *ready); });
    };
}

void AssetLibrary::build(World& world, const PreparedScene& scene) {
    // First, so that a component of the scene that calls df::instantiate() finds this library.
    attach(world);
    // The batch stays open until the fields are in, so that behaviours are enabled with their
    // values and references set, not with defaults.
    world.beginBatch();
    detail::Builder builder(world, *m_registry);
    auto& scope = builder.newScope(scene.file);
    for (const PreparedObject& object : scene.objects) builder.build(object, nullptr, scope);
    builder.assignFields();
    world.endBatch();
}

// Needs an error-free template, such as prefab() returns. A given position or rotation replaces
// the root's after the fields are written and before the batch ends, so behaviours start at the
// final pose; without one the template's local value stands, relative to `parent`.
GameObject& AssetLibrary::instantiate(World& world, const PreparedTemplate& prefab, Transform* parent,
                                      std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    world.beginBatch();
    detail::Builder builder(world, *m_registry);
    auto& scope = builder.newScope(prefab.file);
    GameObject& root = builder.build(prefab.root, parent ? &parent->gameObject() : nullptr, scope);
    builder.assignFields();
    if (position) root.transform().setPosition(*position);
    if (rotation) root.transform().setRotation(*rotation);
    world.endBatch();
    return root;
}

// Prepares the template on first use, which reads its file; later calls take it from the cache.
// Returns null after logging when it does not load, and the world is then unchanged.
GameObject* AssetLibrary::instantiate(World& world, std::string_view templateName, Transform* parent,
                                      std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    auto prepared = prefab(templateName);
    if (!prepared) {
        for (const LoadError& e : prepared.errors()) log::error(e.message());
        log::error("template \"" + std::string(templateName) + "\" not instantiated: it does not load");
        return nullptr;
    }
    return &instantiate(world, **prepared, parent, position, rotation);
}

void AssetLibrary::attach(World& world) {
    // A world keeps a single link, so attaching a second library replaces the first.
    LibraryLink* link = world.system<LibraryLink>();
    if (!link) link = &world.addSystem<LibraryLink>();
    link->library = this;
}

// Null for a world that no library was attached to; building a scene attaches one, instantiating a
// template does not.
AssetLibrary* AssetLibrary::of(const World& world) {
    const LibraryLink* link = world.system<LibraryLink>();
    return link ? link->library : nullptr;
}

GameObject* instantiate(World& world, std::string_view templateName, Transform* parent,
                        std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    AssetLibrary* library = AssetLibrary::of(world);
    if (!library) {
        log::error("template \"" + std::string(templateName) + "\" not instantiated: no asset library in this world");
        return nullptr;
    }
    return library->instantiate(world, templateName, parent, position, rotation);
}

// --- Clones

namespace {

struct CloneMap {
    // From each original object and component to its copy; the remap step reads it.
    std::unordered_map<EngineObject*, EngineObject*> clones;
    // Original and copy of each component in creation order, for copying the fields once the whole
    // tree exists.
    std::vector<std::pair<const Component*, Component*>> components;
};

// Copies the objects, their own settings and empty components, and records each pair in `map`.
// Field values are left to the caller, since they may refer to parts of the tree not yet cloned.
GameObject& cloneTree(World& world, const GameObject& original, GameObject* parent, CloneMap& map) {
    // Taken first: a clone made under the original itself must not be cloned again.
    const std::vector<Transform*> children = original.transform().children();
    GameObject& copy = world.createObject(original.name(), parent);
    copy.setTag(original.tag());
    copy.setLayer(original.layer());
    copy.setSurvivesLoads(original.survivesLoads());
    copy.transform().setLocalPosition(original.transform().localPosition());
    copy.transform().setLocalRotation(original.transform().localRotation());
    copy.transform().setLocalScale(original.transform().localScale());
    // The object's own flag, not whether its parents are active, so the copy follows its new
    // parent.
    copy.setActive(original.activeSelf());
    map.clones[const_cast<GameObject*>(&original)] = &copy;
    for (std::size_t i = 0; i < original.componentCount(); ++i) {
        const Component& component = original.component(i);
        const TypeInfo* type = component.typeInfo();
        if (!type) {
            log::warning("clone of \"" + original.name() + "\": a component of unregistered type " +
                         typeid(component).name() + " is left out");
            // Not entered in the map either, so a copied reference to this component still means
            // the original one.
            continue;
        }
        Component& made = type->addTo(copy);
        if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component))
            static_cast<Behaviour&>(made).setEnabled(behaviour->enabled());
        map.clones[const_cast<Component*>(&component)] = &made;
        map.components.emplace_back(&component, &made);
    }
    for (Transform* child : children) cloneTree(world, child->gameObject(), &copy, map);
    return copy;
}

} // namespace

// Clones in two passes inside one batch: first the tree, then the fields. Under a parent the copy
// keeps the original's local pose; without one it takes over the world pose.
GameObject& instantiate(World& world, const GameObject& original, Transform* parent) {
    world.beginBatch();
    CloneMap map;
    GameObject& root = cloneTree(world, original, parent ? &parent->gameObject() : nullptr, map);
    if (!parent) {
        root.transform().setPositionAndRotation(original.transform().position(), original.transform().rotation());
        // The original may itself have a parent whose scale the copy loses. A local scale of 2
        // under a parent scaled by 3 becomes 6 on the copy.
        root.transform().setLocalScale(original.transform().lossyScale());
    }
    // A reference to something inside the cloned tree moves to its copy; one to something outside,
    // or null, is not in the map and stays as it is.
    const Remap remap = [&map](EngineObject* object) -> EngineObject* {
        auto it = map.clones.find(object);
        return it == map.clones.end() ? object : it->second;
    };
    for (const auto& [from, to] : map.components) from->typeInfo()->copyFields(*to, *from, remap);
    world.endBatch();
    return root;
}

} // namespace df
