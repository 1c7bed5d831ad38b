// Navigation costs: baking a 100 m level of 200 boxes and loading it from the cache, one crowd update of 100
// avoiding agents (average and worst frame), a path across the level, compiling its polygon graph and
// nearest-point sampling.
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Measures what the navigation mesh costs to bake, load, search and walk on. Each benchmark gets
// the same level, laid out from a fixed seed by buildLevel, repeats one operation in its timed
// loop and reports sizes or ratios as counters. Where a CacheFolder is used it is made before the
// Level, so that cache files go to the temporary folder and the folder is deleted only after the
// world is gone.
constexpr float kStep = 0.02f;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr float kHalf = 50.0f; // the level is 100 m square

// The process id in the name keeps two runs at once apart. Anything left under that name is
// deleted first, so no earlier bake can pass for this run's. The destructor takes the folder out
// of use before deleting it.
struct CacheFolder {
    CacheFolder() : path(std::filesystem::temp_directory_path() / ("df_bench_nav_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        df::setNavCacheDirectory(path);
    }
    ~CacheFolder() {
        df::setNavCacheDirectory({});
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

// Seconds of CPU this thread has run: a frame's cost without the time the machine gave to other work.
double threadSeconds() {
    timespec t{};
    // Other threads' work does not count here, and the value means something only as the
    // difference of two readings: 2 s and 500,000,000 ns read as 2.5.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<df::World> makeWorld() {
    df::WorldOptions options;
    options.fixedDeltaTime = kStep;
    options.seed = 7;
    return std::make_unique<df::World>(std::move(options));
}

// surface belongs to the world and dies with it. Since the world sits behind a pointer, moving a
// Level leaves the world's address, and so surface, as it was.
struct Level {
    std::unique_ptr<df::World> world = makeWorld();
    df::NavMeshSurface* surface = nullptr;
    df::NavSystem& nav() { return df::NavSystem::of(*world); }
};

// A 100 m floor with 200 boxes on it: walls, crates and blocks, some turned.
Level buildLevel(bool useCache) {
    df::log::setEcho(false);
    Level level;
    df::World& world = *level.world;
    df::GameObject& root = world.createObject("Level");
    df::GameObject& floor = world.createObject("Floor", &root);
    // Half the floor's 1 m thickness below zero, so its top is at height 0, where the boxes stand:
    // one 2 m high gets its centre at 1.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<df::BoxCollider>().size = {2 * kHalf, 1, 2 * kHalf};
    // One generator with a fixed seed lays out the whole level; another draw in the loop would
    // shift all later boxes and make the figures incomparable with earlier ones.
    df::Random random(3);
    for (int i = 0; i < 200; ++i) {
        df::GameObject& o = world.createObject("Block", &root);
        const glm::vec3 size(random.range(0.5f, 6.0f), random.range(0.5f, 3.0f), random.range(0.5f, 6.0f));
        o.transform().setPosition({random.range(-45.0f, 45.0f), size.y * 0.5f, random.range(-45.0f, 45.0f)});
        o.transform().setRotation(df::angleAxis(random.range(0.0f, 90.0f), df::kUp));
        o.addComponent<df::BoxCollider>().size = size;
    }
    level.surface = &root.addComponent<df::NavMeshSurface>();
    if (!useCache) {
        level.surface->useCache = false;
        level.surface->buildNavMesh();
    }
    return level;
}

// Draws points until one has mesh within 1 m. It returns only on a hit, so the mesh must already
// be there, with walkable ground near height 0.
glm::vec3 randomPointOnMesh(df::Random& random, const df::NavMesh& mesh) {
    for (;;) {
        const df::NavMeshHit hit =
            mesh.samplePosition({random.range(-45.0f, 45.0f), 0, random.range(-45.0f, 45.0f)}, 1.0f);
        if (hit.hit) return hit.position;
    }
}

void BM_BakeLevel(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(false);
    // The cache is off, so each pass is a full bake; the counters below describe the last one.
    for (auto _ : state) level.surface->buildNavMesh();
    state.counters["tiles"] = static_cast<double>(level.surface->data()->tiles.size());
    state.counters["triangles"] = level.surface->inputTriangles().triangleCount();
}
BENCHMARK(BM_BakeLevel)->Unit(benchmark::kMillisecond);

void BM_BakeLevelOneThread(benchmark::State& state) {
    Level level = buildLevel(false);
    const df::NavBakeSettings settings = level.surface->settings();
    // Bakes directly from the surface's triangles, leaving the surface's own data alone; the 1 is
    // the thread count, to set against BM_BakeLevel.
    for (auto _ : state) benchmark::DoNotOptimize(df::bakeNavMesh(level.surface->inputTriangles(), settings, 1));
}
BENCHMARK(BM_BakeLevelOneThread)->Unit(benchmark::kMillisecond);

void BM_LoadCachedLevel(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(true); // bakes and writes the file
    for (auto _ : state) {
        level.surface->buildNavMesh();
        // A bake in place of a load would report the wrong cost, so it fails the benchmark.
        if (level.surface->bakeSource() != df::NavBakeSource::Cache) state.SkipWithError("not loaded from the cache");
    }
}
BENCHMARK(BM_LoadCachedLevel)->Unit(benchmark::kMillisecond);

// One crowd update of 100 agents walking to random points, avoiding each other; a new destination once there.
void BM_CrowdUpdate100(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(true);
    df::Random random(9);
    std::vector<df::NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        df::GameObject& o = level.world->createObject("Agent");
        o.transform().setPosition(randomPointOnMesh(random, level.nav().mesh()));
        agents.push_back(&o.addComponent<df::NavMeshAgent>());
        agents.back()->setDestination(randomPointOnMesh(random, level.nav().mesh()));
    }
    for (int i = 0; i < 100; ++i) level.nav().step(kStep); // past the first path searches
    double total = 0.0, worst = 0.0, totalCpu = 0.0, worstCpu = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double cpuBegin = threadSeconds();
        const auto begin = std::chrono::steady_clock::now();
        level.nav().step(kStep);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double cpu = threadSeconds() - cpuBegin;
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        totalCpu += cpu;
        worstCpu = std::max(worstCpu, cpu);
        ++frames;
        // New destinations are chosen after both clocks have been read, so the sampling is not
        // part of the update's time.
        for (df::NavMeshAgent* a : agents) {
            // An agent waiting for its path can also stand still; without the pathPending test it
            // would be given another destination before the first was answered.
            if (a->velocity() == glm::vec3(0.0f) && !a->pathPending())
                a->setDestination(randomPointOnMesh(random, level.nav().mesh()));
        }
    }
    const double average = total / static_cast<double>(frames);
    state.counters["avg_ms"] = average * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["worst_over_avg"] = worst / average;
    // The same frames on this thread's CPU clock: a worst frame the machine stretched by running something
    // else shows here at its own cost.
    state.counters["worst_cpu_over_avg"] = worstCpu / (totalCpu / static_cast<double>(frames));
    // 1.0 would be a whole frame at 60 Hz; an average of 2 ms gives 2 / 16.67, about 0.12.
    state.counters["budget_60Hz"] = average * 1e3 / kFrameBudgetMs;
}
BENCHMARK(BM_CrowdUpdate100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PathAcrossLevel(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(true);
    const df::NavMesh& mesh = level.nav().mesh();
    const glm::vec3 from = mesh.samplePosition({-48, 0, -48}, 2.0f).position;
    const glm::vec3 to = mesh.samplePosition({48, 0, 48}, 2.0f).position;
    std::size_t corners = 0;
    for (auto _ : state) {
        const df::NavMeshPath path = mesh.calculatePath(from, to);
        corners = path.corners.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = static_cast<double>(corners);
    // Polygons the last search reached, the compiled graph's size, and the length of the path found (m).
    state.counters["nodes"] = mesh.pathNodesOpened();
    state.counters["graph_bytes"] = static_cast<double>(mesh.graph().bytes());
    state.counters["length"] = mesh.calculatePath(from, to).length();
    int polygons = 0;
    const dtNavMesh& detour = level.nav().mesh().detour();
    for (int i = 0; i < detour.getMaxTiles(); ++i) {
        // Detour keeps a fixed number of tile slots and an empty one has no header, so only filled
        // slots add their polygons.
        if (const dtMeshTile* tile = detour.getTile(i); tile && tile->header) polygons += tile->header->polyCount;
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_PathAcrossLevel)->Unit(benchmark::kMicrosecond);

// Compiling the level's polygon graph, as the first path search after tiles come or go does.
void BM_CompileNavGraph(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(true);
    df::detail::NavGraph graph;
    for (auto _ : state) {
        // The graph is the benchmark's own and is built again each time, so the one the mesh
        // searches with stays out of it.
        graph.build(level.nav().mesh().detour());
        benchmark::DoNotOptimize(graph.nodeCount());
    }
    state.counters["nodes"] = graph.nodeCount();
    state.counters["edges"] = static_cast<double>(graph.edgeCount());
}
BENCHMARK(BM_CompileNavGraph)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    CacheFolder cache;
    Level level = buildLevel(true);
    const df::NavMesh& mesh = level.nav().mesh();
    df::Random random(4);
    std::vector<glm::vec3> points;
    for (int i = 0; i < 1024; ++i) points.push_back({random.range(-48.0f, 48.0f), random.range(0.0f, 2.0f), random.range(-48.0f, 48.0f)});
    std::size_t i = 0;
    for (auto _ : state) {
        // The points are drawn beforehand to keep random numbers out of the time. The mask wraps
        // the index because 1024 is a power of two: 1023 is followed by 0.
        benchmark::DoNotOptimize(mesh.samplePosition(points[i++ & 1023], 2.0f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SamplePosition);

} // namespace

BENCHMARK_MAIN();
