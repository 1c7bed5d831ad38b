// The baked mesh and its queries: sampling, paths, raycasts, surfaces coming and going, debug drawing and
// the registered schemas.
#include "nav_scene.h"

#include "platform/engine/debug_draw.h"
#include "platform/engine/schema.h"
#include "platform/nav/nav_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace df::test {
namespace {

// Most tests here lay out box and sphere colliders in a fresh world, add a NavMeshSurface over
// them, and query the mesh straight away without running a frame. Colliders go in before the
// surface, because adding it is what bakes them; a batch lifts that order by putting the bake off
// to its end. Surfaces of one world share the mesh behind nav().mesh(), so a reference taken once
// also shows later changes. The agent test runs steps before it looks at a path, and the schema
// test works without the fixture, on the global type registry and a world of its own.
class NavMeshQueries : public NavScene {};

TEST_F(NavMeshQueries, SamplePositionFindsTheNearestPointWithinReachOrMisses) {
    level();
    const NavMesh& mesh = nav().mesh();
    struct Case {
        const char* what;
        glm::vec3 point;
        float maxDistance;
        bool hit;
    };
    // The floor's top is y = 0, so 0.3 m up with a reach of 1 m hits, while 1.5 m up with a reach
    // of 0.5 m misses though floor lies right below.
    const Case cases[] = {
        {"just above the floor", {3, 0.3f, 3}, 1.0f, true},
        {"far off the level", {60, 0, 60}, 2.0f, false},
        {"above the floor beyond reach", {3, 1.5f, 3}, 0.5f, false},
        {"inside the wall: pushed out to the agent's clearance", {0, 0, 0}, 1.5f, true},
        {"negative reach", {3, 0, 3}, -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NavMeshHit hit = mesh.samplePosition(c.point, c.maxDistance, kAllAreas);
        EXPECT_EQ(hit.hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
            EXPECT_LE(hit.distance, c.maxDistance);
            EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
            // The mask is a bit set, not an area index, hence the shift.
            EXPECT_EQ(hit.mask, 1 << NavArea::kWalkable);
            // Recast keeps the agent radius clear of walls: the mesh stops short of the wall's face.
            EXPECT_GE(std::abs(hit.position.z), kWallHalfThickness + 0.3f) << "on the wall's footprint";
        } else {
            // A miss hands back the query point unchanged, so callers must test hit rather than
            // the position.
            EXPECT_EQ(hit.position, c.point);
        }
    }
    // An area mask without the walkable area sees no mesh at all.
    EXPECT_FALSE(mesh.samplePosition({3, 0, 3}, 1.0f, 1 << NavArea::kJump).hit);
}

TEST_F(NavMeshQueries, CalculatePathGoesAroundTheWallAndReportsPartialAndInvalidPaths) {
    level();
    const NavMesh& mesh = nav().mesh();
    const NavMeshPath around = mesh.calculatePath({0, 0, -5}, {0, 0, 5});
    ASSERT_EQ(around.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(around.corners.size(), 3u);
    EXPECT_NEAR(flatDistance(around.corners.front(), {0, 0, -5}), 0.0f, 0.05f);
    EXPECT_NEAR(flatDistance(around.corners.back(), {0, 0, 5}), 0.0f, 0.05f);
    // From (0, -5) to the wall's end at (5, 0) is hypot(5, 5) ≈ 7.07 m, so about 14.14 m both
    // ways, against 10 m straight through the wall.
    EXPECT_GT(around.length(), 2.0f * std::hypot(5.0f, 5.0f)); // at least past the wall's end and back
    // The first and last corners are the endpoints at x = 0, so only the turning points between
    // them must lie past the wall's ends.
    for (std::size_t i = 1; i + 1 < around.corners.size(); ++i)
        EXPECT_GE(std::abs(around.corners[i].x), kWallHalfLength) << "corner " << i << " cuts the wall";

    // The island starts at x = 20 and the floor stops at x = 10. Both ends lie on the mesh but
    // nothing joins them, which gives a partial path instead of an invalid one.
    const NavMeshPath toIsland = mesh.calculatePath({0, 0, -5}, {22, 0, 0});
    EXPECT_EQ(toIsland.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(toIsland.corners.empty());
    EXPECT_LT(toIsland.corners.back().x, 10.0f); // ends on the floor's edge nearest the island

    // Here the destination has no mesh near it at all, so there is no partial route either and the
    // corners stay empty.
    EXPECT_EQ(mesh.calculatePath({0, 0, -5}, {60, 0, 0}).status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(mesh.calculatePath({0, 0, -5}, {60, 0, 0}).corners.empty());
}

TEST_F(NavMeshQueries, RaycastStopsAtTheWallAndPassesBesideIt) {
    level();
    const NavMesh& mesh = nav().mesh();
    const NavMeshHit blocked = mesh.raycast({0, 0, -3}, {0, 0, 3});
    EXPECT_TRUE(blocked.hit);
    EXPECT_LT(blocked.position.z, -kWallHalfThickness);
    EXPECT_GT(blocked.position.z, -1.5f);
    // x = -8 is beyond the wall's end at -5. An unblocked ray reports its own end point as the
    // position, with hit false.
    const NavMeshHit clear = mesh.raycast({-8, 0, -3}, {-8, 0, 3});
    EXPECT_FALSE(clear.hit);
    EXPECT_NEAR(clear.position.z, 3.0f, 1e-3f);
}

TEST_F(NavMeshQueries, OnlyStaticSolidEnabledCollidersBelowTheSurfaceAreBaked) {
    GameObject& root = world->createObject("Level");
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, root);
    // Each of these would be a floor 4 m up; none may be baked.
    box("Trigger", {-6, 4, -6}, {3, 0.2f, 3}, root).getComponent<BoxCollider>()->isTrigger = true;
    box("Disabled", {6, 4, -6}, {3, 0.2f, 3}, root).getComponent<BoxCollider>()->setEnabled(false);
    box("Inactive", {6, 4, 6}, {3, 0.2f, 3}, root).setActive(false);
    box("Falling", {-6, 4, 6}, {3, 0.2f, 3}, root).addComponent<Rigidbody>();
    GameObject& outside = world->createObject("Outside");
    box("Elsewhere", {0, 4, 0}, {3, 0.2f, 3}, outside);
    // A kinematic platform is static to the mesh.
    box("Lift", {0, 4, 6}, {3, 0.2f, 3}, root).addComponent<Rigidbody>().isKinematic = true;
    // Added last, so the bake sees every flag, body and parent above in its final state.
    root.addComponent<NavMeshSurface>();

    const NavMesh& mesh = nav().mesh();
    // The slabs' tops are at 4 + 0.1 = 4.1 m. A reach of 0.3 m keeps the ground floor, 4.1 m
    // below, from answering for a missing slab.
    for (const glm::vec3 p : {glm::vec3(-6, 4.1f, -6), glm::vec3(6, 4.1f, -6), glm::vec3(6, 4.1f, 6),
                              glm::vec3(-6, 4.1f, 6), glm::vec3(0, 4.1f, 0)}) {
        EXPECT_FALSE(mesh.samplePosition(p, 0.3f).hit) << p.x << "," << p.z;
    }
    // This slab has the same size and height as the others, so its hit shows that their misses
    // come from being left out and not from being too small to walk on.
    EXPECT_TRUE(mesh.samplePosition({0, 4.1f, 6}, 0.3f).hit);
}

TEST_F(NavMeshQueries, ALevelBuiltInABatchBakesEvenWithTheSurfaceListedFirst) {
    // As a scene file loads: the root's surface wakes before the objects below it.
    world->beginBatch();
    GameObject& root = world->createObject("Level");
    NavMeshSurface& surface = root.addComponent<NavMeshSurface>();
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, root);
    box("Wall", {0, 1, 0}, {10, 2, 0.5f}, root);
    // The bake has to wait for this call: when the surface was added, neither the floor nor the
    // wall existed.
    world->endBatch();
    ASSERT_NE(surface.data(), nullptr);
    EXPECT_FALSE(surface.data()->tiles.empty());
    EXPECT_TRUE(nav().mesh().samplePosition({3, 0, 3}, 0.5f).hit);
    EXPECT_EQ(nav().mesh().calculatePath({0, 0, -5}, {0, 0, 5}).status, NavMeshPathStatus::PathComplete);
    // The direct line is 10 m, so a length above 12 m proves that the wall was baked along with
    // the floor.
    EXPECT_GT(nav().mesh().calculatePath({0, 0, -5}, {0, 0, 5}).length(), 12.0f);
}

TEST_F(NavMeshQueries, SpheresAndRotatedScaledBoxesBakeWhereTheyAre) {
    GameObject& root = world->createObject("Level");
    GameObject& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10}, root);
    // Scale and turn are both needed for the checks below: half the diagonal is 10 · √2 ≈ 14.1 m,
    // whereas the unturned square would end at 10 m and the unscaled one at about 7.1 m, both
    // short of x = 12.5.
    floor.transform().setLocalScale({2, 1, 2}); // 20 m square
    floor.transform().setEulerAngles({0, 45, 0});
    GameObject& dome = world->createObject("Dome", &root);
    dome.transform().setPosition({0, 0, 0});
    dome.addComponent<SphereCollider>().radius = 2.0f; // a dome 2 m high in the middle
    root.addComponent<NavMeshSurface>();

    const NavMesh& mesh = nav().mesh();
    // The rotated square's corner reaches 14 m along an axis.
    EXPECT_TRUE(mesh.samplePosition({12.5f, 0, 0}, 0.3f).hit);
    EXPECT_FALSE(mesh.samplePosition({12.5f, 0, 12.5f}, 0.3f).hit);
    // The dome is solid: no floor inside it, a walkable cap on its top, and floor again past its edge.
    EXPECT_FALSE(mesh.samplePosition({0.5f, 0, 0}, 1.0f).hit);
    // The query starts 0.3 m above the dome's top at y = 2, within the 0.5 m reach, while the
    // floor is 2.3 m down and can't be what it finds.
    const NavMeshHit top = mesh.samplePosition({0, 2.3f, 0}, 0.5f);
    ASSERT_TRUE(top.hit);
    EXPECT_NEAR(top.position.y, 2.0f, 0.2f);
    EXPECT_TRUE(mesh.samplePosition({3.0f, 0, 0}, 0.3f).hit);
}

TEST_F(NavMeshQueries, DisablingASurfaceRemovesItsTilesAndSeveralSurfacesShareTheMesh) {
    NavMeshSurface& first = level();
    GameObject& second = world->createObject("Annex");
    box("AnnexFloor", {0, -0.5f, 0}, {8, 1, 8}, second); // overlaps the first level's ground
    box("FarFloor", {60, -0.5f, 0}, {8, 1, 8}, second);
    NavMeshSurface& annex = second.addComponent<NavMeshSurface>();
    NavMesh& mesh = nav().mesh();
    // Kept as the count to return to once both surfaces have been taken out and put back.
    const int both = mesh.tileCount();
    EXPECT_GT(both, static_cast<int>(first.data()->tiles.size()));
    EXPECT_TRUE(mesh.samplePosition({60, 0, 0}, 0.5f).hit);
    EXPECT_TRUE(mesh.samplePosition({3, 0, 3}, 0.5f).hit);

    // Only the annex's own tiles may go. The point (3, 0, 3) lies on both floors, so it still hits
    // only if the first level's overlapping tiles survive.
    annex.setEnabled(false);
    EXPECT_FALSE(mesh.samplePosition({60, 0, 0}, 0.5f).hit);
    EXPECT_TRUE(mesh.samplePosition({3, 0, 3}, 0.5f).hit);
    first.gameObject().setActive(false);
    EXPECT_EQ(mesh.tileCount(), 0);
    EXPECT_FALSE(mesh.samplePosition({3, 0, 3}, 0.5f).hit);

    // Activating the level bakes it again (here from the cache) into the mesh.
    first.gameObject().setActive(true);
    annex.setEnabled(true);
    // The test's cache folder starts empty, so the entry found here was written by this level's
    // first bake; the geometry hasn't changed since.
    EXPECT_EQ(first.bakeSource(), NavBakeSource::Cache);
    EXPECT_EQ(mesh.tileCount(), both);
}

TEST_F(NavMeshQueries, DebugDrawShowsPolygonEdgesAndEachAgentsPathAndTarget) {
    level();
    NavMeshAgent& walker = agent("Walker", {0, 0, -5});
    walker.setDestination({0, 0, 5});
    steps(3);
    DebugDrawList draw;
    nav().debugDraw(draw);
    // Edges come as a flat list of points, two for each line drawn.
    const std::size_t edgeLines = nav().mesh().polygonEdges().size() / 2;
    ASSERT_GT(edgeLines, 10u);
    ASSERT_GT(draw.lines().size(), edgeLines + 2);
    // After the edges: the path, from the agent to the destination, then the target's cross.
    const std::vector<glm::vec3> corners = walker.pathCorners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_EQ(draw.lines()[edgeLines].from, corners[0]);
    // n corners make n - 1 segments, so the last one sits at edgeLines + n - 2: with 4 corners,
    // the segments take offsets 0 to 2.
    EXPECT_NEAR(flatDistance(draw.lines()[edgeLines + corners.size() - 2].to, {0, 0, 5}), 0.0f, 0.05f);
    // Lines beyond the edges and the path's segments must exist for the target's cross to have
    // been drawn.
    EXPECT_GT(draw.lines().size(), edgeLines + corners.size() - 1);
}

TEST(NavTypes, RegistersBothComponentsWithTheirFieldsAndOperations) {
    TypeRegistry& registry = TypeRegistry::global();
    registerNavTypes(registry);
    const TypeInfo* agentType = registry.find("NavMeshAgent");
    const TypeInfo* surfaceType = registry.find("NavMeshSurface");
    ASSERT_NE(agentType, nullptr);
    ASSERT_NE(surfaceType, nullptr);
    // Fields are looked up by string, so renaming one in the registration breaks this list at run
    // time, not when compiling.
    for (const char* name : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height",
                             "baseOffset", "autoBraking", "areaMask"})
        EXPECT_NE(agentType->field(name), nullptr) << name;
    for (const char* name : {"agentRadius", "agentHeight", "agentMaxClimb", "agentMaxSlope", "cellSize", "cellHeight"})
        EXPECT_NE(surfaceType->field(name), nullptr) << name;

    log::setEcho(false);
    World world;
    NavMeshAgent& a = world.createObject("A").addComponent<NavMeshAgent>();
    // The call goes through the registered operation with a boxed argument, and the agent's own
    // getter then confirms that it reached the component.
    agentType->operation("setStopped")->invoke(a, Argument(true));
    EXPECT_TRUE(a.isStopped());
    // Nothing has set the speed, so this reads the default; 3.5 is exact in binary, which makes
    // plain equality sound.
    EXPECT_EQ(inspect(a)["speed"], 3.5);
}

} // namespace
} // namespace df::test
