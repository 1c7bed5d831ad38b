// Input no bake can take: colliders too large, not finite or spread over more tiles than the mesh holds, and
// settings out of range, refused with an error while a sound level beside them still bakes.
#include "nav_scene.h"

#include "app/type_registration.h"
#include "platform/engine/scene_file.h"
#include "platform/physics/sphere_collider.h"

#include <fstream>
#include <limits>

namespace df::test {
namespace {

// Feeds the bake colliders, vertices and settings it has to turn down, and checks that the error
// names the culprit and that no mesh comes out. Some tests go through a NavMeshSurface, some call
// bakeNavMesh on bare triangles, and the last loads its level from a JSON scene. Errors are found
// by fragments in the captured log, so the loops clear it before each case; otherwise a line from
// an earlier case could satisfy a later one. Input that is just acceptable is baked too, so limits
// drawn too tightly would also fail.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The captured error line holding every fragment, or "" when there is none.
std::string errorWith(std::initializer_list<std::string_view> fragments) {
    for (const LogLine& line : log::captured()) {
        // Warnings do not count, and all fragments must stand in the same line. An empty list
        // would match the first error there is.
        if (line.level != LogLevel::Error) continue;
        bool all = true;
        for (std::string_view f : fragments) all = all && line.text.find(f) != std::string::npos;
        if (all) return line.text;
    }
    return "";
}

// The whole captured log, printed with a failed check so the line that came instead can be seen.
std::string capturedText() {
    std::string text;
    for (const LogLine& line : log::captured()) text += line.text + "\n";
    return text;
}

class NavBakeLimits : public NavScene {};

TEST_F(NavBakeLimits, ASurfaceWhoseCollidersNoBakeCanHoldHasNoMeshAndTheLevelBesideItStillBakes) {
    struct Case {
        const char* what;
        glm::vec3 rootScale;
        glm::vec3 floorSize;
        glm::vec3 floorScale;
        // The list only refers to its fragments. The array behind it lives as long as `cases`, so
        // a Case must not be copied out beyond that.
        std::initializer_list<std::string_view> message;
    };
    // A box reaches half its size from its centre: 1e7 m gives the 5e+06 in the first message, and
    // 20 m under a scale of 1e6 gives 1e7 m. For the last case the columns run from floor(-1000 /
    // 32) = -32 to floor(1000 / 32) = 31, which is 64, and the rows from -25 to 37, which is 63.
    const Case cases[] = {
        {"a 1e7 m floor", {1, 1, 1}, {1e7f, 1, 1e7f}, {1, 1, 1},
         {"surface 'Broken' cannot bake: collider 'Floor' (BoxCollider)", "5e+06", "beyond the 65536 m"}},
        {"a 20 m floor under a root scaled a million times", {1e6f, 1, 1e6f}, {20, 1, 20}, {1, 1, 1},
         {"surface 'Broken' cannot bake: collider 'Floor' (BoxCollider)", "beyond the 65536 m"}},
        {"a scale that is not a number", {1, 1, 1}, {20, 1, 20}, {kNaN, 1, 1},
         {"surface 'Broken' cannot bake: collider 'Floor'", "not a finite point"}},
        {"an infinite scale", {1, 1, 1}, {20, 1, 20}, {1, kInf, 1},
         {"surface 'Broken' cannot bake: collider 'Floor'", "not a finite point"}},
        {"an infinite size", {1, 1, 1}, {-kInf, 1, 20}, {1, 1, 1},
         {"surface 'Broken' cannot bake: collider 'Floor'", "not a finite point"}},
        // Within reach of the grid, but 64 x 63 tiles of 32 m (x from -1000 to 1000, z from -800 to 1200).
        {"a 2 km square floor", {1, 1, 1}, {2000, 1, 2000}, {1, 1, 1},
         {"surface 'Broken' cannot bake: the colliders span 64 x 63 tiles (4032 of 32 m), more than the 2048"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = makeWorld();
        log::clearCaptured();
        NavMeshSurface& good = level();
        // Taken while the sound level is alone, so the same count afterwards shows that the broken
        // surface added no tiles.
        const int goodTiles = nav().mesh().tileCount();
        ASSERT_GT(goodTiles, 0);

        GameObject& root = world->createObject("Broken");
        root.transform().setPosition({0, 0, 200});
        root.transform().setLocalScale(c.rootScale);
        box("Floor", {0, -0.5f, 200}, c.floorSize, root).transform().setLocalScale(c.floorScale);
        // Adding the component bakes at once, with no frame in between, so the scales and the
        // floor have to be in place before it.
        NavMeshSurface& broken = root.addComponent<NavMeshSurface>();

        EXPECT_NE(errorWith(c.message), "") << capturedText();
        EXPECT_EQ(broken.data(), nullptr);
        EXPECT_EQ(broken.bakeSource(), NavBakeSource::None);
        // Refused input must not be reported a second time as a level that merely has nothing to
        // walk on.
        EXPECT_FALSE(log::contains("nav: surface 'Broken' found no walkable floor in its colliders"));
        // The sound level keeps its mesh and its paths; asking again changes nothing.
        broken.buildNavMesh();
        EXPECT_EQ(broken.data(), nullptr);
        EXPECT_EQ(nav().mesh().tileCount(), goodTiles);
        ASSERT_NE(good.data(), nullptr);
        EXPECT_EQ(nav().mesh().calculatePath({-8, 0, -5}, {-8, 0, 5}).status, NavMeshPathStatus::PathComplete);
        // Frames have to keep running with a surface in the world that holds no mesh.
        steps(3);
    }
}

TEST_F(NavBakeLimits, AHugeSphereRadiusIsRefusedLikeABox) {
    GameObject& root = world->createObject("Dome");
    GameObject& dome = world->createObject("Sky", &root);
    // Set before the surface is added, as that is when the colliders under its root are read.
    dome.addComponent<SphereCollider>().radius = 1e8f;
    NavMeshSurface& surface = root.addComponent<NavMeshSurface>();
    EXPECT_NE(errorWith({"surface 'Dome' cannot bake: collider 'Sky' (SphereCollider)", "beyond the 65536 m"}), "")
        << capturedText();
    EXPECT_EQ(surface.data(), nullptr);
}

TEST_F(NavBakeLimits, SettingsOutOfRangeAreRefusedBeforeTheyBecomeVoxelCounts) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and use only constants
        // such as kNaN.
        void (*set)(NavMeshSurface&);
        const char* message;
    };
    // NaN compares false with both ends of a range, so a check for "below the minimum or above the
    // maximum" would let it through; it needs cases of its own beside the values that are merely
    // too large or negative.
    const Case cases[] = {
        {"agentHeight not a number", [](NavMeshSurface& s) { s.agentHeight = kNaN; },
         "agentHeight is nan, expected a number from 0 to 10 m"},
        {"infinite agentRadius", [](NavMeshSurface& s) { s.agentRadius = kInf; },
         "agentRadius is inf, expected a number from 0 to 10 m"},
        {"negative agentMaxClimb", [](NavMeshSurface& s) { s.agentMaxClimb = -1; }, "agentMaxClimb is -1"},
        {"agentMaxSlope past vertical", [](NavMeshSurface& s) { s.agentMaxSlope = 120; },
         "agentMaxSlope is 120, expected a number from 0 to 90 degrees"},
        {"cellSize not a number", [](NavMeshSurface& s) { s.cellSize = kNaN; }, "cellSize is nan"},
        {"huge cellHeight", [](NavMeshSurface& s) { s.cellHeight = 1e30f; }, "cellHeight is 1e+30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = makeWorld();
        log::clearCaptured();
        NavMeshSurface& surface = level();
        // The level has a mesh first, so the null data and zero tiles below show that a refused
        // rebuild also removes the mesh of the earlier settings.
        ASSERT_NE(surface.data(), nullptr);
        c.set(surface);
        // Setting a field does not rebuild anything; the new value counts from this call on.
        surface.buildNavMesh();
        EXPECT_NE(errorWith({"nav: surface 'Level' cannot bake: ", c.message}), "") << capturedText();
        EXPECT_EQ(surface.data(), nullptr);
        EXPECT_EQ(nav().mesh().tileCount(), 0);

        // Called directly, the bake refuses the same input and builds nothing.
        log::clearCaptured();
        // The same triangles and settings without the surface, so the message has the same reason
        // but no surface name in front.
        const NavMeshData direct = bakeNavMesh(surface.inputTriangles(), surface.settings());
        EXPECT_TRUE(direct.tiles.empty());
        EXPECT_NE(errorWith({"nav: cannot bake: ", c.message}), "") << capturedText();
    }
}

TEST_F(NavBakeLimits, TheBakeItselfRefusesVerticesBeyondReachOrNotFinite) {
    // One floor triangle near the origin and one far corner: reach is checked per axis, height included.
    const float far[] = {1e7f, -70000.0f, kNaN, kInf};
    for (float value : far) {
        SCOPED_TRACE(value);
        detail::TriangleSoup soup;
        // Only the height of the fourth vertex is out of range, and the second triangle uses it.
        soup.vertices = {-5, 0, -5, 5, 0, -5, 0, 0, 5, 0, value, 0};
        soup.triangles = {0, 2, 1, 0, 3, 1};
        log::clearCaptured();
        EXPECT_TRUE(bakeNavMesh(soup, NavBakeSettings{}).tiles.empty());
        // The match stops after x = 0, because the height is printed differently for each value.
        EXPECT_NE(errorWith({"nav: cannot bake: a vertex at (0, "}), "") << capturedText();
    }
    // The same floor inside the grid bakes; right at the limit is still inside.
    detail::TriangleSoup floor;
    floor.vertices = {-5, 0, -5, 5, 0, -5, 0, 0, 5, 0, kNavMaxCoordinate, 0};
    // The vertex at the limit belongs to no triangle, so its coordinate is checked without the
    // bake having to build anything that tall.
    floor.triangles = {0, 2, 1};
    log::clearCaptured();
    EXPECT_EQ(navBakeProblem(floor, NavBakeSettings{}), std::nullopt);
    EXPECT_FALSE(bakeNavMesh(floor, NavBakeSettings{}).tiles.empty()) << capturedText();
}

TEST_F(NavBakeLimits, ASceneFileWithAHugeScaleLoadsAndPlaysWithItsSurfaceLeftWithoutAMesh) {
    // The scene names its components by type, so the types must be registered before it loads.
    app::registerAllTypes(TypeRegistry::global());
    struct Case {
        const char* scale;
        bool bakes;
        const char* message;
    };
    // The 20 m floor reaches 10 m from its centre, and 10 m times 1e4 is 100000 m, past the 65536
    // m limit.
    const Case cases[] = {
        {"[1, 1, 1]", true, ""},
        // The largest scale a file may give, on a 20 m floor the file may give too: the reach is the product's.
        // (A scale beyond it never loads: tests/platform/engine/field_rules_test.cpp.)
        {"[1e4, 1, 1e4]", false, "beyond the 65536 m the tile grid reaches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::filesystem::path assets = cacheDir() / "assets";
        std::filesystem::create_directories(assets / "scenes");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the library reads it. useCache is false to make each case bake instead of loading a
        // stored mesh.
        std::ofstream(assets / "scenes" / "Vast.json")
            << R"({"objects": [{"name": "Level", "scale": )" << c.scale
            << R"(, "components": [{"type": "NavMeshSurface", "useCache": false}], "children": [)"
            << R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]}]})";
        AssetLibrary library(assets);
        WorldOptions options;
        options.fixedDeltaTime = kStep;
        options.sceneResolver = library.resolver();
        world = std::make_unique<World>(std::move(options));
        log::clearCaptured();

        ASSERT_TRUE(world->loadSceneNow("Vast")) << capturedText();
        steps(5);
        const NavMeshSurface* surface = world->rootObjects().front()->getComponent<NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->data() != nullptr, c.bakes) << capturedText();
        EXPECT_EQ(nav().mesh().tileCount() > 0, c.bakes);
        if (c.bakes) {
            EXPECT_TRUE(nav().mesh().samplePosition({3, 0, 3}, 1.0f).hit);
        } else {
            EXPECT_NE(errorWith({"nav: surface 'Level' cannot bake: collider 'Floor' (BoxCollider): ", c.message}), "")
                << capturedText();
        }
        // The world's resolver came from `library`, which goes away at the end of this pass, so
        // the world is destroyed first.
        world.reset();
    }
}

} // namespace
} // namespace df::test
