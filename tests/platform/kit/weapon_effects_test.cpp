// What a round looks like: the tracer to where it struck, the muzzle flash for a moment, the view model's
// kick, and the view models themselves, built from primitives for every kind of weapon.
#include "platform/fx/tracer_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/weapon_view_model.h"
#include "platform/physics/collider.h"
#include "weapon_scene.h"

namespace df::test {
namespace {

TEST_F(WeaponScene, ARoundLeavesATracerToItsHitFlashesTheMuzzleAndKicks) {
    targetAhead("Wall", 10.0f);
    Weapon& rifle = arm(kAk47);
    rifle.spread = 0.0f;
    ASSERT_NE(rifle.muzzleFlash(), nullptr);
    EXPECT_FALSE(rifle.muzzleFlash()->activeSelf());
    const glm::vec3 muzzle = rifle.muzzlePosition();

    press(&FpsInput::firePress);
    auto tracers = world->system<TracerSystem>()->tracers();
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_NEAR(glm::length(tracers[0].start - muzzle), 0.0f, 0.05f) << "from the muzzle";
    const glm::vec3 hitPoint = tracers[0].start + tracers[0].direction * tracers[0].maxDistance;
    EXPECT_NEAR(hitPoint.z, 10.0f, 0.05f) << "stopping at the wall";
    EXPECT_NEAR(hitPoint.x, 0.0f, 0.05f) << "on the aim point, not off to the view model's side";
    EXPECT_TRUE(rifle.muzzleFlash()->activeSelf());
    EXPECT_GT(rifle.kick(), 0.5f);

    run(0.3);
    EXPECT_FALSE(rifle.muzzleFlash()->activeSelf()) << "a frame or two only";
    EXPECT_FLOAT_EQ(rifle.kick(), 0.0f);
}

class ViewModels : public WeaponScene, public ::testing::WithParamInterface<WeaponKind> {};

TEST_P(ViewModels, EveryKindIsBuiltFromPrimitivesThatNeitherCollideNorCastShadows) {
    GameObject& holder = world->createObject("Holder", rig.weapon);
    holder.setActive(false); // the view model is built at awake, from the fields as the file left them
    auto& weapon = holder.addComponent<Weapon>();
    weapon.kind = GetParam();
    weapon.skin = "metal";
    holder.setActive(true);
    ASSERT_NE(weapon.viewModel(), nullptr);
    EXPECT_EQ(weapon.viewModel()->name(), kViewModelName);
    const auto renderers = weapon.viewModel()->getComponentsInChildren<MeshRenderer>(true);
    EXPECT_GE(renderers.size(), 2u);
    for (const MeshRenderer* r : renderers) EXPECT_FALSE(r->castShadows) << r->gameObject().name();
    EXPECT_TRUE(weapon.viewModel()->getComponentsInChildren<Collider>(true).empty());

    const bool gun =
        GetParam() != WeaponKind::Unarmed && GetParam() != WeaponKind::Melee && GetParam() != WeaponKind::Grenade;
    ASSERT_EQ(weapon.muzzleFlash() != nullptr, gun);
    if (gun) {
        const auto* flash = weapon.muzzleFlash()->getComponent<MeshRenderer>();
        ASSERT_NE(flash, nullptr);
        EXPECT_TRUE(flash->material.emissive);
        EXPECT_EQ(flash->mesh, PrimitiveMesh::Quad);
        EXPECT_GT(weapon.muzzleFlash()->transform().localPosition().z, 0.1f) << "out at the barrel's end";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewModels,
                         ::testing::Values(WeaponKind::Unarmed, WeaponKind::Melee, WeaponKind::Pistol,
                                           WeaponKind::Shotgun, WeaponKind::Smg, WeaponKind::Rifle, WeaponKind::Sniper,
                                           WeaponKind::MachineGun, WeaponKind::Grenade),
                         [](const ::testing::TestParamInfo<WeaponKind>& info) { return weaponKindName(info.param); });

} // namespace
} // namespace df::test
