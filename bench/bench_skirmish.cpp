// A skirmish of 50 kit NPCs against the scripted player, headless: what one frame at 60 Hz costs with
// physics, navigation, the NPCs' minds, the bot and its weapons all at work, and so how many times faster
// than real time it simulates on one core.
#include "app/type_registration.h"
#include "bench_fight.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr int kNpcs = 50;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelSize = 120.0f;     // metres on a side
constexpr int kMeasuredFrames = 60 * 30; // half a minute of the fight
constexpr float kPlayerHitPoints = 1e6f; // enough for the whole stretch, small enough to count hits in

df::GameObject& box(df::World& world, df::GameObject& parent, glm::vec3 centre, glm::vec3 size) {
    df::GameObject& o = world.createObject("Box", &parent);
    o.transform().setPosition(centre);
    o.addComponent<df::BoxCollider>().size = size;
    return o;
}

struct Skirmish {
    bench::FightWorld arena;
    df::FpsPlayer* player = nullptr;
    df::WeaponInventory* weapons = nullptr;
    std::vector<df::Handle<df::KitNpc>> npcs; // a fallen NPC's object goes once its ragdoll takes over

    int alive() const {
        int n = 0;
        for (const auto& npc : npcs) n += npc && !npc->dead() ? 1 : 0;
        return n;
    }
};

// The level: a floor with rows of cover boxes, baked; the NPCs in a ring 20 to 55 metres out, each
// patrolling between two points; the bot in the middle with an M4 and rounds for the whole fight.
std::unique_ptr<Skirmish> buildSkirmish() {
    using namespace df;
    auto s = std::make_unique<Skirmish>();
    s->arena = bench::makeFightWorld(7);
    World& world = *s->arena.world;

    world.beginBatch();
    GameObject& level = world.createObject("Level");
    box(world, level, {0.0f, -0.5f, 0.0f}, {kLevelSize, 1.0f, kLevelSize});
    for (int i = -4; i <= 4; ++i) {
        for (int j = -4; j <= 4; ++j) {
            if ((i + j) % 2 != 0 || (i == 0 && j == 0)) continue;
            box(world, level, {i * 12.0f, 0.75f, j * 12.0f}, {3.0f, 1.5f, 0.6f});
        }
    }
    level.addComponent<NavMeshSurface>().useCache = false;

    const bench::FightPlayer me = bench::addFightPlayer(world, kPlayerHitPoints); // it fights the whole stretch
    s->player = me.player;
    s->weapons = me.weapons;
    world.endBatch();
    bench::armFightPlayer(me);

    for (int i = 0; i < kNpcs; ++i) {
        const float angle = glm::radians(360.0f * static_cast<float>(i) / kNpcs);
        const float radius = 20.0f + 35.0f * static_cast<float>(i % 5) / 4.0f;
        const glm::vec3 at(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        GameObject* npc = s->arena.library->instantiate(world, "KitNpc", nullptr, at, fromEuler({0.0f, 0.0f, 0.0f}));
        if (!npc) return nullptr;
        GameObject& a = world.createObject("Waypoint");
        a.transform().setPosition(at + glm::vec3(4.0f, 0.0f, 0.0f));
        GameObject& b = world.createObject("Waypoint");
        b.transform().setPosition(at - glm::vec3(4.0f, 0.0f, 0.0f));
        npc->getComponent<NpcAi>()->waypoints = {Handle<GameObject>(a), Handle<GameObject>(b)};
        s->npcs.emplace_back(npc->getComponent<KitNpc>());
    }
    world.step(kFrame); // wakes everything and bakes the level
    return s;
}

void BM_SkirmishFrame(benchmark::State& state) {
    df::log::setEcho(false);
    df::app::registerAllTypes(df::TypeRegistry::global());
    const bench::NavCacheScope cache("df_bench_skirmish");
    auto skirmish = buildSkirmish();
    if (!skirmish) {
        state.SkipWithError("the KitNpc template did not load");
        return;
    }
    df::World& world = *skirmish->arena.world;
    bench::FrameClock clock;
    for (auto _ : state) clock.step(world, kFrame);
    clock.report(state, kFrame);
    state.counters["npcs_down"] = static_cast<double>(kNpcs - skirmish->alive());
    state.counters["rounds_fired"] = static_cast<double>(skirmish->weapons->shotsFired());
    state.counters["grenades"] = static_cast<double>(skirmish->weapons->grenadesThrown());
    state.counters["damage_taken"] = kPlayerHitPoints - skirmish->player->hitPoints;
    skirmish.reset();
}

} // namespace

BENCHMARK(BM_SkirmishFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
