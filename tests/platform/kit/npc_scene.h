// Scenes for the kit NPC tests: the kit scene with the shipped assets attached, so that soldiers come from the
// "KitNpc" template (and die into "KitNpcRagdoll"), and a player that NPCs can see and shoot.
#pragma once

#include "kit_scene.h"

#include "app/type_registration.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_file.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/target_marker.h"
#include "platform/nav/nav_mesh_agent.h"

#include <filesystem>
#include <memory>

namespace df::test {

inline constexpr float kNpcAimHeight = 1.2f; // the player's target point above its feet (metres)

// A player the NPCs look for: the rig with a TargetMarker aiming at a chest point.
struct NpcTarget {
    PlayerRig rig;
    TargetMarker* marker = nullptr;
    GameObject* chest = nullptr;
};

class NpcScene : public KitScene {
protected:
    void SetUp() override {
        app::registerAllTypes(TypeRegistry::global());
        registerKitNpcTypes(TypeRegistry::global());
        KitScene::SetUp();
        library = std::make_unique<AssetLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");
        library->attach(*world);
    }
    void TearDown() override {
        KitScene::TearDown();
        library.reset();
    }

    // A soldier from the shipped template, its feet at `at`, turned `yaw` degrees from +Z.
    KitNpc& spawnNpc(const glm::vec3& at, float yaw = 0.0f) {
        GameObject* npc = library->instantiate(*world, "KitNpc", nullptr, at, fromEuler({0.0f, yaw, 0.0f}));
        EXPECT_NE(npc, nullptr) << "the KitNpc template loads";
        return *npc->getComponent<KitNpc>();
    }
    static NpcAi& ai(KitNpc& npc) { return *npc.gameObject().getComponent<NpcAi>(); }

    // The player at `at` with a target marker whose one target point is kNpcAimHeight above its feet.
    NpcTarget target(const glm::vec3& at) {
        NpcTarget t;
        t.rig = player(at);
        t.chest = &world->createObject("AimPoint", t.rig.object);
        t.chest->transform().setLocalPosition({0.0f, kNpcAimHeight, 0.0f});
        t.marker = &t.rig.object->addComponent<TargetMarker>();
        t.marker->targetPoints = {Handle<GameObject>(*t.chest)};
        return t;
    }

    GameObject& waypoint(const glm::vec3& at) {
        GameObject& o = world->createObject("Waypoint");
        o.transform().setPosition(at);
        return o;
    }

    static float flatDistance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }

    std::unique_ptr<AssetLibrary> library;
};

} // namespace df::test
