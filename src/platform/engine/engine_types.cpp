// The engine's own registrations.
#include "platform/engine/engine_types.h"

#include "platform/engine/enable_event.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"

namespace df {
namespace {

// Scenes and templates are <name>.json; each is prepared as a load would prepare it.
template <class Prepare>
AssetCatalog::FileChecker jsonFilesOf(const char* what, Prepare prepare) {
    // Both captures are copied because the catalog runs the checker after this function has
    // returned. `what` is a bare pointer, so its text must outlive the checker, as a string
    // literal does.
    return [what, prepare](AssetCheck& check, const std::filesystem::path& relative) {
        // The comparison is exact: "intro.txt" is reported and never prepared.
        if (relative.extension() != ".json") {
            check.add({check.displayName(relative), "", std::string(what) + " file <name>.json",
                       jsonQuote(relative.filename().string())});
            return;
        }
        // The stem is the asset's name, so "intro.json" is prepared as "intro". The prepared
        // result itself is dropped and its errors alone go to the check.
        check.add(prepare(check.library(), relative.stem().string()).errors());
    };
}

} // namespace

void EnableEvent::describe(TypeBuilder<EnableEvent>& type) { type.field("onEnabled", &EnableEvent::onEnabled); }

void registerEngineTypes(TypeRegistry& registry) {
    AssetCatalog& assets = registry.assets();
    assets.addKind("scene", AssetCatalog::filesIn("scenes", ".json"));
    // Templates go by "template" as a kind but live in the "prefabs" folder; the checker below
    // must name the same folder.
    assets.addKind("template", AssetCatalog::filesIn("prefabs", ".json"));
    assets.addFolder("scenes", jsonFilesOf("a scene", [](AssetLibrary& library, const std::string& name) {
                         return library.scene(name);
                     }));
    assets.addFolder("prefabs", jsonFilesOf("a template", [](AssetLibrary& library, const std::string& name) {
                         return library.prefab(name);
                     }));
    registry.component<EnableEvent>("EnableEvent");
}

} // namespace df
