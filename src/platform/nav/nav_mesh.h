// The navigation mesh of a world: one tiled Detour mesh that every enabled surface adds its baked tiles to,
// with the queries game code asks of it (nearest point, path, straight-line walk), and the baked data itself.
#pragma once

#include "platform/nav/detail/nav_graph.h"
#include "platform/nav/detail/nav_graph_search.h"
#include "platform/nav/detail/recast_ptr.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace df {

// Area types: a polygon has one; an area mask has bit n set for each area n it accepts.
namespace NavArea {
inline constexpr int kWalkable = 0;
inline constexpr int kNotWalkable = 1; // never becomes a polygon
inline constexpr int kJump = 2;
inline constexpr int kMaxArea = 31; // user areas run from 3 to here
} // namespace NavArea
inline constexpr int kAllAreas = -1;

struct NavMeshHit {
    glm::vec3 position{0.0f}; // on the mesh; a miss gives back the point asked about
    float distance = 0.0f;    // metres from the point asked about
    bool hit = false;
    int mask = 0; // the area bit of the polygon found
};

enum class NavMeshPathStatus : std::uint8_t {
    PathComplete, // reaches the destination
    PathPartial,  // ends at the reachable point nearest to it
    PathInvalid,  // no path: an end is off the mesh
};

struct NavMeshPath {
    std::vector<glm::vec3> corners; // from the start to the end, on the mesh
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    float length() const;
};

// One baked tile: Detour's tile data and where it sits in the tile grid.
struct NavTile {
    int x = 0, y = 0;
    std::vector<unsigned char> data; // Detour reads and writes it in place while the tile is in a mesh
};

// What one surface baked: its tiles, the settings they were built with and the key of its input.
struct NavMeshData {
    std::vector<NavTile> tiles;
    std::uint64_t key = 0; // hash of the input triangles and settings
};

class NavMesh {
public:
    // Every tile is this many metres on a side, for every surface, so tiles from several surfaces share one
    // grid: a surface's tiles go in a layer of their own at each grid cell.
    static constexpr float kTileSize = 32.0f;
    static constexpr int kMaxTiles = 2048;
    static constexpr int kMaxPolysPerTile = 2048;
    // How far above and below a point the sampling and path ends look for the mesh (metres).
    static constexpr float kVerticalReach = 2.0f;

    NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    // Adds a surface's tiles in `layer` (one per surface); false with an error logged when Detour refuses a
    // tile (the others stay). The data must outlive its time in the mesh.
    bool addTiles(NavMeshData& data, int layer);
    void removeTiles(NavMeshData& data, int layer);
    int tileCount() const { return m_tileCount; }
    // Grows whenever tiles come or go.
    std::uint64_t version() const { return m_version; }

    // The nearest point of the mesh within `maxDistance` metres of `point`, in an area of `areaMask`.
    NavMeshHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask = kAllAreas) const;
    // Searches the polygon graph (compiled again first if tiles came or went since the last search), then
    // pulls the corridor straight. The queries share search state: one thread at a time.
    NavMeshPath calculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask = kAllAreas) const;
    // Walks the mesh surface in a straight line; hit is true when an edge stops it, at `position`.
    NavMeshHit raycast(const glm::vec3& from, const glm::vec3& to, int areaMask = kAllAreas) const;

    // Polygon edges in world space, two points per edge, for debug drawing.
    std::vector<glm::vec3> polygonEdges() const;

    dtNavMesh& detour() { return *m_mesh; }
    const dtNavMesh& detour() const { return *m_mesh; }
    dtNavMeshQuery& query() const { return *m_query; }
    // The polygon graph of the tiles now in the mesh. It copies the polygons' flags and areas when compiled,
    // so it sees tiles come and go but not flags or areas changed on detour() directly.
    const detail::NavGraph& graph() const;
    // Polygons the last calculatePath search reached.
    int pathNodesOpened() const { return m_search.nodesOpened(); }

private:
    detail::RecastPtr<dtNavMesh> m_mesh;
    detail::RecastPtr<dtNavMeshQuery> m_query;
    std::uint64_t m_version = 0;
    int m_tileCount = 0;
    // Compiled from the tiles on the first search after they change; the search's records are kept between
    // queries so that a query allocates nothing.
    mutable detail::NavGraph m_graph;
    mutable std::uint64_t m_graphVersion = ~std::uint64_t{0};
    mutable detail::NavGraphSearch m_search;
    mutable std::vector<dtPolyRef> m_corridor;
};

namespace detail {
// Detour's poly flags are 16 bits: areas 0 to 14 have a flag each and 15 to 31 share the last one.
unsigned short areaFlags(int area);
unsigned short flagsOfMask(int areaMask);
void fillFilter(dtQueryFilter& filter, int areaMask);
} // namespace detail

} // namespace df
