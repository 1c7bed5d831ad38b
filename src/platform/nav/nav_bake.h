// The Recast bake: world-space triangles and agent settings in, Detour tiles out.
#pragma once

#include "platform/nav/detail/collider_mesh.h"
#include "platform/nav/nav_mesh.h"

#include <cstdint>

namespace df {

struct NavBakeSettings {
    float agentRadius = 0.5f;   // metres kept clear of walls
    float agentHeight = 2.0f;   // metres of headroom a polygon needs
    float agentMaxClimb = 0.4f; // the highest step walked up (metres)
    float agentMaxSlope = 45.0f; // degrees from level that still count as floor
    float cellSize = 0.0f;   // voxel width in metres; 0 = agentRadius / 2, between 0.05 and 1
    float cellHeight = 0.0f; // voxel height in metres; 0 = cellSize / 2, at least 0.02
    int area = NavArea::kWalkable; // the area type floors get
};

// The voxel sizes a bake really uses: cellSize fitted so that a whole number of cells spans a tile.
struct NavCellSizes {
    float cellSize;
    float cellHeight;
    int cellsPerTile;
};
NavCellSizes navCellSizes(const NavBakeSettings& settings);

// A key for the input: the same triangles (bit for bit) and settings give the same key.
std::uint64_t navInputKey(const detail::TriangleSoup& soup, const NavBakeSettings& settings);

// Builds every tile the triangles reach, tiles in parallel on up to `threads` threads (0 = one per core).
// Tiles with no walkable floor are left out; the result is the same whatever the thread count.
NavMeshData bakeNavMesh(const detail::TriangleSoup& soup, const NavBakeSettings& settings, int threads = 0);

// Bakes run in this process (the cache tests count them).
int navBakeCount();

} // namespace df
