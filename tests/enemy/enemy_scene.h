// The enemy tests' scene: a headless world at the game's fixed step with physics, navigation, silent sound,
// tracers and the shipped animator controllers; the enemy registry; a navigation floor around the origin
// on a much larger ground (so that a player can stand well out of every range); the player rig of the kit;
// and enemy soldiers built in code with their agent, the "Soldier" animator and its bones, gun, muzzle,
// muzzle flash, grenade hold point and in-hand grenade. Templates a test needs (a ragdoll, a grenade) are
// written into an asset folder of the test's own, which the scene's template library reads.
#pragma once

#include "platform/kit/kit_scene.h"

#include "app/type_registration.h"
#include "enemy/enemy_behaviour_ai.h"
#include "enemy/enemy_manager.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/tracer_system.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df::test {

inline constexpr float kEnemyFrame = 0.02f;        // the game's fixed step and the tests' frame (seconds)
inline constexpr float kEnemyNavSize = 60.0f;      // the walkable floor, metres along x and z, centred at 0
inline constexpr float kEnemyGroundSize = 400.0f;  // the ground around it, where only the player goes
inline constexpr float kSoldierWalkSpeed = 1.5f;   // m/s, the fixture soldier's guard walk
inline constexpr float kSoldierRunSpeed = 4.0f;    // m/s, its hunt
inline constexpr float kSoldierInjuredSpeed = 2.0f; // m/s, its hunt at 50 health or less
// Where the fixture soldier's parts sit above its feet (metres): the muzzle is ahead of the body's capsule.
inline constexpr glm::vec3 kSoldierGunLocal{0.2f, 1.4f, 0.3f};
inline constexpr glm::vec3 kSoldierMuzzleLocal{0.0f, 0.0f, 0.6f}; // below the gun
inline constexpr float kSoldierHeadHeight = 1.6f;

// One soldier as EnemyScene::soldier builds it; `object` stands on its feet.
struct SoldierRig {
    GameObject* object = nullptr; // "Soldier", on the soldiers' hit layer 13
    EnemyBehaviourAI* ai = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr; // plays "Soldier"
    AudioSource* audio = nullptr; // the soldier's myAudioSource
    CapsuleCollider* body = nullptr;
    GameObject* head = nullptr;          // the avatar's Head bone
    GameObject* gun = nullptr;           // Gun
    GameObject* gunPosition = nullptr;   // GunPosition: where the gun goes during a throw
    GameObject* muzzleFlash = nullptr;   // MuzzelFash, hidden
    GameObject* shotPos = nullptr;       // shotPos, the muzzle
    GameObject* inHandGrenade = nullptr; // InHandGernade, hidden, in the left hand

    EnemyData& data() const { return ai->m_Data; }
    Booleans& flags() const { return ai->m_Data.m_Booleans; }
    SetValues& values() const { return ai->m_Data.m_SetValues; }
    glm::vec3 position() const { return object->transform().position(); }
};

// The six animator state flags that are true now, in the order EnemyBehaviourAI lists them.
inline std::vector<std::string> trueStateFlags(const Animator& animator) {
    std::vector<std::string> on;
    for (std::string_view flag : EnemyBehaviourAI::kStateFlags)
        if (animator.getBool(flag)) on.emplace_back(flag);
    return on;
}

class EnemyScene : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        app::registerAllTypes(TypeRegistry::global());
        EnemyBehaviourAI::IsFirstFire = false; // the flag outlives missions; every test starts before any shot

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("df_enemy_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "nav");
        std::filesystem::create_directories(assetDir() / "prefabs");
        // Templates may name the shipped clips and animations.
        for (const char* folder : {"sound", "anim"})
            std::filesystem::create_directory_symlink(shippedAssets() / folder, assetDir() / folder);
        setNavCacheDirectory(m_dir / "nav");

        world = std::make_unique<World>(WorldOptions{.fixedDeltaTime = kEnemyFrame, .seed = 1});
        PhysicsWorld::of(*world);
        NavSystem::of(*world);
        world->addSystem<AudioSystem>(*world,
                                      AudioOptions{.device = AudioOptions::Device::Null, .assetDir = shippedAssets()});
        world->addSystem<TracerSystem>(*world);
        world->addSystem<DecalPool>(*world, 64);
        world->addSystem<AnimLibrary>(shippedAssets());
        library = std::make_unique<AssetLibrary>(assetDir());
        library->attach(*world);

        buildBase();
    }

    void TearDown() override {
        world.reset();
        library.reset();
        setNavCacheDirectory({});
        std::filesystem::remove_all(m_dir);
    }

    // The registry, then the ground and the navigation floor: what SetUp builds, for scenes built in code
    // (world->registerScene) to build again after a load. The registry comes first, so that its tick runs
    // before the crowd moves the agents each frame.
    void buildBase() {
        manager = &world->createObject("EnemyManager").addComponent<EnemyManager>();
        world->beginBatch();
        makeBox(*world, "Ground", {0.0f, -0.5f, 0.0f}, {kEnemyGroundSize, 1.0f, kEnemyGroundSize});
        GameObject& level = world->createObject("Level");
        makeBox(*world, "Floor", {0.0f, -0.5f, 0.0f}, {kEnemyNavSize, 1.0f, kEnemyNavSize}, &level);
        floor = &level.addComponent<NavMeshSurface>();
        floor->useCache = false;
        world->endBatch();
    }

    void run(double seconds) { world->runSeconds(seconds, kEnemyFrame); }
    void steps(int n) { world->runFrames(n, kEnemyFrame); }

    // The player of the kit standing at `at`; soldiers built afterwards target it.
    PlayerRig& player(const glm::vec3& at = {0.0f, 0.0f, 0.0f}) {
        m_player = makePlayer(*world, at);
        return m_player;
    }
    bool hasPlayer() const { return m_player.object != nullptr; }
    // Moves the player at once (its controller follows from the next physics step).
    void placePlayer(const glm::vec3& at) { m_player.object->transform().setPosition(at); }

    // A static box under the navigation surface (a wall, a cover object); bake again with rebakeNav().
    GameObject& box(const std::string& name, const glm::vec3& centre, const glm::vec3& size, int layer = 0) {
        GameObject& o = makeBox(*world, name, centre, size, &floor->gameObject());
        o.setLayer(layer);
        return o;
    }
    void rebakeNav() { floor->buildNavMesh(); }

    // A soldier with its feet at `at`, facing `yaw` degrees from +Z, targeting the player if there is one.
    // It registers at its scene start in the next frame, so a test may still configure it in between.
    SoldierRig soldier(const glm::vec3& at, float yaw = 0.0f, const std::string& name = "Soldier") {
        SoldierRig s;
        world->beginBatch();
        s.object = &world->createObject(name);
        s.object->setLayer(kNpcBodyPartLayer);
        s.object->transform().setPositionAndRotation(at, fromEuler({0.0f, yaw, 0.0f}));
        s.body = &s.object->addComponent<CapsuleCollider>();
        s.body->radius = 0.35f;
        s.body->height = 1.8f;
        s.body->center = {0.0f, 0.9f, 0.0f};
        s.agent = &s.object->addComponent<NavMeshAgent>();
        s.agent->radius = 0.35f;
        s.agent->height = 1.8f;
        s.agent->acceleration = 20.0f;
        s.agent->angularSpeed = 720.0f;
        s.animator = &s.object->addComponent<Animator>();
        s.animator->setControllerName("Soldier");
        s.audio = &s.object->addComponent<AudioSource>();
        s.audio->setPlayOnAwake(false);
        s.audio->setSpatialBlend(1.0f);

        Transform& root = s.object->transform();
        GameObject& hips = part("Hips", root, {0.0f, 0.95f, 0.0f});
        GameObject& spine = part("Spine", hips.transform(), {0.0f, 0.1f, 0.0f});
        GameObject& chest = part("Chest", spine.transform(), {0.0f, 0.2f, 0.0f});
        GameObject& neck = part("Neck", chest.transform(), {0.0f, 0.25f, 0.0f});
        s.head = &part("Head", neck.transform(), {0.0f, kSoldierHeadHeight - 1.5f, 0.0f});
        GameObject* leftHand = nullptr;
        for (const bool left : {true, false}) {
            const float side = left ? -1.0f : 1.0f;
            const std::string arm = left ? "Left" : "Right";
            GameObject& upper = part(arm + "UpperArm", chest.transform(), {0.22f * side, 0.2f, 0.0f});
            GameObject& lower = part(arm + "LowerArm", upper.transform(), {0.0f, -0.28f, 0.0f});
            GameObject& hand = part(arm + "Hand", lower.transform(), {0.0f, -0.25f, 0.0f});
            if (left) leftHand = &hand;
            GameObject& thigh = part(arm + "UpperLeg", hips.transform(), {0.1f * side, -0.05f, 0.0f});
            GameObject& shin = part(arm + "LowerLeg", thigh.transform(), {0.0f, -0.45f, 0.0f});
            part(arm + "Foot", shin.transform(), {0.0f, -0.42f, 0.0f});
        }
        s.gun = &part("Gun", root, kSoldierGunLocal);
        s.shotPos = &part("shotPos", s.gun->transform(), kSoldierMuzzleLocal);
        s.muzzleFlash = &part("MuzzelFash", s.gun->transform(), kSoldierMuzzleLocal);
        s.muzzleFlash->setActive(false);
        s.gunPosition = &part("GunPosition", chest.transform(), {0.15f, 0.1f, -0.15f});
        s.inHandGrenade = &part("InHandGernade", leftHand->transform(), {0.0f, -0.05f, 0.0f});
        s.inHandGrenade->setActive(false);

        s.ai = &s.object->addComponent<EnemyBehaviourAI>();
        EnemyData& d = s.ai->m_Data;
        if (hasPlayer()) s.ai->m_Target = *m_player.object;
        d.m_SetValues.walkSpeed = kSoldierWalkSpeed;
        d.m_SetValues.runSpeed = kSoldierRunSpeed;
        d.m_SetValues.injurdRunSpeed = kSoldierInjuredSpeed;
        d.m_MyAudio.myAudioSource = s.audio;
        d.m_MyAudio.ShootSound = "shot_rifle";
        d.m_MyAudio.HitSound = "hit";
        d.m_MyAudio.DeathSound = "enemy_death";
        d.Gun = *s.gun;
        d.GunPosition = *s.gunPosition;
        d.MuzzelFash = *s.muzzleFlash;
        d.shotPos = *s.shotPos;
        d.InHandGernade = *s.inHandGrenade;
        world->endBatch();
        return s;
    }

    // Writes prefabs/<name>.json into the scene's own asset folder, for soldiers' ragdoll and grenade fields.
    void writeTemplate(const std::string& name, const std::string& json) {
        std::ofstream(assetDir() / "prefabs" / (name + ".json")) << json;
        library->forget();
    }

    static std::filesystem::path shippedAssets() { return std::filesystem::path(DF_SOURCE_DIR) / "assets"; }
    std::filesystem::path assetDir() const { return m_dir / "assets"; }

    std::unique_ptr<World> world;
    std::unique_ptr<AssetLibrary> library; // reads assetDir(); attached to the world
    EnemyManager* manager = nullptr;       // "EnemyManager", created before everything else
    NavMeshSurface* floor = nullptr;       // on "Level", baked from its kEnemyNavSize floor

private:
    GameObject& part(const std::string& name, Transform& parent, const glm::vec3& local) {
        GameObject& o = world->createObject(name, &parent.gameObject());
        o.transform().setLocalPosition(local);
        return o;
    }

    PlayerRig m_player;
    std::filesystem::path m_dir;
};

} // namespace df::test
