// Scene and template files: read once into a checked, prepared form, built from that form any number of
// times; and clones of live object trees made through the schema.
#pragma once

#include "platform/engine/load_error.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace df {

struct PreparedTemplate;
namespace detail {
class FileParser;
} // namespace detail

// The object keys a file sets: on an entry, on a template instance's root, or through an override.
struct ObjectPatch {
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<glm::vec3> position; // local, metres
    std::optional<glm::quat> rotation; // local; Euler degrees in the file
    std::optional<glm::vec3> scale;
    std::optional<bool> survivesLoads;

    void applyTo(GameObject& object) const;
};

struct PreparedComponent {
    const TypeInfo* type = nullptr;
    std::string id;        // the entry's "@id", or empty
    bool enabled = true;   // the entry's "enabled": a behaviour may start switched off
    nlohmann::json fields; // checked field values by name
    std::string pointer;   // the entry's place in its file
};

// Field values an override sets on the first component of a type on one object of an instance.
struct PreparedComponentPatch {
    const TypeInfo* named = nullptr; // the type the key names
    const TypeInfo* type = nullptr;  // the type of the component it reaches, which may derive from `named`
    nlohmann::json fields;
    std::string pointer;
};

struct PreparedOverride {
    std::string path; // below the instance root, names separated by '/'; "" is the root itself
    ObjectPatch patch;
    std::vector<PreparedComponentPatch> components;
};

struct PreparedObject {
    std::string id;
    std::string pointer;
    ObjectPatch patch;
    std::vector<PreparedComponent> components;
    std::vector<PreparedObject> children;
    // A template instance: the template's tree, then the overrides, then `patch` on its root.
    const PreparedTemplate* instanceOf = nullptr;
    std::vector<PreparedOverride> overrides;
};

// The names and component types of the tree an entry builds, every override applied: what references and
// override paths are checked against.
struct ObjectShape {
    std::string name;
    std::vector<const TypeInfo*> components;
    std::vector<ObjectShape> children;
};

struct PreparedTemplate {
    std::string name;
    std::string file;
    PreparedObject root;
    ObjectShape shape;
};

struct PreparedScene {
    std::string name;
    std::string file;
    std::vector<PreparedObject> objects;
};

// The scenes (scenes/<Name>.json) and templates (prefabs/<name>.json) of one asset folder, prepared once
// and kept. It must outlive the worlds it builds into.
class AssetLibrary {
public:
    explicit AssetLibrary(std::filesystem::path assetDir, const TypeRegistry& registry = TypeRegistry::global());
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    const std::filesystem::path& directory() const { return m_dir; }
    const TypeRegistry& registry() const { return *m_registry; }
    // How errors name a file of this folder: "assets/scenes/Demo.json".
    std::string displayName(const std::filesystem::path& relative) const { return assetDisplayName(m_dir, relative); }

    // Every error of the file and of the templates it uses, or the prepared form. A file that fails is read
    // again the next time it is asked for.
    Result<const PreparedScene*> scene(std::string_view name);
    Result<const PreparedTemplate*> prefab(std::string_view name);
    // Whether the file is there (not whether it loads).
    bool hasScene(std::string_view name) const;
    bool hasPrefab(std::string_view name) const;
    // Drops everything prepared, so that edited files are read again. Nothing built from them may be
    // being built at the time.
    void forget();

    // For WorldOptions::sceneResolver: a builder for a scene that loads, or empty after logging its errors.
    SceneResolver resolver();

    // Builds a scene's objects into the world inside one batch.
    void build(World& world, const PreparedScene& scene);
    // A template instance under `parent` (or at the root), at a world position and rotation when given (else
    // at the template root's own local ones). Null, with the errors logged, when the template does not load.
    GameObject* instantiate(World& world, std::string_view templateName, Transform* parent = nullptr,
                            std::optional<glm::vec3> position = {}, std::optional<glm::quat> rotation = {});
    GameObject& instantiate(World& world, const PreparedTemplate& prefab, Transform* parent = nullptr,
                            std::optional<glm::vec3> position = {}, std::optional<glm::quat> rotation = {});

    // Makes this library the one df::instantiate() uses for the world's components. Building a scene into a
    // world attaches to it (outside every step, as a scene load happens); a world whose scenes come from code
    // is attached before its frames run.
    void attach(World& world);
    static AssetLibrary* of(const World& world);

private:
    friend class detail::FileParser;

    // A template used by an entry of a file being prepared: refused with an error at the entry when missing,
    // broken or containing itself.
    const PreparedTemplate* nestedPrefab(const std::string& name, JsonReader& at);

    std::filesystem::path m_dir;
    const TypeRegistry* m_registry;
    std::map<std::string, std::unique_ptr<PreparedScene>, std::less<>> m_scenes;
    std::map<std::string, std::unique_ptr<PreparedTemplate>, std::less<>> m_prefabs;
    std::vector<std::string> m_preparing; // templates being prepared, outermost first
};

// A template instance through the library attached to the world (see AssetLibrary::instantiate); null,
// with an error logged, when the world has none or the template does not load.
GameObject* instantiate(World& world, std::string_view templateName, Transform* parent = nullptr,
                        std::optional<glm::vec3> position = {}, std::optional<glm::quat> rotation = {});

// A clone of a live object tree: names, tags, layers, active flags, transforms and every registered
// component with its fields; references into the tree point at the clones, others stay. Without a parent
// the clone sits at the root where the original is in the world; under a parent it keeps the original's
// local values. Components of unregistered types are left out with a warning.
GameObject& instantiate(World& world, const GameObject& original, Transform* parent = nullptr);

} // namespace df
