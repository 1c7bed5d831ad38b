// The build list: reading it and checking its scenes exist.
#include "platform/engine/build_list.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/json_reader.h"

#include <algorithm>

namespace df {

Result<std::vector<std::string>> loadBuildList(const std::filesystem::path& file, const std::string& displayName) {
    const std::string name = displayName.empty() ? file.generic_string() : displayName;
    auto document = readJsonFile(file, name);
    if (!document) return document.errors();
    std::vector<LoadError> errors;
    std::vector<std::string> scenes;
    JsonReader reader(name, errors);
    const nlohmann::json& doc = *document;
    if (reader.expectObject(doc, "a build list {\"scenes\": [\"Name\", ...]}")) {
        reader.onlyKeys(doc, {"scenes"}, "a key of the build list");
        if (!doc.contains("scenes")) {
            reader.fail("a build list with a \"scenes\" list", "none");
        } else {
            auto step = reader.at("scenes");
            const nlohmann::json& list = doc["scenes"];
            if (reader.expectArray(list, "a list of scene names")) {
                for (std::size_t i = 0; i < list.size(); ++i) {
                    auto item = reader.at(i);
                    const nlohmann::json& entry = list[i];
                    if (!entry.is_string() || !isAssetName(entry.get_ref<const std::string&>())) {
                        reader.fail("a scene name", entry);
                    } else if (std::find(scenes.begin(), scenes.end(), entry.get<std::string>()) != scenes.end()) {
                        reader.fail("each scene once", describeJson(entry) + " a second time");
                    } else {
                        scenes.push_back(entry.get<std::string>());
                    }
                }
            }
        }
    }
    if (!errors.empty()) return errors;
    return scenes;
}

std::vector<LoadError> checkBuildList(const std::filesystem::path& assetDir) {
    const std::string name = assetDisplayName(assetDir, "build.json");
    auto list = loadBuildList(assetDir / "build.json", name);
    if (!list) return list.errors();
    std::vector<LoadError> errors;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string& scene = (*list)[i];
        std::error_code ec;
        if (!std::filesystem::is_regular_file(assetDir / "scenes" / (scene + ".json"), ec))
            errors.push_back(
                {name, "/scenes/" + std::to_string(i), "the name of a scene under scenes/", jsonQuote(scene)});
    }
    return errors;
}

} // namespace df
