// The Recast bake: world-space triangles and agent settings in, Detour tiles out.
#pragma once

#include "platform/engine/field_rules.h"
#include "platform/nav/detail/collider_mesh.h"
#include "platform/nav/nav_mesh.h"

#include <cstdint>
#include <optional>
#include <string>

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

// How far from the origin, on each axis, a baked triangle may reach (metres): the world's extent, to which the
// readers hold positions and sizes in files. Beyond it a float's step (1/128 m at the limit) grows too coarse for
// the voxel cells, and tile coordinates would soon leave an int.
inline constexpr float kNavMaxCoordinate = kWorldExtent;
// The largest agent radius, height and climb a bake takes (metres).
inline constexpr float kNavMaxAgentSize = 10.0f;

// The voxel sizes a bake really uses: cellSize fitted so that a whole number of cells spans a tile.
struct NavCellSizes {
    float cellSize;
    float cellHeight;
    int cellsPerTile;
};
NavCellSizes navCellSizes(const NavBakeSettings& settings);

// A key for the input: the same triangles (bit for bit) and settings give the same key.
std::uint64_t navInputKey(const detail::TriangleSoup& soup, const NavBakeSettings& settings);

// Why the vertices from `firstVertex` on cannot be baked (one is not a finite number, or lies beyond
// kNavMaxCoordinate), or empty when they can.
std::optional<std::string> navVertexProblem(const detail::TriangleSoup& soup, int firstVertex = 0);
// Why a bake cannot take this input: a vertex problem, a setting that is not finite or out of its range, or
// more tiles than the mesh holds; empty when it can. Checked before any size becomes a whole number.
std::optional<std::string> navBakeProblem(const detail::TriangleSoup& soup, const NavBakeSettings& settings);

// Builds every tile the triangles reach, tiles in parallel on up to `threads` threads (0 = one per core).
// Tiles with no walkable floor are left out; the result is the same whatever the thread count. Input with a
// navBakeProblem bakes no tiles, with that problem logged as an error.
NavMeshData bakeNavMesh(const detail::TriangleSoup& soup, const NavBakeSettings& settings, int threads = 0);

// Bakes run in this process (the cache tests count them).
int navBakeCount();

} // namespace df
