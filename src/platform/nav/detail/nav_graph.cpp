// Compiling a tiled Detour mesh into the flat polygon graph the path search walks.
#include "platform/nav/detail/nav_graph.h"

#include "platform/engine/assert.h"

#include <algorithm>

namespace df::detail {
namespace {

// Detour's links along a tile border cover only the part of the edge the neighbour shares, in 255ths of the
// edge from its first vertex: the portal is that part, as Detour's own search takes it.
glm::vec3 portalMidpoint(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link) {
    const float* v0 = &tile.verts[poly.verts[link.edge] * 3];
    const float* v1 = &tile.verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3];
    const glm::vec3 a(v0[0], v0[1], v0[2]), b(v1[0], v1[1], v1[2]);
    glm::vec3 left = a, right = b;
    if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
        const float s = 1.0f / 255.0f;
        left = a + (b - a) * (static_cast<float>(link.bmin) * s);
        right = a + (b - a) * (static_cast<float>(link.bmax) * s);
    }
    return (left + right) * 0.5f;
}

template <class T>
std::size_t capacityBytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

} // namespace

void NavGraph::clear() {
    m_mesh = nullptr;
    m_tiles.clear();
    m_firstEdge.clear();
    m_edges.clear();
    m_flags.clear();
    m_areas.clear();
    m_refs.clear();
}

void NavGraph::build(const dtNavMesh& mesh) {
    clear();
    m_mesh = &mesh;

    // Ground polygons come first in a tile, off-mesh connections after them from offMeshBase on, so a
    // tile's ground polygons are one run of nodes and a reference maps to its node by arithmetic.
    std::uint32_t nodes = 0;
    int lastTile = -1;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) lastTile = i;
    }
    m_tiles.resize(static_cast<std::size_t>(lastTile + 1));
    for (int i = 0; i <= lastTile; ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        const int ground = std::clamp(tile->header->offMeshBase, 0, tile->header->polyCount);
        m_tiles[static_cast<std::size_t>(i)] = {nodes, tile->salt, static_cast<std::uint32_t>(ground)};
        nodes += static_cast<std::uint32_t>(ground);
    }

    m_firstEdge.reserve(nodes + 1);
    m_flags.reserve(nodes);
    m_areas.reserve(nodes);
    m_refs.reserve(nodes);
    std::vector<std::uint32_t> seen; // neighbours of the polygon at hand, to keep one edge to each
    for (int i = 0; i <= lastTile; ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        const std::uint32_t ground = m_tiles[static_cast<std::size_t>(i)].groundCount;
        for (std::uint32_t p = 0; p < ground; ++p) {
            const dtPoly& poly = tile->polys[p];
            DF_ASSERT(poly.getType() == DT_POLYTYPE_GROUND, "an off-mesh connection among a tile's ground polygons");
            m_firstEdge.push_back(static_cast<std::uint32_t>(m_edges.size()));
            m_flags.push_back(poly.flags);
            m_areas.push_back(poly.getArea());
            m_refs.push_back(base | static_cast<dtPolyRef>(p));
            seen.clear();
            // Detour takes the first link to a neighbour for the portal into it; so does the graph.
            for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                const dtLink& link = tile->links[l];
                const std::uint32_t to = indexOf(link.ref); // kNone for an off-mesh connection
                if (to == kNone || std::find(seen.begin(), seen.end(), to) != seen.end()) continue;
                seen.push_back(to);
                m_edges.push_back({to, portalMidpoint(*tile, poly, link)});
            }
        }
    }
    m_firstEdge.push_back(static_cast<std::uint32_t>(m_edges.size()));
    m_edges.shrink_to_fit();
}

std::size_t NavGraph::bytes() const {
    return sizeof(*this) + capacityBytes(m_tiles) + capacityBytes(m_firstEdge) + capacityBytes(m_edges) +
           capacityBytes(m_flags) + capacityBytes(m_areas) + capacityBytes(m_refs);
}

} // namespace df::detail
