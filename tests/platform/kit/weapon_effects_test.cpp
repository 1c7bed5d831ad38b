// What a round looks like: the tracer to where it struck, the muzzle flash for a moment, the view model's
// kick, and the view models themselves, built from primitives for every weapon.
#include "platform/fx/tracer_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_renderer.h"
#include "platform/kit/weapon_view_model.h"
#include "platform/engine/log.h"
#include "platform/graphics/camera.h"
#include "platform/physics/collider.h"
#include "weapon_scene.h"

#include <algorithm>
#include <utility>

namespace df::test {
namespace {

// Fires one round and follows what it leaves on screen, then builds view models by name and checks
// their parts and their place in the camera's view. The models come from primitives or, where a
// ModelLibrary is added to the world, from model files; both parameterised suites end in the same
// layout check. That check reads the weapon's ViewModelTuning and demands the parts the tuning
// calls for. Weapons outside the loadout are put together while their object is inactive, and a
// step follows before anything is looked at.
TEST_F(WeaponScene, ARoundLeavesATracerToItsHitFlashesTheMuzzleAndKicks) {
    targetAhead("Wall", 10.0f);
    Weapon& rifle = arm(kAk47);
    rifle.spread = 0.0f;
    ASSERT_NE(rifle.muzzleFlash(), nullptr);
    EXPECT_FALSE(rifle.muzzleFlash()->activeSelf());
    // Read before the trigger is pressed: the round also starts the kick, and the tracer's start
    // is compared with this point to within 0.05 m.
    const glm::vec3 muzzle = rifle.muzzlePosition();

    press(&FpsInput::firePress);
    auto tracers = world->system<TracerSystem>()->tracers();
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_NEAR(glm::length(tracers[0].start - muzzle), 0.0f, 0.05f) << "from the muzzle";
    // The end is worked out as start plus direction times maxDistance. The wall's near face is at
    // z = 10, so a tracer that flew on past its hit would fail here.
    const glm::vec3 hitPoint = tracers[0].start + tracers[0].direction * tracers[0].maxDistance;
    EXPECT_NEAR(hitPoint.z, 10.0f, 0.05f) << "stopping at the wall";
    EXPECT_NEAR(hitPoint.x, 0.0f, 0.05f) << "on the aim point, not off to the view model's side";
    EXPECT_TRUE(rifle.muzzleFlash()->activeSelf());
    EXPECT_GT(rifle.kick(), 0.5f);

    run(0.3);
    EXPECT_FALSE(rifle.muzzleFlash()->activeSelf()) << "a frame or two only";
    EXPECT_FLOAT_EQ(rifle.kick(), 0.0f);
}

// The named parts the view model's animation drives, with the flash at the muzzle, and its place in the
// view at 16:9: the trigger hand in the lower right quarter, the muzzle right of the view's centre and below
// it, and nothing of the gun across the cross-hair.
void expectNamedPartsHeldAtTheLowerRight(Weapon& weapon, const Camera& camera) {
    const ViewModelTuning& tuning = weapon.viewModelTuning();
    Transform& root = weapon.viewModel()->transform();
    const auto has = [&](const char* name) { return findPart(root, name) != nullptr; };
    EXPECT_TRUE(has(kLeftHandPart));
    EXPECT_TRUE(has(kRightHandPart));
    // A weapon with a reload style must have both a magazine and a muzzle part, and one without
    // must have neither.
    const bool gun = tuning.reload != ReloadStyle::None;
    EXPECT_EQ(has(kMagazinePart), gun);
    EXPECT_EQ(has(kMuzzlePart), gun);
    // Tested in one direction only: with a caseLength of 0 the part may be there or not, but
    // ejectionPort() must then be null.
    if (tuning.caseLength > 0.0f) {
        EXPECT_TRUE(has(kEjectionPart)); // a bow's file may keep an unused one
    }
    EXPECT_EQ(weapon.ejectionPort() != nullptr, tuning.caseLength > 0.0f);
    EXPECT_EQ(has(kActionPart), tuning.actionTravel > 0.0f);
    EXPECT_EQ(has(kShellPart), tuning.reload == ReloadStyle::Shells);
    EXPECT_EQ(weapon.muzzleFlash() != nullptr, tuning.caseLength > 0.0f) << "every gun but the bow flashes";
    if (GameObject* flash = weapon.muzzleFlash()) {
        EXPECT_FALSE(flash->activeSelf());
        EXPECT_EQ(flash->transform().parent()->gameObject().name(), kMuzzlePart);
        for (const MeshRenderer* r : flash->getComponentsInChildren<MeshRenderer>(true))
            EXPECT_TRUE(r->material.emissive) << r->gameObject().name();
    }
    for (const MeshRenderer* r : weapon.viewModel()->getComponentsInChildren<MeshRenderer>(true))
        EXPECT_FALSE(r->castShadows) << r->gameObject().name();
    EXPECT_TRUE(weapon.viewModel()->getComponentsInChildren<Collider>(true).empty());

    const glm::vec2 screen(1280.0f, 720.0f);
    // Screen positions are in pixels with y growing upwards, so the lower right quarter means x
    // over 640 and y under 360.
    const glm::vec3 hand = camera.worldToScreen(findPart(root, kRightHandPart)->position(), screen);
    EXPECT_GT(hand.x, screen.x * 0.5f);
    EXPECT_LT(hand.y, screen.y * 0.5f);
    if (Transform* muzzle = findPart(root, kMuzzlePart)) {
        const glm::vec3 at = camera.worldToScreen(muzzle->position(), screen);
        // A positive depth means the muzzle is in front of the camera, without which its screen
        // position says little. It must then fall between x 704 and 1280 and between y 0 and 324.
        EXPECT_GT(at.z, 0.0f);
        EXPECT_GT(at.x, screen.x * 0.55f);
        EXPECT_LT(at.x, screen.x);
        EXPECT_GT(at.y, 0.0f);
        EXPECT_LT(at.y, screen.y * 0.45f);
    }
}

// A weapon holding the view model `model`, built at its awake as a file would leave it.
Weapon& holding(World& world, GameObject& under, const std::string& model) {
    GameObject& holder = world.createObject("Holder", &under);
    // Inactive while the fields are set: awake builds the view model from them, and on an active
    // object it would run before the name is there.
    holder.setActive(false);
    auto& weapon = holder.addComponent<Weapon>();
    weapon.kind = WeaponKind::Rifle;
    weapon.model = model;
    weapon.skin = "metal";
    holder.setActive(true);
    return weapon;
}

class ViewModels : public WeaponScene, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(ViewModels, EachIsBuiltFromPrimitivesWithItsNamedPartsAndSitsAtTheLowerRight) {
    Weapon& weapon = holding(*world, *rig.weapon, std::string(GetParam()));
    steps(1);
    ASSERT_NE(weapon.viewModel(), nullptr);
    EXPECT_EQ(weapon.viewModel()->name(), kViewModelName);
    // holding() makes every weapon a Rifle, so a matching name shows that the model field chose
    // the tuning, not the weapon's kind.
    EXPECT_EQ(weapon.viewModelTuning().model, GetParam());
    EXPECT_GE(weapon.viewModel()->getComponentsInChildren<MeshRenderer>(true).size(), 8u) << "more than a box or two";
    expectNamedPartsHeldAtTheLowerRight(weapon, *rig.cameraComponent);
}

// The names come from viewModelNames(), so a view model added there is tested without a change
// here. Each name is also the test's suffix, which GoogleTest wants unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, ViewModels, ::testing::ValuesIn(viewModelNames().begin(), viewModelNames().end()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); });

class ModelFileViewModels : public WeaponScene, public ::testing::WithParamInterface<std::string_view> {
protected:
    void SetUp() override {
        // WeaponScene::SetUp reads the flag to decide whether to add the ModelLibrary, so it must
        // be set before that call.
        withModelFiles = true;
        WeaponScene::SetUp();
    }
};

TEST_P(ModelFileViewModels, TheGunComesFromItsFileWithTheHandsOnItsGrips) {
    Weapon& weapon = holding(*world, *rig.weapon, std::string(GetParam()));
    steps(1);
    Transform* model = weapon.viewModel()->transform().find("Model");
    ASSERT_NE(model, nullptr);
    const auto* renderer = model->gameObject().getComponent<ModelRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->data(), nullptr);
    EXPECT_TRUE(findPart(*model, kMagazinePart) != nullptr) << "the file's own magazine is the one a reload moves";
    Transform& root = weapon.viewModel()->transform();
    for (const auto& [hand, grip] : {std::pair{kLeftHandPart, "LeftHandGrip"}, std::pair{kRightHandPart, "RightHandGrip"}}) {
        ASSERT_NE(findPart(root, hand), nullptr) << hand;
        EXPECT_LT(glm::length(findPart(root, hand)->position() - findPart(root, grip)->position()), 1e-4f) << hand;
    }
    expectNamedPartsHeldAtTheLowerRight(weapon, *rig.cameraComponent);
}

INSTANTIATE_TEST_SUITE_P(Guns, ModelFileViewModels,
                         ::testing::Values("m1911", "shotgun", "mp5", "ak47", "m4", "sniper", "machinegun", "crossbow"),
                         [](const ::testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); });

TEST_F(WeaponScene, AnUnknownViewModelIsAnErrorAndTheKindsOwnIsBuilt) {
    GameObject& holder = world->createObject("Holder", rig.weapon);
    holder.setActive(false);
    auto& weapon = holder.addComponent<Weapon>();
    weapon.kind = WeaponKind::Pistol;
    weapon.model = "bazooka";
    holder.setActive(true);
    steps(1);
    // The Pistol kind falls back to m1911, so the weapon still has a view model after the error is
    // logged.
    EXPECT_EQ(weapon.viewModelTuning().model, "m1911");
    const auto& lines = log::captured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find("no view model named \"bazooka\"") != std::string::npos;
    }));
}

} // namespace
} // namespace df::test
