// The compiled polygon graph and its search against Detour's own: the graph's links and portals, corridors
// and path lengths on a cluttered level, partial paths, area masks, and the graph following surfaces.
#include "nav_scene.h"

#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/nav/detail/nav_graph_search.h"
#include "platform/nav/nav_bake.h"

#include <algorithm>
#include <vector>

namespace df::test {
namespace {

// How far calculatePath looks for the polygons under a path's ends (metres).
constexpr float kEndExtents[3] = {1.0f, NavMesh::kVerticalReach, 1.0f};
constexpr int kMaxPolys = 512;

glm::vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

// Distance from a point to the nearest edge of a polygon (metres).
float boundaryDistance(const dtNavMesh& mesh, dtPolyRef ref, const glm::vec3& point) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    float nearest = 1e9f;
    for (int v = 0; v < poly->vertCount; ++v) {
        const glm::vec3 a = toVec(&tile->verts[poly->verts[v] * 3]);
        const glm::vec3 b = toVec(&tile->verts[poly->verts[(v + 1) % poly->vertCount] * 3]);
        const float t = std::clamp(glm::dot(point - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::distance(point, a + (b - a) * t));
    }
    return nearest;
}

bool linked(const dtNavMesh& mesh, dtPolyRef from, dtPolyRef to) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(from, &tile, &poly);
    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        if (tile->links[l].ref == to) return true;
    }
    return false;
}

struct Ends {
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 start{0.0f}, end{0.0f};
};

Ends endsOf(const NavMesh& mesh, const glm::vec3& from, const glm::vec3& to, const dtQueryFilter& filter) {
    Ends ends;
    float start[3], end[3];
    mesh.query().findNearestPoly(&from.x, kEndExtents, &filter, &ends.startRef, start);
    mesh.query().findNearestPoly(&to.x, kEndExtents, &filter, &ends.endRef, end);
    ends.start = toVec(start);
    ends.end = toVec(end);
    return ends;
}

// The path calculatePath gave before it had a search of its own: Detour's findPath, then the same
// straightening.
NavMeshPath detourPath(const NavMesh& mesh, const glm::vec3& from, const glm::vec3& to, int areaMask) {
    NavMeshPath path;
    dtQueryFilter filter;
    detail::fillFilter(filter, areaMask);
    const Ends ends = endsOf(mesh, from, to, filter);
    if (ends.startRef == 0 || ends.endRef == 0) return path;
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    mesh.query().findPath(ends.startRef, ends.endRef, &ends.start.x, &ends.end.x, &filter, polys, &count, kMaxPolys);
    if (count == 0) return path;
    const bool complete = polys[count - 1] == ends.endRef;
    float end[3] = {ends.end.x, ends.end.y, ends.end.z};
    if (!complete) mesh.query().closestPointOnPoly(polys[count - 1], end, end, nullptr);
    float straight[kMaxPolys * 3];
    int corners = 0;
    mesh.query().findStraightPath(&ends.start.x, end, polys, count, straight, nullptr, nullptr, &corners, kMaxPolys);
    for (int i = 0; i < corners; ++i) path.corners.push_back(toVec(&straight[3 * i]));
    path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return path;
}

int groundPolygons(const dtNavMesh& mesh) {
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header) count += tile->header->offMeshBase;
    }
    return count;
}

class NavGraphSearchTest : public NavScene {
protected:
    // A 100 m floor with 200 walls, crates and blocks on it, some turned and some low enough to climb:
    // sixteen tiles and several hundred polygons, linked across every tile border.
    void clutteredLevel() {
        GameObject& root = world->createObject("Level");
        box("Floor", {0, -0.5f, 0}, {100, 1, 100}, root);
        Random random(3);
        for (int i = 0; i < 200; ++i) {
            const glm::vec3 size(random.range(0.5f, 6.0f), random.range(0.3f, 3.0f), random.range(0.5f, 6.0f));
            GameObject& block =
                box("Block", {random.range(-45.0f, 45.0f), size.y * 0.5f, random.range(-45.0f, 45.0f)}, size, root);
            block.transform().setRotation(angleAxis(random.range(0.0f, 90.0f), kUp));
        }
        root.addComponent<NavMeshSurface>();
    }

    glm::vec3 randomPointOnMesh(Random& random) {
        for (;;) {
            const NavMeshHit hit =
                nav().mesh().samplePosition({random.range(-48.0f, 48.0f), 0, random.range(-48.0f, 48.0f)}, 1.0f);
            if (hit.hit) return hit.position;
        }
    }
};

TEST_F(NavGraphSearchTest, TheGraphHoldsEveryGroundPolygonWithItsLinksAndPortals) {
    clutteredLevel();
    const NavMesh& mesh = nav().mesh();
    const dtNavMesh& detour = mesh.detour();
    const detail::NavGraph& graph = mesh.graph();
    ASSERT_GT(graph.nodeCount(), 500u);
    EXPECT_EQ(static_cast<int>(graph.nodeCount()), groundPolygons(detour));
    int acrossTiles = 0;
    for (std::uint32_t node = 0; node < graph.nodeCount(); ++node) {
        const dtPolyRef ref = graph.refOf(node);
        ASSERT_EQ(graph.indexOf(ref), node);
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        ASSERT_TRUE(dtStatusSucceed(detour.getTileAndPolyByRef(ref, &tile, &poly)));
        EXPECT_EQ(graph.flags(node), poly->flags);
        EXPECT_EQ(graph.area(node), poly->getArea());

        std::vector<dtPolyRef> links, edges;
        for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
            links.push_back(tile->links[l].ref);
        for (const detail::NavGraph::Edge& edge : graph.edges(node)) {
            const dtPolyRef to = graph.refOf(edge.to);
            edges.push_back(to);
            // The portal lies on the edge the two polygons share.
            EXPECT_LT(boundaryDistance(detour, ref, edge.mid), 1e-3f) << "node " << node;
            EXPECT_LT(boundaryDistance(detour, to, edge.mid), 0.05f) << "node " << node;
            if (detour.decodePolyIdTile(to) != detour.decodePolyIdTile(ref)) ++acrossTiles;
        }
        std::sort(links.begin(), links.end());
        links.erase(std::unique(links.begin(), links.end()), links.end());
        std::sort(edges.begin(), edges.end());
        EXPECT_EQ(edges, links) << "node " << node;
    }
    EXPECT_GT(acrossTiles, 20);

    // References that name no polygon of the graph.
    const dtPolyRef some = graph.refOf(0);
    unsigned int salt = 0, tileIndex = 0, polyIndex = 0;
    detour.decodePolyId(some, salt, tileIndex, polyIndex);
    EXPECT_EQ(graph.indexOf(0), detail::NavGraph::kNone);
    EXPECT_EQ(graph.indexOf(detour.encodePolyId(salt + 1, tileIndex, polyIndex)), detail::NavGraph::kNone);
    EXPECT_EQ(graph.indexOf(detour.encodePolyId(salt, tileIndex, NavMesh::kMaxPolysPerTile - 1)),
              detail::NavGraph::kNone);
    EXPECT_EQ(graph.indexOf(detour.encodePolyId(1, NavMesh::kMaxTiles - 1, 0)), detail::NavGraph::kNone);
}

TEST_F(NavGraphSearchTest, CorridorsOnRandomPairsAreLinkedChainsAndStraightenAsShortAsDetours) {
    clutteredLevel();
    NavMesh& mesh = nav().mesh();
    const dtNavMesh& detour = mesh.detour();
    dtQueryFilter filter;
    detail::fillFilter(filter, kAllAreas);
    detail::NavGraphSearch search;
    std::vector<dtPolyRef> corridor;
    Random random(17);
    constexpr int kPairs = 200;
    float ours = 0.0f, theirs = 0.0f;
    int complete = 0, partial = 0, sameCorridor = 0;
    for (int i = 0; i < kPairs; ++i) {
        const glm::vec3 a = randomPointOnMesh(random), b = randomPointOnMesh(random);
        SCOPED_TRACE(::testing::Message()
                     << "pair " << i << " from " << a.x << "," << a.z << " to " << b.x << "," << b.z);
        const Ends ends = endsOf(mesh, a, b, filter);
        ASSERT_TRUE(ends.startRef != 0 && ends.endRef != 0);
        ASSERT_TRUE(search.findPath(mesh.graph(), ends.startRef, ends.endRef, ends.start, ends.end, filter, corridor,
                                    kMaxPolys));
        ASSERT_FALSE(corridor.empty());
        EXPECT_EQ(corridor.front(), ends.startRef);
        for (std::size_t k = 1; k < corridor.size(); ++k)
            ASSERT_TRUE(linked(detour, corridor[k - 1], corridor[k])) << "step " << k << " of the corridor";
        dtPolyRef polys[kMaxPolys];
        int count = 0;
        mesh.query().findPath(ends.startRef, ends.endRef, &ends.start.x, &ends.end.x, &filter, polys, &count,
                              kMaxPolys);
        if (corridor == std::vector<dtPolyRef>(polys, polys + count)) ++sameCorridor;

        const NavMeshPath path = mesh.calculatePath(a, b);
        const NavMeshPath reference = detourPath(mesh, a, b, kAllAreas);
        ASSERT_EQ(path.status, reference.status);
        ASSERT_FALSE(path.corners.empty());
        if (path.status == NavMeshPathStatus::PathComplete) {
            EXPECT_EQ(corridor.back(), ends.endRef);
            EXPECT_NEAR(flatDistance(path.corners.back(), b), 0.0f, 0.05f);
            ++complete;
        } else {
            EXPECT_NE(corridor.back(), ends.endRef);
            ++partial;
        }
        EXPECT_EQ(path.corners.front(), reference.corners.front());
        EXPECT_LE(path.length(), 1.06f * reference.length() + 0.01f);
        ours += path.length();
        theirs += reference.length();
    }
    // Detour's search may hold a polygon by the tile border it came over, a node for each, which can steer
    // a weighted search elsewhere now and then; otherwise both settle on the same polygons.
    EXPECT_GE(sameCorridor, kPairs * 95 / 100);
    EXPECT_NEAR(ours, theirs, 0.01f * theirs);
    // Most pairs are on the floor; a few start or end on a block top no step reaches.
    EXPECT_GT(complete, kPairs * 3 / 4);
    EXPECT_GT(partial, 0);
}

TEST_F(NavGraphSearchTest, AWalledOffGoalGivesAPartialPathToItsNearestReachablePoint) {
    GameObject& root = world->createObject("Level");
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, root);
    // A closed pen: walls round a 3.5 m square of floor centred on (6, 6).
    box("PenNorth", {6, 1, 8}, {4.5f, 2, 0.5f}, root);
    box("PenSouth", {6, 1, 4}, {4.5f, 2, 0.5f}, root);
    box("PenWest", {4, 1, 6}, {0.5f, 2, 4.5f}, root);
    box("PenEast", {8, 1, 6}, {0.5f, 2, 4.5f}, root);
    root.addComponent<NavMeshSurface>();
    const NavMesh& mesh = nav().mesh();
    const glm::vec3 goal(6, 0, 6);
    ASSERT_TRUE(mesh.samplePosition(goal, 0.5f).hit) << "the pen's floor is on the mesh";

    for (const glm::vec3 from : {glm::vec3(-6, 0, -6), glm::vec3(6, 0, -6), glm::vec3(-6, 0, 8)}) {
        SCOPED_TRACE(::testing::Message() << "from " << from.x << "," << from.z);
        const NavMeshPath path = mesh.calculatePath(from, goal);
        ASSERT_EQ(path.status, NavMeshPathStatus::PathPartial);
        ASSERT_FALSE(path.corners.empty());
        const glm::vec3 end = path.corners.back();
        // Outside the walls, kept an agent radius off them, and no farther than a wall's corner.
        EXPECT_GT(std::max(std::abs(end.x - 6), std::abs(end.z - 6)), 2.25f + 0.4f);
        EXPECT_LT(flatDistance(end, goal), 4.5f);
        const NavMeshPath reference = detourPath(mesh, from, goal, kAllAreas);
        ASSERT_EQ(reference.status, NavMeshPathStatus::PathPartial);
        EXPECT_NEAR(flatDistance(end, goal), flatDistance(reference.corners.back(), goal), 0.25f);
    }
}

TEST_F(NavGraphSearchTest, AnAreaMaskThatLeavesOutAnAreaRoutesAroundIt) {
    // A 64 m by 40 m floor over six tiles, baked twice; the tile north-east of the origin comes from the
    // bake that marks its floor as area 3, the others walkable.
    detail::TriangleSoup floor;
    floor.vertices = {-20, 0, -20, 44, 0, -20, 44, 0, 20, -20, 0, 20};
    floor.triangles = {0, 2, 1, 0, 3, 2};
    constexpr int kMud = 3;
    NavBakeSettings settings;
    NavMeshData walkable = bakeNavMesh(floor, settings);
    settings.area = kMud;
    NavMeshData mud = bakeNavMesh(floor, settings);
    ASSERT_EQ(walkable.tiles.size(), 6u);
    NavMeshData level;
    for (const NavMeshData* source : {&walkable, &mud}) {
        for (const NavTile& tile : source->tiles) {
            if ((tile.x == 0 && tile.y == 0) == (source == &mud)) level.tiles.push_back(tile);
        }
    }
    NavMesh mesh;
    ASSERT_TRUE(mesh.addTiles(level, 0));

    const glm::vec3 from(-10, 0, 10), to(38, 0, 10);
    const int noMud = kAllAreas & ~(1 << kMud);
    EXPECT_EQ(mesh.samplePosition({16, 0, 10}, 0.5f).mask, 1 << kMud);

    const NavMeshPath across = mesh.calculatePath(from, to);
    ASSERT_EQ(across.status, NavMeshPathStatus::PathComplete);
    EXPECT_LT(across.length(), 49.0f); // straight through the mud

    const NavMeshPath around = mesh.calculatePath(from, to, noMud);
    ASSERT_EQ(around.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(around.length(), 55.0f);
    EXPECT_NEAR(around.length(), detourPath(mesh, from, to, noMud).length(), 0.03f * around.length());
    for (std::size_t i = 1; i < around.corners.size(); ++i) {
        const glm::vec3 a = around.corners[i - 1], b = around.corners[i];
        for (float t = 0.0f; t <= 1.0f; t += 0.02f) {
            const glm::vec3 p = a + (b - a) * t;
            EXPECT_FALSE(p.x > 0.5f && p.x < 31.5f && p.z > 0.1f)
                << "segment " << i << " enters the mud at " << p.x << "," << p.z;
        }
    }
    // The mud kept but dear: the search weighs each stretch by the area it crosses, as Detour's does, and
    // both go round by the same polygons.
    dtQueryFilter costly;
    detail::fillFilter(costly, kAllAreas);
    costly.setAreaCost(kMud, 4.0f);
    const Ends ends = endsOf(mesh, from, to, costly);
    detail::NavGraphSearch search;
    std::vector<dtPolyRef> corridor;
    ASSERT_TRUE(
        search.findPath(mesh.graph(), ends.startRef, ends.endRef, ends.start, ends.end, costly, corridor, kMaxPolys));
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    mesh.query().findPath(ends.startRef, ends.endRef, &ends.start.x, &ends.end.x, &costly, polys, &count, kMaxPolys);
    EXPECT_EQ(corridor, std::vector<dtPolyRef>(polys, polys + count));
    for (const dtPolyRef ref : corridor) EXPECT_NE(mesh.graph().area(mesh.graph().indexOf(ref)), kMud);

    // A mask with nothing but the mud finds no polygon under the start.
    EXPECT_EQ(mesh.calculatePath(from, to, 1 << kMud).status, NavMeshPathStatus::PathInvalid);
}

TEST_F(NavGraphSearchTest, TheGraphFollowsASurfaceEnabledAndDisabled) {
    level();
    // A second surface: a bare 8 m floor under the wall's middle, which knows nothing of the wall. Its tiles
    // join the level's across the tile borders through the origin, so it opens a way through the wall.
    GameObject& annexRoot = world->createObject("Annex");
    box("AnnexFloor", {0, -0.5f, 0}, {8, 1, 8}, annexRoot);
    NavMeshSurface& annex = annexRoot.addComponent<NavMeshSurface>();
    NavMesh& mesh = nav().mesh();
    const glm::vec3 from(-1, 0, -5), to(-1, 0, 5);
    // Where the path crosses the wall's line z = 0 (x, metres).
    const auto crossing = [](const NavMeshPath& path) {
        for (std::size_t i = 1; i < path.corners.size(); ++i) {
            const glm::vec3 a = path.corners[i - 1], b = path.corners[i];
            if ((a.z < 0.0f) != (b.z < 0.0f)) return a.x + (b.x - a.x) * (-a.z / (b.z - a.z));
        }
        return 1e9f;
    };

    struct Step {
        const char* what;
        bool annexOn;
    };
    std::uint32_t withAnnex = 0, without = 0;
    for (const Step step :
         {Step{"both surfaces", true}, Step{"annex disabled", false}, Step{"annex enabled again", true}}) {
        SCOPED_TRACE(step.what);
        annex.setEnabled(step.annexOn);
        const NavMeshPath path = mesh.calculatePath(from, to);
        EXPECT_EQ(static_cast<int>(mesh.graph().nodeCount()), groundPolygons(mesh.detour()));
        ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
        EXPECT_NEAR(path.length(), detourPath(mesh, from, to, kAllAreas).length(), 0.03f * path.length());
        if (step.annexOn) {
            EXPECT_LT(std::abs(crossing(path)), kWallHalfLength) << "goes round the wall";
            withAnnex = mesh.graph().nodeCount();
        } else {
            EXPECT_GE(std::abs(crossing(path)), kWallHalfLength) << "goes through the wall";
            without = mesh.graph().nodeCount();
        }
    }
    EXPECT_GT(withAnnex, without);
}

} // namespace
} // namespace df::test
