// The enemy registry's tick over 1,000 soldiers, headless: nanoseconds per soldier per frame, against a plain
// loop calling the same soldiers' tick measured in the same run, and the heap allocations made while ticking
// (there should be none). Between ticks the world runs a real frame, so the crowd moves the patrols and every
// transform the tick reads has changed.
#include "app/app.h"
#include "app/type_registration.h"
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Every allocation of the process is counted, so that the ticks can be shown to make none.
namespace {
std::size_t g_allocations = 0;
}

// The replacements pair malloc with free themselves; GCC cannot see that through the operator's name.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kSoldiers = 1000;
constexpr int kRowLength = 32;    // soldiers stand on a 32 x 32 grid, every kSpacing metres
constexpr float kSpacing = 4.0f;
constexpr float kFloorSize = 140.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetNs = 100.0; // per soldier per frame

// The mission: the floor and its mesh, the registry, a player far beyond every soldier's notice range (so
// that the guards guard), and the soldiers: a third standing guard, a third wandering, a third walking
// between the fixed points of their row.
struct Mission {
    std::unique_ptr<df::World> world;
    df::EnemyManager* registry = nullptr;
    std::vector<df::EnemyBehaviourAI*> soldiers; // the same soldiers, for the plain loop
};

std::unique_ptr<Mission> buildMission() {
    using namespace df;
    log::setEcho(false);
    app::registerAllTypes(TypeRegistry::global());
    auto m = std::make_unique<Mission>();
    m->world = std::make_unique<World>(WorldOptions{.seed = 3});
    World& world = *m->world;
    app::addEngineSystems(world, DF_ASSET_DIR, false);

    m->registry = &world.createObject("EnemyManager").addComponent<EnemyManager>();
    world.beginBatch();
    GameObject& level = world.createObject("Level");
    GameObject& floor = world.createObject("Floor", &level);
    floor.transform().setPosition({0.0f, -0.5f, 0.0f});
    floor.addComponent<BoxCollider>().size = {kFloorSize, 1.0f, kFloorSize};
    level.addComponent<NavMeshSurface>().useCache = false;
    GameObject& player = world.createObject("Player");
    player.setTag("Player");
    player.transform().setPosition({0.0f, 0.0f, 400.0f});

    const float half = kSpacing * (kRowLength - 1) * 0.5f;
    std::vector<GameObject*> rowPoints;
    for (int row = 0; row * kRowLength < kSoldiers; ++row) {
        GameObject& points = world.createObject("RowPoints");
        for (float x : {-half, 0.0f, half}) {
            GameObject& p = world.createObject("Point", &points);
            p.transform().setPosition({x, 0.0f, -half + kSpacing * static_cast<float>(row)});
        }
        rowPoints.push_back(&points);
    }
    for (int i = 0; i < kSoldiers; ++i) {
        const int row = i / kRowLength, column = i % kRowLength;
        GameObject& o = world.createObject("Soldier");
        o.transform().setPosition({-half + kSpacing * static_cast<float>(column), 0.0f,
                                   -half + kSpacing * static_cast<float>(row)});
        auto& agent = o.addComponent<NavMeshAgent>();
        agent.radius = 0.35f;
        agent.height = 1.8f;
        o.addComponent<Animator>().setControllerName("Soldier");
        auto& audio = o.addComponent<AudioSource>();
        audio.setPlayOnAwake(false);
        auto& ai = o.addComponent<EnemyBehaviourAI>();
        ai.m_Target = player;
        ai.m_Data.m_GuardType = static_cast<GuardType>(i % 3);
        ai.m_Data.NavMeshPositionsObject = *rowPoints[static_cast<std::size_t>(row)];
        ai.m_Data.m_SetValues.walkSpeed = 1.5f;
        ai.m_Data.m_SetValues.runSpeed = 4.0f;
        ai.m_Data.m_MyAudio.myAudioSource = &audio;
        m->soldiers.push_back(&ai);
    }
    world.endBatch();
    world.runFrames(60, kFrame); // a second of patrol: registered, every guard on its way
    // From here on the benchmark ticks the soldiers itself, between frames.
    m->registry->setEnabled(false);
    return m;
}

Mission& mission() {
    static std::unique_ptr<Mission> m = buildMission();
    return *m;
}

// Each iteration runs two frames; after the first the registry ticks every soldier, after the second a plain
// loop over the same soldiers does. Both ticks are timed alone, so the figures compare the dispatch only.
void BM_RegistryTickAgainstPlainLoop(benchmark::State& state) {
    Mission& m = mission();
    using Clock = std::chrono::steady_clock;
    Clock::duration registryTime{}, plainTime{};
    std::size_t allocations = 0;
    for (auto _ : state) {
        m.world->step(kFrame);
        std::size_t before = g_allocations;
        Clock::time_point start = Clock::now();
        m.registry->update();
        registryTime += Clock::now() - start;
        allocations += g_allocations - before;

        m.world->step(kFrame);
        before = g_allocations;
        start = Clock::now();
        for (df::EnemyBehaviourAI* soldier : m.soldiers) soldier->MyUpdate();
        plainTime += Clock::now() - start;
        allocations += g_allocations - before;
        benchmark::ClobberMemory();
    }
    const double ticks = static_cast<double>(state.iterations()) * kSoldiers;
    const double registryNs = std::chrono::duration<double, std::nano>(registryTime).count() / ticks;
    const double plainNs = std::chrono::duration<double, std::nano>(plainTime).count() / ticks;
    state.counters["registry_ns_per_enemy"] = registryNs;
    state.counters["plain_ns_per_enemy"] = plainNs;
    state.counters["registry_over_plain"] = registryNs / plainNs;
    state.counters["budget_share"] = registryNs / kBudgetNs;
    state.counters["allocations_in_ticks"] = static_cast<double>(allocations);
    state.counters["listed"] = static_cast<double>(m.registry->enemyList.size());
    if (allocations != 0) state.SkipWithError("the enemy tick allocated");
}

} // namespace

// The machine's other work makes single runs vary: the median and the best of five runs are the figures.
BENCHMARK(BM_RegistryTickAgainstPlainLoop)
    ->Iterations(200)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
