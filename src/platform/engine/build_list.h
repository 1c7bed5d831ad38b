// The build list, assets/build.json: the scene names by build index, {"scenes": ["A", "B"]}.
#pragma once

#include "platform/engine/load_error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace df {

// Reads and checks the list itself: every entry a scene name, none twice. `displayName` is how errors name
// the file (its path when empty).
Result<std::vector<std::string>> loadBuildList(const std::filesystem::path& file, const std::string& displayName = {});

// What the asset check asks of the asset folder's build list: that it loads and that every scene it lists is a
// file under scenes/.
std::vector<LoadError> checkBuildList(const std::filesystem::path& assetDir);

} // namespace df
