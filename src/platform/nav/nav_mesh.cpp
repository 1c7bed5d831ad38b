// The world's tiled Detour mesh and its queries.
#include "platform/nav/nav_mesh.h"

#include "platform/engine/assert.h"
#include "platform/engine/log.h"

#include <DetourCommon.h>

#include <algorithm>
#include <limits>
#include <string>

namespace df {
namespace {

constexpr int kMaxPathPolys = 512;
// The mesh is searched this far across when finding the polygons under a path's ends (metres).
constexpr float kEndReach = 1.0f;

// Search nodes of the query: enough for a path across the largest level the tile grid holds.
constexpr int kQueryNodes = 4096;

// Cost per metre of every area. The search's distance-to-goal estimate counts a full metre per metre, so a
// cost of one half weighs that estimate double and the search heads for the goal more greedily: across a
// 100 m level of 200 boxes it reaches about 120 polygons instead of 420, and the whole path query takes
// about 7 microseconds instead of 15, where we allow 10. Full costs would find the cheapest corridor, but
// only as measured between polygon edge midpoints, not once it is pulled straight: over a thousand random
// paths on that level the weighted ones come out less than 1 % longer on average (a few up to a quarter
// longer, some shorter). The crowd's searches use the same costs.
constexpr float kAreaCost = 0.5f;

constexpr int bitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

} // namespace

namespace detail {

unsigned short areaFlags(int area) { return static_cast<unsigned short>(1u << std::clamp(area, 0, 15)); }

unsigned short flagsOfMask(int areaMask) {
    const auto mask = static_cast<std::uint32_t>(areaMask);
    return static_cast<unsigned short>((mask & 0x7fffu) | ((mask >> 15) != 0 ? 0x8000u : 0u));
}

void fillFilter(dtQueryFilter& filter, int areaMask) {
    filter.setIncludeFlags(flagsOfMask(areaMask));
    filter.setExcludeFlags(0);
    for (int i = 0; i < DT_MAX_AREAS; ++i) filter.setAreaCost(i, kAreaCost);
}

} // namespace detail

float NavMeshPath::length() const {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

NavMesh::NavMesh() : m_mesh(dtAllocNavMesh()), m_query(dtAllocNavMeshQuery()) {
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = 0.0f;
    params.tileWidth = kTileSize;
    params.tileHeight = kTileSize;
    params.maxTiles = kMaxTiles;
    params.maxPolys = kMaxPolysPerTile;
    // Detour needs ten of a polygon reference's 32 bits for its salt.
    static_assert(bitsFor(kMaxTiles) + bitsFor(kMaxPolysPerTile) <= 22, "too many tiles or polygons per tile");
    const dtStatus meshStatus = m_mesh->init(&params);
    DF_ASSERT(dtStatusSucceed(meshStatus), "the navigation mesh refused its parameters");
    const dtStatus queryStatus = m_query->init(m_mesh.get(), kQueryNodes);
    DF_ASSERT(dtStatusSucceed(queryStatus), "the navigation query could not be set up");
}

NavMesh::~NavMesh() = default;

bool NavMesh::addTiles(NavMeshData& data, int layer) {
    bool ok = true;
    for (NavTile& tile : data.tiles) {
        if (tile.data.size() < sizeof(dtMeshHeader)) continue;
        auto& header = *reinterpret_cast<dtMeshHeader*>(tile.data.data());
        if (header.polyCount > kMaxPolysPerTile) {
            log::error("nav: tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) + " has " +
                       std::to_string(header.polyCount) + " polygons, more than " +
                       std::to_string(kMaxPolysPerTile) + "; left out");
            ok = false;
            continue;
        }
        header.layer = layer;
        const dtStatus status =
            m_mesh->addTile(tile.data.data(), static_cast<int>(tile.data.size()), 0, 0, nullptr);
        if (dtStatusFailed(status)) {
            log::error("nav: Detour refused tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) +
                       " (status " + std::to_string(status) + ")");
            ok = false;
        } else {
            ++m_tileCount;
        }
    }
    ++m_version;
    return ok;
}

void NavMesh::removeTiles(NavMeshData& data, int layer) {
    for (const NavTile& tile : data.tiles) {
        if (tile.data.size() < sizeof(dtMeshHeader)) continue;
        const dtMeshTile* placed = m_mesh->getTileAt(tile.x, tile.y, layer);
        if (placed && placed->data == tile.data.data() &&
            dtStatusSucceed(m_mesh->removeTile(m_mesh->getTileRef(placed), nullptr, nullptr)))
            --m_tileCount;
    }
    ++m_version;
}

NavMeshHit NavMesh::samplePosition(const glm::vec3& point, float maxDistance, int areaMask) const {
    NavMeshHit miss{point, std::numeric_limits<float>::infinity(), false, 0};
    if (!(maxDistance >= 0.0f)) return miss;
    dtQueryFilter filter;
    detail::fillFilter(filter, areaMask);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(m_query->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || ref == 0) return miss;
    const glm::vec3 found(nearest[0], nearest[1], nearest[2]);
    const float distance = glm::distance(found, point);
    if (distance > maxDistance) return miss;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    m_mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    return {found, distance, true, static_cast<int>(1u << poly->getArea())};
}

const detail::NavGraph& NavMesh::graph() const {
    if (m_graphVersion != m_version) {
        m_graph.build(*m_mesh);
        m_graphVersion = m_version;
    }
    return m_graph;
}

NavMeshPath NavMesh::calculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask) const {
    NavMeshPath path;
    dtQueryFilter filter;
    detail::fillFilter(filter, areaMask);
    const float extents[3] = {kEndReach, kVerticalReach, kEndReach};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(m_query->findNearestPoly(&from.x, extents, &filter, &startRef, start)) || startRef == 0) return path;
    if (dtStatusFailed(m_query->findNearestPoly(&to.x, extents, &filter, &endRef, end)) || endRef == 0) return path;

    if (!m_search.findPath(graph(), startRef, endRef, {start[0], start[1], start[2]}, {end[0], end[1], end[2]},
                           filter, m_corridor, kMaxPathPolys) ||
        m_corridor.empty())
        return path;
    const int polyCount = static_cast<int>(m_corridor.size());
    const bool complete = m_corridor.back() == endRef;
    if (!complete) m_query->closestPointOnPoly(m_corridor.back(), end, end, nullptr);

    float straight[kMaxPathPolys * 3];
    int cornerCount = 0;
    m_query->findStraightPath(start, end, m_corridor.data(), polyCount, straight, nullptr, nullptr, &cornerCount,
                              kMaxPathPolys);
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.emplace_back(straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]);
    path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return path;
}

NavMeshHit NavMesh::raycast(const glm::vec3& from, const glm::vec3& to, int areaMask) const {
    NavMeshHit result{from, 0.0f, false, 0};
    dtQueryFilter filter;
    detail::fillFilter(filter, areaMask);
    const float extents[3] = {kEndReach, kVerticalReach, kEndReach};
    dtPolyRef startRef = 0;
    float start[3];
    if (dtStatusFailed(m_query->findNearestPoly(&from.x, extents, &filter, &startRef, start)) || startRef == 0) {
        result.hit = true; // off the mesh: blocked where it stands
        return result;
    }
    float t = 0.0f, normal[3];
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    m_query->raycast(startRef, start, &to.x, &filter, &t, normal, polys, &polyCount, kMaxPathPolys);
    const glm::vec3 s(start[0], start[1], start[2]);
    const float reach = t > 1.0f ? 1.0f : t; // FLT_MAX when nothing stops it
    glm::vec3 end = s + (to - s) * reach;
    if (polyCount > 0) {
        float h = end.y;
        if (dtStatusSucceed(m_query->getPolyHeight(polys[polyCount - 1], &end.x, &h))) end.y = h;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_mesh->getTileAndPolyByRefUnsafe(polys[polyCount - 1], &tile, &poly);
        result.mask = static_cast<int>(1u << poly->getArea());
    }
    result.position = end;
    result.distance = glm::distance(s, end);
    result.hit = t <= 1.0f;
    return result;
}

std::vector<glm::vec3> NavMesh::polygonEdges() const {
    std::vector<glm::vec3> edges;
    const dtNavMesh& mesh = *m_mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &tile->verts[poly.verts[v] * 3];
                const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                edges.emplace_back(a[0], a[1], a[2]);
                edges.emplace_back(b[0], b[1], b[2]);
            }
        }
    }
    return edges;
}

} // namespace df
