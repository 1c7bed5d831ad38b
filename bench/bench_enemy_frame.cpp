// A full frame with 100 enemy soldiers hunting the player, headless, on one core: physics, navigation, the
// registry's ticks with the soldiers' cover searches, attack routines, shots and grenades, their animators,
// and the kit's player with the scripted player firing back. The soldiers are the shipped template, on a
// level strewn with the shipped hide covers; they cannot die, so all 100 fight for the whole stretch. The
// figure is the mean cost of a frame in milliseconds, against a target of 2 ms.
#include "app/type_registration.h"
#include "bench_fight.h"
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kSoldiers = 100;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelSize = 120.0f;     // metres on a side
constexpr int kMeasuredFrames = 60 * 30; // half a minute of the fight, from the first hunt on
constexpr double kTargetMs = 2.0;
constexpr float kPlayerHitPoints = 1e6f; // the player outlives the stretch
constexpr float kSoldierHealth = 1e9f;   // and so does every soldier, hit reactions and all
constexpr int kHideLayerMask = 1 << 9;   // the layer of the shipped hide covers

struct Fight {
    bench::FightWorld arena;
    df::EnemyManager* registry = nullptr;
    df::FpsPlayer* player = nullptr;
    df::WeaponInventory* weapons = nullptr;
    std::vector<df::EnemyBehaviourAI*> soldiers; // none dies, so the pointers stay good

    int count(bool (*what)(const df::EnemyBehaviourAI&)) const {
        int n = 0;
        for (const df::EnemyBehaviourAI* s : soldiers) n += what(*s) ? 1 : 0;
        return n;
    }
};

// The level: a floor with a grid of hide covers, baked; the registry; the player in the middle with an M4
// and rounds for the whole fight, driven by the scripted player; the soldiers in a ring 20 to 42 metres out,
// within the 45 metres at which they notice the player (a standing guard hunts only once it has), of every
// guard type and both attack types, half of them fighting from cover, a quarter with grenades, and all
// hunting from the start.
std::unique_ptr<Fight> buildFight() {
    using namespace df;
    auto f = std::make_unique<Fight>();
    f->arena = bench::makeFightWorld(11);
    World& world = *f->arena.world;

    // First, so that its tick runs before the crowd moves the agents in each frame.
    f->registry = &world.createObject("EnemyManager").addComponent<EnemyManager>();

    world.beginBatch();
    GameObject& level = world.createObject("Level");
    GameObject& floor = world.createObject("Floor", &level);
    floor.transform().setPosition({0.0f, -0.5f, 0.0f});
    floor.addComponent<BoxCollider>().size = {kLevelSize, 1.0f, kLevelSize};
    for (int i = -4; i <= 4; ++i) {
        for (int j = -4; j <= 4; ++j) {
            if ((i + j) % 2 != 0 || (i == 0 && j == 0)) continue;
            if (!f->arena.library->instantiate(world, "HideCover", &level.transform(),
                                               glm::vec3(i * 12.0f, 0.0f, j * 12.0f), fromEuler({0.0f, 0.0f, 0.0f})))
                return nullptr;
        }
    }
    level.addComponent<NavMeshSurface>().useCache = false;

    const bench::FightPlayer fighter = bench::addFightPlayer(world, kPlayerHitPoints);
    GameObject& me = *fighter.object;
    f->player = fighter.player;
    f->weapons = fighter.weapons;
    world.endBatch();
    bench::armFightPlayer(fighter);

    for (int i = 0; i < kSoldiers; ++i) {
        const float angle = glm::radians(360.0f * static_cast<float>(i) / kSoldiers);
        const float radius = 20.0f + 22.0f * static_cast<float>(i % 5) / 4.0f;
        const glm::vec3 at(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        GameObject* o = f->arena.library->instantiate(world, "EnemySoldier", nullptr, at,
                                                      fromEuler({0.0f, glm::degrees(angle) + 180.0f, 0.0f}));
        if (!o) return nullptr;
        auto* ai = o->getComponent<EnemyBehaviourAI>();
        ai->m_Target = me;
        EnemyData& d = ai->m_Data;
        d.m_GuardType = static_cast<GuardType>(i % 3);
        d.m_HuntPlayer = HuntPlayer::OnAwake;
        d.m_AttackType = static_cast<AttackType>(i % 2);
        d.m_Booleans.isHideable = (i / 2) % 2 == 0;
        d.m_Booleans.isUseGernede = i % 4 == 0;
        d.m_SetValues.HideLayer = kHideLayerMask;
        d.Health = kSoldierHealth;
        f->soldiers.push_back(ai);
    }
    world.step(kFrame); // wakes everything and bakes the level; the soldiers start on the next frame
    return f;
}

void BM_EnemyFrame(benchmark::State& state) {
    df::log::setEcho(false);
    df::app::registerAllTypes(df::TypeRegistry::global());
    df::EnemyBehaviourAI::IsFirstFire = false;
    const bench::NavCacheScope cache("df_bench_enemy_frame");
    auto fight = buildFight();
    if (!fight) {
        state.SkipWithError("a shipped template did not load");
        return;
    }
    df::World& world = *fight->arena.world;
    bench::FrameClock clock;
    int playerHits = 0, grenades = 0;
    for (auto _ : state) {
        clock.step(world, kFrame);
        // The soldiers' log lines are part of the frame; keeping them all is not.
        playerHits += df::log::count("Player Hitted !");
        grenades += df::log::count("g2");
        df::log::clearCaptured();
    }
    state.counters["target_share"] = clock.report(state, kFrame) / kTargetMs;
    state.counters["listed"] = static_cast<double>(fight->registry->enemyList.size());
    state.counters["hunting"] = fight->count([](const df::EnemyBehaviourAI& s) {
        return s.m_Data.m_Booleans.IsHuntPlayerStart || s.m_Data.m_Booleans.isStartShooting;
    });
    state.counters["shooting"] =
        fight->count([](const df::EnemyBehaviourAI& s) { return s.m_Data.m_Booleans.isStartShooting; });
    state.counters["cover_spots"] = fight->count([](const df::EnemyBehaviourAI& s) { return s.IsLocationSet; });
    state.counters["player_hits"] = playerHits;
    state.counters["grenades"] = grenades;
    state.counters["rounds_at_them"] = static_cast<double>(fight->weapons->shotsFired());
    fight.reset();
}

} // namespace

BENCHMARK(BM_EnemyFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
