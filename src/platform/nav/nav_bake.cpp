// The Recast pipeline, tile by tile: rasterise, filter, regions, contours, polygons, detail, Detour data.
#include "platform/nav/nav_bake.h"

#include "platform/engine/log.h"

#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace df {
namespace {

using detail::RecastPtr;

// Calls to bakeNavMesh so far, which may come from several threads. The count orders no other
// data, so relaxed access is enough.
std::atomic<int> s_bakeCount{0};

// Raised with each change to how tiles are built, so that old cache files stop matching.
constexpr std::uint64_t kBakeRevision = 3;

// Recast's own walkable area is 63; the mesh's areas are ours.
unsigned char recastArea(int area) {
    if (area == NavArea::kWalkable) return RC_WALKABLE_AREA;
    if (area == NavArea::kNotWalkable) return RC_NULL_AREA;
    // The lower bound of 2 keeps any other area off Recast's null area 0, which would turn it into
    // a wall: an unlisted area below 2 becomes 2.
    return static_cast<unsigned char>(std::clamp(area, 2, NavArea::kMaxArea));
}
// Undoes recastArea for walkable ground once Recast is done; other areas pass through unchanged.
int meshArea(unsigned char area) { return area == RC_WALKABLE_AREA ? NavArea::kWalkable : area; }

// Recast logs through its context; a failed step is reported by our own line, so its log stays off.
class QuietContext final : public rcContext {
public:
    QuietContext() : rcContext(false) {}
};

// An axis-aligned box in world metres; y is up, so the tile grid lies over x and z.
struct Bounds3 {
    glm::vec3 min{0.0f}, max{0.0f};
};

// Runs the whole pipeline for one tile and writes `out` only on success. False covers both a tile
// with nothing to walk on and a failed step, and bakeNavMesh drops the tile either way. Several
// threads run this at once, so the shared inputs are only read and each call gets its own `out`.
bool buildTile(const detail::TriangleSoup& soup, const std::vector<unsigned char>& areas, const Bounds3& world,
               const NavBakeSettings& settings, const NavCellSizes& cells, int tx, int ty, NavTile& out) {
    QuietContext ctx;
    rcConfig cfg{};
    cfg.cs = cells.cellSize;
    cfg.ch = cells.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Recast counts these in cells, rounded so that the agent always fits: height and radius go
    // up, climb goes down. With ch 0.25, a height of 1.8 is 7.2 cells and becomes 8, and a climb
    // of 0.4 is 1.6 and becomes 1; with cs 0.5, a radius of 0.6 is 1.2 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    // Twelve metres in cells, so the longest border edge stays the same length in the world
    // whatever the cell size: 48 cells at cs 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are in cells, so they shrink in the world with the cell size: at cs 0.25, 64
    // cells are 4 square metres and the 400 below are 25.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices a Detour polygon can hold; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = cells.cellsPerTile;
    // The tile is built with a rim of its neighbours' ground, wide enough for the erosion by the
    // agent radius plus three cells. Without it, erosion would treat the tile's edge as a wall and
    // neighbouring tiles would not meet.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;

    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Tile (0, 0) starts at the world origin, not at the corner of the input, so this must agree
    // with the floors in tileSpan.
    cfg.bmin[0] = static_cast<float>(tx) * NavMesh::kTileSize - border;
    cfg.bmin[1] = world.min.y;
    cfg.bmin[2] = static_cast<float>(ty) * NavMesh::kTileSize - border;
    cfg.bmax[0] = static_cast<float>(tx + 1) * NavMesh::kTileSize + border;
    // Headroom above the highest vertex, one agent tall.
    cfg.bmax[1] = world.max.y + settings.agentHeight;
    cfg.bmax[2] = static_cast<float>(ty + 1) * NavMesh::kTileSize + border;

    // Only the triangles whose box meets the tile's.
    std::vector<int> tris;
    std::vector<unsigned char> triAreas;
    for (int t = 0; t < soup.triangleCount(); ++t) {
        // An inverted box, so that the first vertex replaces both corners.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 v = soup.vertex(soup.triangles[3 * t + k]);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        // Height is not tested, since the tile spans the whole world's y range. A triangle that
        // only touches the border is kept, and one that crosses tiles goes into each of them.
        if (hi.x < cfg.bmin[0] || lo.x > cfg.bmax[0] || hi.z < cfg.bmin[2] || lo.z > cfg.bmax[2]) continue;
        tris.insert(tris.end(), soup.triangles.begin() + 3 * t, soup.triangles.begin() + 3 * t + 3);
        // Kept in step with `tris`: entry n is the area of the nth triangle kept, not of triangle
        // n in the soup.
        triAreas.push_back(areas[static_cast<std::size_t>(t)]);
    }
    if (tris.empty()) return false;
    const int nt = static_cast<int>(triAreas.size());
    // The kept indices still point into the whole soup, so Recast gets every vertex and nothing is
    // renumbered.
    const int nv = static_cast<int>(soup.vertices.size() / 3);

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    // Steep faces become walls whatever area their collider gives.
    std::vector<unsigned char> walkable(static_cast<std::size_t>(nt), 0);
    // Recast writes its walkable area only for faces within the slope and leaves the rest at 0,
    // which is RC_NULL_AREA. A separate array is used so that this does not overwrite the
    // colliders' own areas.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.vertices.data(), nv, tris.data(), nt, walkable.data());
    for (int t = 0; t < nt; ++t) {
        if (walkable[static_cast<std::size_t>(t)] == RC_NULL_AREA) triAreas[static_cast<std::size_t>(t)] = RC_NULL_AREA;
    }
    // Where spans overlap and their tops lie within walkableClimb of each other, the merged span
    // takes the higher area number, so a walkable area wins over a null one.
    if (!rcRasterizeTriangles(&ctx, soup.vertices.data(), nv, tris.data(), triAreas.data(), nt, *solid, cfg.walkableClimb))
        return false;
    // This filter makes low obstacles walkable again when they can be stepped onto from walkable
    // ground. It goes first so that the two after it can still reject those spans as ledges or for
    // want of headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    // The compact field holds all that later steps read, so the larger one is freed early; several
    // tiles may be in memory at once.
    solid.reset();
    // Pulls walkable ground back from walls and drops by the agent radius, so that a path can
    // treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // rcBuildRegions grows its regions from this distance field, so it must be built first.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) return false;
    // No ground left after filtering and erosion: an ordinary empty tile, so nothing is logged.
    if (contours->nconts == 0) return false;
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return false;
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return false;
    // Vertex indices are 16 bits wide with 0xffff reserved for none. Detour would refuse such a
    // tile as well, but without saying which one.
    if (pmesh->nverts >= 0xffff) {
        log::error("nav: tile " + std::to_string(tx) + "," + std::to_string(ty) + " has too many vertices");
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // The areas must be turned back before the flags are worked out, because areaFlags takes
        // the mesh's numbering, not Recast's.
        const int area = meshArea(pmesh->areas[i]);
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = detail::areaFlags(area);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's measures in metres, not the rounded cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* raw = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &raw, &size)) return false;
    // Detour allocated the buffer, so it must go back through dtFree. The bytes are copied into
    // `out`, and this pointer frees the original even if the copy throws.
    RecastPtr<unsigned char> owned(raw);
    out.x = tx;
    out.y = ty;
    out.data.assign(raw, raw + size);
    return true;
}

// A number as a message shows it: "5e+06", "nan", "32".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The tiles the input's box covers, worked out once every vertex is known to lie within kNavMaxCoordinate, so
// that the floors and products below fit an int with room to spare (4097 tiles a side at most).
struct TileSpan {
    // The defaults describe an empty span: -1 - 0 + 1 gives no columns and no rows.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int columns() const { return x1 - x0 + 1; }
    int rows() const { return y1 - y0 + 1; }
    std::int64_t count() const { return std::int64_t{columns()} * rows(); }
};
// 46340 squared is 2147395600, just under the int limit of 2147483647.
static_assert(2 * kNavMaxCoordinate / NavMesh::kTileSize + 1 < 46340.0f, "a tile span's count must fit an int");

// Needs at least one vertex. It counts every vertex, including any that no triangle uses.
Bounds3 boundsOf(const detail::TriangleSoup& soup) {
    Bounds3 world{soup.vertex(0), soup.vertex(0)};
    for (std::size_t i = 0; i < soup.vertices.size() / 3; ++i) {
        world.min = glm::min(world.min, soup.vertex(static_cast<int>(i)));
        world.max = glm::max(world.max, soup.vertex(static_cast<int>(i)));
    }
    return world;
}

// World z becomes the tile's y. Floor rather than a plain cast, which would put -0.5 into tile 0
// instead of tile -1. A box that ends exactly on a tile border also takes in the tile beyond it.
TileSpan tileSpan(const Bounds3& world) {
    return {static_cast<int>(std::floor(world.min.x / NavMesh::kTileSize)),
            static_cast<int>(std::floor(world.max.x / NavMesh::kTileSize)),
            static_cast<int>(std::floor(world.min.z / NavMesh::kTileSize)),
            static_cast<int>(std::floor(world.max.z / NavMesh::kTileSize))};
}

// Empty when `value` is a finite number within [low, high]; else what is wrong with the setting `name`.
std::optional<std::string> settingProblem(const char* name, float value, float low, float high, const char* unit) {
    if (std::isfinite(value) && value >= low && value <= high) return std::nullopt;
    return std::string(name) + " is " + number(value) + ", expected a number from " + number(low) + " to " +
           number(high) + unit;
}

// Carries the hash on in `h`, so a run of calls hashes their bytes as one stream and the order of
// the calls matters.
void mix(std::uint64_t& h, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull; // FNV-1a
    }
}

} // namespace

// Reports the first bad vertex from `firstVertex` on, so a caller can check only what it has just
// appended. A start past the end finds no problem.
std::optional<std::string> navVertexProblem(const detail::TriangleSoup& soup, int firstVertex) {
    const std::size_t count = soup.vertices.size() / 3;
    for (std::size_t i = static_cast<std::size_t>(std::max(firstVertex, 0)); i < count; ++i) {
        const glm::vec3 v = soup.vertex(static_cast<int>(i));
        // Must come before the range test: comparisons with NaN are false, so one could slip past
        // it.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a vertex at (" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) +
                   ") is not a finite point: a size, scale or position is not a number or infinite";
        const float reach = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        if (reach > kNavMaxCoordinate)
            return "a vertex at (" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ") lies " + number(reach) +
                   " m from the origin, beyond the " + number(kNavMaxCoordinate) + " m the tile grid reaches";
    }
    return std::nullopt;
}

// Checks settings, then vertices, then the tile count, and reports the first problem found. A cell
// size or height of 0 passes, because navCellSizes takes it as a request to derive one.
std::optional<std::string> navBakeProblem(const detail::TriangleSoup& soup, const NavBakeSettings& settings) {
    const std::optional<std::string> problems[] = {
        settingProblem("agentRadius", settings.agentRadius, 0.0f, kNavMaxAgentSize, " m"),
        settingProblem("agentHeight", settings.agentHeight, 0.0f, kNavMaxAgentSize, " m"),
        settingProblem("agentMaxClimb", settings.agentMaxClimb, 0.0f, kNavMaxAgentSize, " m"),
        settingProblem("agentMaxSlope", settings.agentMaxSlope, 0.0f, 90.0f, " degrees"),
        settingProblem("cellSize", settings.cellSize, 0.0f, kNavMaxAgentSize, " m"),
        settingProblem("cellHeight", settings.cellHeight, 0.0f, kNavMaxAgentSize, " m"),
    };
    for (const std::optional<std::string>& problem : problems) {
        if (problem) return problem;
    }
    if (soup.triangleCount() == 0) return std::nullopt;
    // Must pass before tileSpan runs, since casting a float too large for an int is undefined.
    if (std::optional<std::string> problem = navVertexProblem(soup)) return problem;
    const TileSpan span = tileSpan(boundsOf(soup));
    if (span.count() > NavMesh::kMaxTiles)
        return "the colliders span " + std::to_string(span.columns()) + " x " + std::to_string(span.rows()) +
               " tiles (" + std::to_string(span.count()) + " of " + number(NavMesh::kTileSize) + " m), more than the " +
               std::to_string(NavMesh::kMaxTiles) + " the mesh holds";
    return std::nullopt;
}

// Settles the cell sizes the bake uses. With agentRadius 0.5 and both sizes at 0, cs starts at
// 0.25 and ch is half the final cs.
NavCellSizes navCellSizes(const NavBakeSettings& settings) {
    float cs = settings.cellSize > 0.0f ? settings.cellSize : settings.agentRadius * 0.5f;
    cs = std::clamp(cs, 0.05f, 1.0f);
    // A tile must be a whole number of cells wide, so cs is adjusted to fit. On a 32 m tile, 0.3
    // gives 106.67 cells, rounded to 107, and cs becomes about 0.299.
    const int cells = std::max(1, static_cast<int>(std::lround(NavMesh::kTileSize / cs)));
    cs = NavMesh::kTileSize / static_cast<float>(cells);
    float ch = settings.cellHeight > 0.0f ? settings.cellHeight : cs * 0.5f;
    // Also keeps buildTile from dividing by zero.
    ch = std::max(ch, 0.02f);
    return {cs, ch, cells};
}

// Identifies a bake by its inputs. Any new setting that changes the tiles must be mixed in here,
// or two different bakes would share a key.
std::uint64_t navInputKey(const detail::TriangleSoup& soup, const NavBakeSettings& settings) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    mix(h, &kBakeRevision, sizeof kBakeRevision);
    const float fields[] = {settings.agentRadius, settings.agentHeight, settings.agentMaxClimb, settings.agentMaxSlope,
                            settings.cellSize, settings.cellHeight};
    mix(h, fields, sizeof fields);
    mix(h, &settings.area, sizeof settings.area);
    const std::size_t vertexCount = soup.vertices.size(), indexCount = soup.triangles.size();
    // Each length goes in before its array, so that bytes moving from one array to the other
    // change the key.
    mix(h, &vertexCount, sizeof vertexCount);
    mix(h, soup.vertices.data(), vertexCount * sizeof(float));
    mix(h, &indexCount, sizeof indexCount);
    mix(h, soup.triangles.data(), indexCount * sizeof(int));
    return h;
}

// The key is filled in even when nothing is baked, so an empty result can still be matched to its
// input. No triangles is a quiet empty result, while a bad input is logged.
NavMeshData bakeNavMesh(const detail::TriangleSoup& soup, const NavBakeSettings& settings, int threads) {
    s_bakeCount.fetch_add(1, std::memory_order_relaxed);
    NavMeshData result;
    result.key = navInputKey(soup, settings);
    if (soup.triangleCount() == 0) return result;
    if (std::optional<std::string> problem = navBakeProblem(soup, settings)) {
        log::error("nav: cannot bake: " + *problem + "; nothing baked");
        return result;
    }

    const Bounds3 world = boundsOf(soup);
    const NavCellSizes cells = navCellSizes(settings);
    const std::vector<unsigned char> areas(static_cast<std::size_t>(soup.triangleCount()), recastArea(settings.area));
    const TileSpan span = tileSpan(world);
    const int x0 = span.x0, y0 = span.y0, columns = span.columns();
    const int jobs = static_cast<int>(span.count());

    std::vector<NavTile> tiles(static_cast<std::size_t>(jobs));
    // Chars rather than bools: vector<bool> packs its flags into shared words, and threads setting
    // neighbouring ones would race.
    std::vector<char> built(static_cast<std::size_t>(jobs), 0);
    std::atomic<int> next{0};
    auto work = [&] {
        // Each thread takes the next free job until none are left, so slow tiles do not hold up
        // the rest. Jobs run row by row: with 3 columns, job 7 is column 1, row 2.
        for (int job = next.fetch_add(1); job < jobs; job = next.fetch_add(1)) {
            built[static_cast<std::size_t>(job)] = buildTile(soup, areas, world, settings, cells, x0 + job % columns,
                                                            y0 + job / columns, tiles[static_cast<std::size_t>(job)]);
        }
    };
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(jobs, threads);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // After the joins, every write to `tiles` and `built` is visible here, so neither needs a
    // lock.
    for (std::thread& t : pool) t.join();

    // Collected in job order, so the result does not depend on which thread finished first.
    for (int job = 0; job < jobs; ++job) {
        if (built[static_cast<std::size_t>(job)]) result.tiles.push_back(std::move(tiles[static_cast<std::size_t>(job)]));
    }
    return result;
}

int navBakeCount() { return s_bakeCount.load(std::memory_order_relaxed); }

} // namespace df
