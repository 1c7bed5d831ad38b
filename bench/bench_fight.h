// What the fight benches share: a headless world on the shipped assets with the engine systems of a run
// without a window, and the player's rig in the middle of it, armed with an M4, grenades and rounds for
// the whole fight and driven by the scripted player.
#pragma once

#include "app/app.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_cache.h"
#include "platform/physics/character_controller.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace bench {

struct FightWorld {
    std::unique_ptr<df::AssetLibrary> library;
    std::unique_ptr<df::World> world;
};

inline FightWorld makeFightWorld(std::uint64_t seed) {
    const std::filesystem::path assets = DF_ASSET_DIR;
    FightWorld f;
    f.library = std::make_unique<df::AssetLibrary>(assets, df::TypeRegistry::global());
    f.world = std::make_unique<df::World>(df::WorldOptions{.seed = seed});
    f.library->attach(*f.world);
    df::app::addEngineSystems(*f.world, assets, false);
    return f;
}

struct FightPlayer {
    df::GameObject* object = nullptr;
    df::FpsPlayer* player = nullptr;
    df::WeaponInventory* weapons = nullptr;
};

// The rig, at the origin; call it inside the batch that builds the level.
inline FightPlayer addFightPlayer(df::World& world, float hitPoints) {
    using namespace df;
    FightPlayer p;
    GameObject& me = world.createObject("Player");
    p.object = &me;
    me.setTag("Player");
    auto& controller = me.addComponent<CharacterController>();
    controller.radius = 0.4f;
    controller.height = 1.8f;
    controller.center = {0.0f, 0.9f, 0.0f};
    controller.stepOffset = 0.3f;
    me.addComponent<FpsInput>();
    GameObject& camera = world.createObject("MainCamera", &me);
    camera.setTag("MainCamera");
    camera.transform().setLocalPosition({0.0f, 1.6f, 0.0f});
    camera.addComponent<Camera>();
    camera.addComponent<FpsCamera>();
    GameObject& held = world.createObject("Weapons", &camera);
    GameObject& chest = world.createObject("AimPoint", &me);
    chest.transform().setLocalPosition({0.0f, 1.2f, 0.0f});
    p.player = &me.addComponent<FpsPlayer>();
    p.player->cameraObject = camera;
    p.player->weaponObject = held;
    p.player->maximumHitPoints = p.player->hitPoints = hitPoints;
    me.addComponent<TargetMarker>().targetPoints = {Handle<GameObject>(chest)};
    p.weapons = &held.addComponent<WeaponInventory>();
    return p;
}

// After the batch: the loadout with the M4 and grenades owned and stocked, and the scripted player.
inline void armFightPlayer(const FightPlayer& p) {
    constexpr int kM4 = 6;
    constexpr int kGrenades = 9;
    p.weapons->buildStandardLoadout();
    for (int slot : {kM4, kGrenades}) p.weapons->weapon(slot)->owned = true;
    p.weapons->weapon(kM4)->ammo = 100000;
    p.weapons->weapon(kGrenades)->ammo = 1000;
    p.object->addComponent<df::FpsBot>();
}

// A navigation cache of the run's own under the temporary folder, removed with the scope.
class NavCacheScope {
public:
    explicit NavCacheScope(const std::string& name)
        : m_dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        df::setNavCacheDirectory(m_dir);
    }
    ~NavCacheScope() {
        df::setNavCacheDirectory({});
        std::filesystem::remove_all(m_dir);
    }
    NavCacheScope(const NavCacheScope&) = delete;
    NavCacheScope& operator=(const NavCacheScope&) = delete;

private:
    std::filesystem::path m_dir;
};

// Times each frame a bench steps, and reports the mean, the worst and the share of real time.
class FrameClock {
public:
    void step(df::World& world, float dt) {
        const auto start = std::chrono::steady_clock::now();
        world.step(dt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_worst = std::max(m_worst, seconds);
        m_total += seconds;
    }
    // ms_per_frame, worst_ms and x_real_time; returns the mean in milliseconds.
    double report(benchmark::State& state, float dt) const {
        const double frames = static_cast<double>(state.iterations());
        const double ms = m_total / frames * 1000.0;
        state.counters["ms_per_frame"] = ms;
        state.counters["worst_ms"] = m_worst * 1000.0;
        state.counters["x_real_time"] = frames * dt / m_total;
        return ms;
    }

private:
    double m_worst = 0.0;
    double m_total = 0.0;
};

} // namespace bench
