// The on-disk cache of baked navigation meshes, one file per input key, so that a level that has not changed
// loads its mesh instead of baking it again.
#pragma once

#include "platform/nav/nav_mesh.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace df {

// $XDG_CACHE_HOME/dropfront/navmesh, else ~/.cache/dropfront/navmesh, unless set below.
std::filesystem::path navCacheDirectory();
// Overrides the folder (tests point it at a temporary one); an empty path restores the default.
void setNavCacheDirectory(std::filesystem::path directory);

// The mesh stored under `key`, or empty when there is none. A file that is damaged, cut short or of another
// format version is ignored with a warning.
std::optional<NavMeshData> loadNavCache(std::uint64_t key);
// Stores the mesh under its key; false, with a warning, when the file cannot be written.
bool saveNavCache(const NavMeshData& data);
std::filesystem::path navCacheFile(std::uint64_t key);

} // namespace df
