// NavGraph: the ground polygons of a tiled Detour mesh compiled into flat arrays for path search: each
// polygon's flags, area and neighbours with the midpoint of the portal into each, and the map from dtPolyRef.
#pragma once

#include <DetourNavMesh.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace df::detail {

class NavGraph {
public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    struct Edge {
        std::uint32_t to; // node of the neighbour
        glm::vec3 mid;    // midpoint of the portal from this polygon into it, world metres
    };

    // Compiles every ground polygon of the mesh's tiles and the links between them, across tile borders too.
    // Off-mesh connections are left out: levels bake none, and crossing one would need costs of its own.
    // The mesh must outlive the graph; build again whenever its tiles change.
    void build(const dtNavMesh& mesh);
    void clear();

    std::uint32_t nodeCount() const { return static_cast<std::uint32_t>(m_refs.size()); }
    // The node of a polygon, or kNone when the reference is stale or not a ground polygon of the graph.
    std::uint32_t indexOf(dtPolyRef ref) const {
        if (!m_mesh || ref == 0) return kNone;
        unsigned int salt = 0, tile = 0, poly = 0;
        m_mesh->decodePolyId(ref, salt, tile, poly);
        if (tile >= m_tiles.size()) return kNone;
        const TileSlot& slot = m_tiles[tile];
        if (slot.salt != salt || poly >= slot.groundCount) return kNone;
        return slot.base + poly;
    }
    dtPolyRef refOf(std::uint32_t node) const { return m_refs[node]; }
    unsigned short flags(std::uint32_t node) const { return m_flags[node]; }
    unsigned char area(std::uint32_t node) const { return m_areas[node]; }
    std::span<const Edge> edges(std::uint32_t node) const {
        return {m_edges.data() + m_firstEdge[node], m_edges.data() + m_firstEdge[node + 1]};
    }
    std::size_t edgeCount() const { return m_edges.size(); }
    // Memory the graph holds (bytes).
    std::size_t bytes() const;

private:
    // Where a tile's ground polygons start among the nodes; indexed by Detour's tile index.
    struct TileSlot {
        std::uint32_t base = 0;
        std::uint32_t salt = kNone; // no tile
        std::uint32_t groundCount = 0;
    };

    const dtNavMesh* m_mesh = nullptr;
    std::vector<TileSlot> m_tiles;
    std::vector<std::uint32_t> m_firstEdge; // node n's edges are [m_firstEdge[n], m_firstEdge[n + 1])
    std::vector<Edge> m_edges;
    std::vector<unsigned short> m_flags;
    std::vector<unsigned char> m_areas;
    std::vector<dtPolyRef> m_refs;
};

} // namespace df::detail
