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
#include "platform/physics/character_controller.h"

#include <cstdint>
#include <filesystem>
#include <memory>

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

} // namespace bench
