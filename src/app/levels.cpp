// Which levels the gameplay scene holds, read from its mission controller, and how they are told.
#include "app/levels.h"

#include "mission/gameplay_script_handler.h"
#include "platform/engine/scene_file.h"

#include <algorithm>
#include <filesystem>

namespace df::app {
namespace {

// The first mission controller's fields on the object or below it, template trees included.
const nlohmann::json* missionFields(const PreparedObject& object) {
    // The object's own components come before its template and its children, so the nearest
    // controller on a branch wins.
    for (const PreparedComponent& component : object.components) {
        if (component.type == Gameplay_Script_Handler::staticTypeInfo()) return &component.fields;
    }
    // The template's root goes through the same search, which also reaches templates nested in
    // templates.
    if (object.instanceOf) {
        if (const nlohmann::json* found = missionFields(object.instanceOf->root)) return found;
    }
    for (const PreparedObject& child : object.children) {
        if (const nlohmann::json* found = missionFields(child)) return found;
    }
    return nullptr;
}

} // namespace

// Returns a list in ascending order. A controller without a `totalLevels` array gives an empty
// list, which counts as success; only a failed load or a missing controller is an error.
Result<std::vector<int>> gameplayLevels(AssetLibrary& library, std::string_view scene) {
    Result<const PreparedScene*> prepared = library.scene(scene);
    if (!prepared) return std::move(prepared).errors();
    const std::string file = library.displayName(std::filesystem::path("scenes") / (std::string(scene) + ".json"));
    const nlohmann::json* fields = nullptr;
    for (const PreparedObject& object : (*prepared)->objects) {
        if ((fields = missionFields(object))) break;
    }
    if (!fields) return LoadError{file, "", "a Gameplay_Script_Handler holding the levels", "none"};
    std::vector<int> levels;
    const auto list = fields->find("totalLevels");
    if (list == fields->end() || !list->is_array()) return levels;
    // The index is the level number, so gaps survive: [null, a, null, b] gives 1 and 3.
    for (std::size_t n = 1; n < list->size(); ++n) {
        if (!(*list)[n].is_null()) levels.push_back(static_cast<int>(n));
    }
    return levels;
}

// Expects ascending numbers without duplicates, since runs are found by comparing neighbours.
std::string describeLevels(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    // Runs of three or more read "1 to 5"; the rest are listed one by one.
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < levels.size();) {
        // `end` stops one past the run. For 2, 3, 5, 6, 7 the first run has two entries and is
        // listed singly, the second becomes "5 to 7", and the text reads "2, 3 and 5 to 7".
        std::size_t end = k + 1;
        while (end < levels.size() && levels[end] == levels[end - 1] + 1) ++end;
        if (end - k >= 3) {
            parts.push_back(std::to_string(levels[k]) + " to " + std::to_string(levels[end - 1]));
        } else {
            for (std::size_t i = k; i < end; ++i) parts.push_back(std::to_string(levels[i]));
        }
        k = end;
    }
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // The separator goes before each part but the first, with "and" only before the last.
        if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
        text += parts[k];
    }
    return text;
}

bool levelOpen(const std::vector<int>& levels, int unlocked, int level) {
    // Any held level from `unlocked` up to just below `level` blocks it. With 1, 2 and 5 held, 5
    // is closed at unlock 2 because 2 is in the way, and open at unlock 3. A level at or below
    // `unlocked` always passes, whether or not it is held.
    return std::ranges::none_of(levels, [&](int held) { return held >= unlocked && held < level; });
}

} // namespace df::app
