// Scenes for the first-person kit's tests: a headless world with physics, navigation, tracers, decals and
// silent audio at the game's fixed step, a flat floor under a navigation surface, and the player rig
// (controller, command record, player, main camera and an empty weapon object) built in one line.
#pragma once

#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/camera.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace df::test {

inline constexpr float kKitStep = 0.02f;      // the game's fixed step and the tests' frame (seconds)
inline constexpr float kKitFloorSize = 40.0f; // metres along x and z; the floor's top is at y = 0
inline constexpr float kKitEyeHeight = 1.6f;  // the camera above the player's feet (metres)

// The player as makePlayer builds it. `object` stands on its feet: its origin is the bottom of the capsule.
struct PlayerRig {
    GameObject* object = nullptr; // "Player", tag "Player"
    CharacterController* controller = nullptr;
    FpsInput* input = nullptr;
    FpsPlayer* player = nullptr;
    GameObject* camera = nullptr; // "MainCamera", tagged so, kKitEyeHeight above the feet
    Camera* cameraComponent = nullptr;
    FpsCamera* fpsCamera = nullptr;
    GameObject* weapon = nullptr; // "Weapons", an empty child of the camera for a WeaponInventory
};

// A world with the systems the kit uses, headless, at the game's fixed step.
inline std::unique_ptr<World> makeKitWorld() {
    auto world = std::make_unique<World>(WorldOptions{.fixedDeltaTime = kKitStep, .seed = 1});
    PhysicsWorld::of(*world);
    NavSystem::of(*world);
    world->addSystem<AudioSystem>(*world, AudioOptions{.device = AudioOptions::Device::Null, .assetDir = {}});
    world->addSystem<TracerSystem>(*world);
    world->addSystem<DecalPool>(*world, 64);
    return world;
}

// A static box of `size` (metres) centred at `centre`, under `parent` when given.
inline GameObject& makeBox(World& world, const std::string& name, const glm::vec3& centre, const glm::vec3& size,
                           GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    o.transform().setPosition(centre);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

// The root "Level" holding a kKitFloorSize square floor whose top is at y = 0, with a navigation surface
// baked from it (no disk cache). Boxes added under the level later are walked around once the surface
// bakes again (NavMeshSurface::buildNavMesh).
inline NavMeshSurface& makeFloor(World& world) {
    world.beginBatch();
    GameObject& level = world.createObject("Level");
    makeBox(world, "Floor", {0.0f, -0.5f, 0.0f}, {kKitFloorSize, 1.0f, kKitFloorSize}, &level);
    auto& surface = level.addComponent<NavMeshSurface>();
    surface.useCache = false;
    world.endBatch();
    return surface;
}

// The player standing with its feet at `position`, facing +Z, everything awake when it returns.
inline PlayerRig makePlayer(World& world, const glm::vec3& position) {
    PlayerRig rig;
    world.beginBatch();
    rig.object = &world.createObject("Player");
    rig.object->setTag("Player");
    rig.object->transform().setPosition(position);
    rig.controller = &rig.object->addComponent<CharacterController>();
    rig.controller->radius = 0.4f;
    rig.controller->height = 1.8f;
    rig.controller->center = {0.0f, 0.9f, 0.0f};
    rig.controller->stepOffset = 0.3f;
    rig.input = &rig.object->addComponent<FpsInput>();

    rig.camera = &world.createObject("MainCamera", rig.object);
    rig.camera->setTag("MainCamera");
    rig.camera->transform().setLocalPosition({0.0f, kKitEyeHeight, 0.0f});
    rig.cameraComponent = &rig.camera->addComponent<Camera>();
    rig.fpsCamera = &rig.camera->addComponent<FpsCamera>();
    rig.weapon = &world.createObject("Weapons", rig.camera);

    rig.player = &rig.object->addComponent<FpsPlayer>();
    rig.player->cameraObject = *rig.camera;
    rig.player->weaponObject = *rig.weapon;
    world.endBatch();
    return rig;
}

// A kit scene: the world of makeKitWorld with the floor of makeFloor, the navigation cache in a folder of
// the test's own, and the log captured rather than echoed.
class KitScene : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_cacheDir = std::filesystem::temp_directory_path() /
                     ("df_kit_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_cacheDir);
        setNavCacheDirectory(m_cacheDir);
        world = makeKitWorld();
        floor = &makeFloor(*world);
    }
    void TearDown() override {
        world.reset();
        setNavCacheDirectory({});
        std::filesystem::remove_all(m_cacheDir);
    }

    void run(double seconds) { world->runSeconds(seconds, kKitStep); }
    void steps(int n) { world->runFrames(n, kKitStep); }
    GameObject& box(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
        return makeBox(*world, name, centre, size, &floor->gameObject());
    }
    // Bakes the navigation mesh again after boxes were added.
    void rebakeNav() { floor->buildNavMesh(); }
    PlayerRig player(const glm::vec3& position = {0.0f, 0.0f, 0.0f}) { return makePlayer(*world, position); }

    std::unique_ptr<World> world;
    NavMeshSurface* floor = nullptr; // on the "Level" root; the floor is its child "Floor"

private:
    std::filesystem::path m_cacheDir;
};

} // namespace df::test
