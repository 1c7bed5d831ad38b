// Which levels the gameplay scene holds, for the command line and for people: read from the scene's
// mission controller, told in words, and whether one can be played with the stored unlock.
#pragma once

#include "platform/engine/load_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace df {
class AssetLibrary;
} // namespace df

namespace df::app {

// The scene the levels are played in.
inline constexpr const char* kGameplayScene = "GamePlay";

// The levels a gameplay scene holds, in order: each n whose element of the mission controller's
// `totalLevels` names a level object (element 0 belongs to no level). The scene's load errors, or an error
// when the scene has no mission controller, otherwise.
Result<std::vector<int>> gameplayLevels(AssetLibrary& library, std::string_view scene);

// Levels for people: "1 to 5 and 7" (runs of three or more from first to last), "2, 3 and 5"; "none" for none.
std::string describeLevels(const std::vector<int>& levels);

// Whether `level` can be played with `unlocked` stored: it is unlocked, or only levels missing from `levels`
// (the ones the gameplay scene holds) stand between the highest unlocked one and it, so winning the last
// level before a gap opens the next one after it.
bool levelOpen(const std::vector<int>& levels, int unlocked, int level);

} // namespace df::app
