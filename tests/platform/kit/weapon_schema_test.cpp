// Weapons as files write them: every field read strictly, the fire modes by name, the skin and the sounds
// checked against the shipped textures and clips.
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/fx/fx_types.h"
#include "platform/graphics/graphics_types.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_types.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/ui_types.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace df {
namespace {

using nlohmann::json;

// Runs weapon JSON through the type registry: checking values, reading them into a live Weapon and
// writing them back out. SetUp fills the global TypeRegistry and looks up the Weapon type, which
// the tests need before they can check or read anything. check() returns only the locations of the
// errors, so a refusal is tested by where it points. The last test uses the written form to
// compare weapons loaded from a template with those built in code.
class WeaponSchema : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        // The registry is global and outlives a single test, so with several tests in one run the
        // types are registered over again.
        TypeRegistry& r = TypeRegistry::global();
        registerEngineTypes(r);
        registerAnimTypes(r);
        registerAudioTypes(r);
        registerFxTypes(r);
        registerGraphicsTypes(r);
        registerPhysicsTypes(r);
        registerNavTypes(r);
        registerUiTypes(r);
        registerKitTypes(r);
        type = r.find("Weapon");
        ASSERT_NE(type, nullptr);
    }
    std::vector<std::string> check(const json& values) const {
        std::vector<LoadError> errors;
        // The asset folder goes in as well, since a skin such as "plaid" is well-formed JSON and
        // only wrong because no shipped texture has that name.
        FieldCheck c("Weapons.json", errors, &TypeRegistry::global().assets(),
                     std::filesystem::path(DF_SOURCE_DIR) / "assets");
        type->checkFields(values, c);
        std::vector<std::string> out;
        for (const LoadError& e : errors) out.push_back(e.location);
        return out;
    }

    const TypeInfo* type = nullptr;
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1}};
};

TEST_F(WeaponSchema, AWeaponReadsFromAFileWithItsFireModesByName) {
    // nlohmann::json makes a braced list an object when each element is a pair starting with a
    // string, so the outer list becomes an object while {"burst", "auto"} and {0, 13} stay arrays.
    const json values = {{"kind", "Smg"},        {"owned", true},
                         {"ammo", 90},           {"magazineSize", 30},
                         {"inMagazine", 12},     {"fireModes", {"burst", "auto"}},
                         {"skin", "camo_urban"}, {"fireSound", "shot_rifle"},
                         {"hitLayers", {0, 13}}, {"zoomFieldOfView", 0.0},
                         {"pellets", 1}};
    EXPECT_TRUE(check(values).empty());
    Weapon& weapon = world.createObject("Gun").addComponent<Weapon>();
    std::vector<LoadError> errors;
    FieldRead read("Weapons.json", errors);
    type->readFields(weapon, values, read);
    ASSERT_TRUE(errors.empty());
    EXPECT_EQ(weapon.kind, WeaponKind::Smg);
    EXPECT_EQ(weapon.ammo, 90);
    EXPECT_EQ(weapon.fireModes, (std::vector<FireMode>{FireMode::Burst, FireMode::Auto}));
    EXPECT_EQ(weapon.hitLayers, (std::vector<int>{0, 13}));
    // The modes go out as names, not as enum numbers, in the same form the file gave them.
    EXPECT_EQ(type->writeFields(weapon)["fireModes"], json({"burst", "auto"}));
}

TEST_F(WeaponSchema, UnknownModesKindsSkinsAndSoundsAreRefusedWhereTheyAre) {
    struct Case {
        json values;
        std::string at;
    };
    const Case cases[] = {
        {{{"fireModes", {"auto", "laser"}}}, "/fireModes/1"},
        {{{"kind", "Bazooka"}}, "/kind"},
        {{{"skin", "plaid"}}, "/skin"},
        {{{"fireSound", "no_such_clip"}}, "/fireSound"},
        {{{"magazine", 30}}, "/magazine"},
    };
    // The whole list must equal one location, so a second error fails the case too. Array places
    // count from 0: "laser" is the second mode, hence /fireModes/1.
    for (const Case& c : cases) EXPECT_EQ(check(c.values), std::vector<std::string>{c.at}) << c.values.dump();
}

TEST_F(WeaponSchema, ThePlayerWeaponsTemplateHoldsTheStandardLoadout) {
    AssetLibrary library(std::filesystem::path(DF_SOURCE_DIR) / "assets");
    auto prefab = library.prefab("PlayerWeapons");
    ASSERT_TRUE(prefab.ok()) << describe(prefab.errors());
    GameObject& fromFile = library.instantiate(world, **prefab);
    auto* loaded = fromFile.getComponent<WeaponInventory>();
    ASSERT_NE(loaded, nullptr);
    auto& built = world.createObject("Built").addComponent<WeaponInventory>();
    built.buildStandardLoadout();

    ASSERT_EQ(loaded->slotCount(), built.slotCount());
    const TypeInfo* inventoryType = TypeRegistry::global().find("WeaponInventory");
    EXPECT_EQ(inventoryType->writeFields(*loaded)["firstWeapon"], inventoryType->writeFields(built)["firstWeapon"]);
    for (int slot = 0; slot < built.slotCount(); ++slot) {
        ASSERT_NE(loaded->weapon(slot), nullptr) << "slot " << slot;
        EXPECT_EQ(loaded->weapon(slot)->gameObject().name(), built.weapon(slot)->gameObject().name());
        // Comparing the written form covers the fields the type writes without naming them here. A
        // change to buildStandardLoadout must be made in the PlayerWeapons template too, and the
        // other way round.
        EXPECT_EQ(type->writeFields(*loaded->weapon(slot)), type->writeFields(*built.weapon(slot)))
            << "slot " << slot << " differs between the template and buildStandardLoadout";
    }
}

} // namespace
} // namespace df
