// The cover search of a hiding soldier with 100 cover objects within firing range of the player: one overlap
// query, the filter over every candidate with its log line, and the two ray tests. Target: under 20 us.
#include "app/type_registration.h"
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_types.h"
#include "enemy/hide_location_script.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kCoverLayer = 9;
constexpr int kCoverRows = 10; // 10 x 10 covers
constexpr float kCoverSpacing = 6.0f;
constexpr double kTargetMicroseconds = 20.0;
constexpr int kSearchesPerLogClear = 256; // the log keeps every line; emptied between timed searches

// Seconds of CPU this thread has run: a search's cost without the time the machine gave to other work.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct CoverField {
    std::unique_ptr<df::World> world;
    df::EnemyBehaviourAI* soldier = nullptr;
};

// The player at the origin amid a grid of 2 m crates, all within its 100 m firing range; the soldier stands
// outside the grid. The world is never stepped: the search runs on its own.
CoverField buildField() {
    df::log::setEcho(false);
    df::app::registerAllTypes(df::TypeRegistry::global());
    df::registerEnemyTypes(df::TypeRegistry::global());
    CoverField field;
    df::WorldOptions options;
    options.fixedDeltaTime = 0.02f;
    options.seed = 5;
    field.world = std::make_unique<df::World>(std::move(options));
    df::World& world = *field.world;
    df::PhysicsWorld::of(world);

    df::GameObject& player = world.createObject("Player");
    player.setTag("Player");
    const float half = (kCoverRows - 1) * kCoverSpacing * 0.5f;
    for (int row = 0; row < kCoverRows; ++row) {
        for (int column = 0; column < kCoverRows; ++column) {
            df::GameObject& crate = world.createObject("Crate");
            crate.setLayer(kCoverLayer);
            crate.transform().setPosition({column * kCoverSpacing - half, 1.0f, row * kCoverSpacing - half + 3.0f});
            crate.addComponent<df::BoxCollider>().size = {2.0f, 2.0f, 2.0f};
            crate.addComponent<df::HideLocationScript>();
        }
    }
    df::GameObject& body = world.createObject("Soldier");
    body.transform().setPosition({45.0f, 0.0f, 45.0f});
    field.soldier = &body.addComponent<df::EnemyBehaviourAI>();
    field.soldier->m_Target = player;
    field.soldier->m_Data.m_Booleans.isHideable = true;
    field.soldier->m_Data.m_SetValues.HideLayer = static_cast<std::int32_t>(df::layerBit(kCoverLayer));
    df::PhysicsWorld::of(world).syncTransforms();
    return field;
}

void BM_CoverSearch100(benchmark::State& state) {
    CoverField field = buildField();
    df::EnemyBehaviourAI& soldier = *field.soldier;
    double total = 0.0;
    std::int64_t searches = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        bool isLocation = false;
        const double begin = threadSeconds();
        const glm::vec3 spot = soldier.FindHidePlace(isLocation);
        const double seconds = threadSeconds() - begin;
        benchmark::DoNotOptimize(spot);
        state.SetIterationTime(seconds);
        total += seconds;
        ++searches;
        found += isLocation ? 1 : 0;
        if (searches % kSearchesPerLogClear == 0) df::log::clearCaptured();
    }
    df::log::clearCaptured();
    const double averageUs = total / static_cast<double>(searches) * 1e6;
    // Each search lets go of the cover it took before and passes it over: 99 of the 100 pass the filter.
    state.counters["found_ratio"] = static_cast<double>(found) / static_cast<double>(searches);
    state.counters["avg_us"] = averageUs;
    state.counters["of_20us"] = averageUs / kTargetMicroseconds;
}
BENCHMARK(BM_CoverSearch100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
