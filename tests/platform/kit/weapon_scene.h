// Scenes for the weapon tests: the kit's player rig holding the standard loadout, targets that write down
// every hit they take, and the command record pressed one frame at a time.
#pragma once

#include "kit_scene.h"
#include "platform/graphics/model_library.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"

#include <vector>

namespace df::test {

class SoldierDummy final : public Behaviour, public KitSoldierTarget {
public:
    void kitSoldierHit() override { ++hits; }
    int hits = 0;
};

class BodyPartDummy final : public Behaviour, public KitBodyPart {
public:
    void kitBodyPartHit(const KitHit& hit, Rigidbody* partBody) override {
        hits.push_back(hit);
        bodies.push_back(partBody);
    }
    std::vector<KitHit> hits; // the attacker pointers are only compared, never followed
    std::vector<Rigidbody*> bodies;
    float total() const {
        float sum = 0.0f;
        for (const KitHit& h : hits) sum += h.damage;
        return sum;
    }
};

class BreakableDummy final : public Behaviour, public KitBreakable {
public:
    void kitBreakableHit(float damage) override { hits.push_back(damage); }
    std::vector<float> hits;
};

// The standard slots, as buildStandardLoadout lays them out.
enum Slot : int { kHands = 0, kKnife, kPistol, kShotgun, kMp5, kAk47, kM4, kSniper, kMachineGun, kGrenades };

class WeaponScene : public KitScene {
protected:
    void SetUp() override {
        KitScene::SetUp();
        if (withModelFiles) world->addSystem<ModelLibrary>(DF_ASSET_DIR);
        rig = player();
        inventory = &rig.weapon->addComponent<WeaponInventory>();
        inventory->buildStandardLoadout();
    }

    // Draws the slot (owning it first) and lets the draw time pass.
    Weapon& arm(int slot) {
        if (!inventory->started()) steps(1);
        Weapon& w = *inventory->weapon(slot);
        w.owned = true;
        if (inventory->currentSlot() != slot) {
            EXPECT_TRUE(inventory->selectWeapon(slot));
        }
        run(inventory->switchTime + 0.05);
        return w;
    }
    // Sets a one-frame flag for one frame.
    void press(bool FpsInput::*flag) {
        rig.input->*flag = true;
        steps(1);
        rig.input->clearPresses();
    }
    // A static box straight ahead of the eye, its near face `distance` metres away.
    GameObject& targetAhead(const std::string& name, float distance, glm::vec3 size = {3.0f, 3.0f, 0.4f}) {
        return box(name, {0.0f, kKitEyeHeight, distance + size.z * 0.5f}, size);
    }

    // Set before SetUp: the view models are built from the game's model files where it has them.
    bool withModelFiles = false;
    PlayerRig rig;
    WeaponInventory* inventory = nullptr;
};

} // namespace df::test
