// The view model in the hands: reloads that take the magazine out and put it back within the reload time,
// shells loaded one by one, the kick of a round and its recovery, the bob of walking and running, the dip
// of a landing and the lag behind a turn, spent cases from a fixed pool falling to the floor, the scope's
// overlay and the raise to the sights, and the lowering and raising of a switch.
#include "platform/engine/math.h"
#include "platform/kit/case_ejector.h"
#include "platform/kit/scope_overlay.h"
#include "platform/kit/weapon_view_model.h"
#include "weapon_scene.h"

#include <algorithm>
#include <cmath>

namespace df::test {
namespace {

Transform& rootOf(const Weapon& w) { return w.viewModel()->transform(); }

// Local position of a part now against where it was built.
float awayFromRest(const ViewModelParts::Part& p) {
    return glm::length(p.get()->transform().localPosition() - p.position);
}

struct ReloadCase {
    int slot;
    const char* name;
    bool fromFile = false; // the gun from its model file, its own magazine node moved
};

class MagazineReloads : public WeaponScene, public ::testing::WithParamInterface<ReloadCase> {
protected:
    void SetUp() override {
        withModelFiles = GetParam().fromFile;
        WeaponScene::SetUp();
    }
};

TEST_P(MagazineReloads, TheMagazineComesOutAndGoesBackWithinTheReloadTimeAndEndsAtRest) {
    Weapon& gun = arm(GetParam().slot);
    gun.inMagazine = 1;
    gun.ammo = 500;
    const ViewModelParts& parts = gun.viewModelParts();
    ASSERT_TRUE(parts.magazine()) << GetParam().name;
    ASSERT_TRUE(parts.leftHand());
    ASSERT_EQ(gun.viewModelTuning().reload, ReloadStyle::Magazine);

    press(&FpsInput::reloadPress);
    ASSERT_TRUE(inventory->reloading());
    float magazineAway = 0.0f, handAway = 0.0f, actionAway = 0.0f;
    bool hidden = false;
    double elapsed = 0.02;
    while (inventory->reloading() && elapsed < gun.reloadTime + 1.0) {
        steps(1);
        elapsed += kKitStep;
        if (!parts.magazine().get()->activeSelf()) hidden = true;
        magazineAway = std::max(magazineAway, awayFromRest(parts.magazine()));
        handAway = std::max(handAway, awayFromRest(parts.leftHand()));
        if (parts.action()) actionAway = std::max(actionAway, awayFromRest(parts.action()));
    }
    EXPECT_LE(elapsed, gun.reloadTime + 2.5 * kKitStep) << "done within the reload time";
    EXPECT_GT(magazineAway, 0.2f) << "the old magazine drops well out";
    EXPECT_TRUE(hidden) << "and is gone before the new one comes";
    EXPECT_GT(handAway, 0.2f) << "the left hand fetches the new one from below";
    if (parts.action()) {
        EXPECT_GT(actionAway, 0.5f * gun.viewModelTuning().actionTravel) << "the action is worked";
    }
    EXPECT_EQ(gun.inMagazine, gun.magazineSize);

    steps(1);
    EXPECT_TRUE(parts.magazine().get()->activeSelf());
    EXPECT_LT(awayFromRest(parts.magazine()), 1e-5f) << "seated where it was built";
    EXPECT_LT(awayFromRest(parts.leftHand()), 1e-5f);
    EXPECT_LT(glm::length(parts.magazine().get()->transform().localRotation() - parts.magazine().rotation), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Guns, MagazineReloads,
                         ::testing::Values(ReloadCase{kPistol, "M1911"}, ReloadCase{kMp5, "MP5"},
                                           ReloadCase{kAk47, "AK47"}, ReloadCase{kM4, "M4"},
                                           ReloadCase{kSniper, "Sniper"}, ReloadCase{kMachineGun, "MachineGun"},
                                           ReloadCase{kPistol, "M1911FromFile", true},
                                           ReloadCase{kM4, "M4FromFile", true}),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return info.param.name; });

TEST_F(WeaponScene, TheShotgunLoadsShellByShellThenPumps) {
    Weapon& shotgun = arm(kShotgun);
    shotgun.inMagazine = shotgun.magazineSize - 3;
    const ViewModelParts& parts = shotgun.viewModelParts();
    ASSERT_TRUE(parts.shell());
    ASSERT_FALSE(parts.shell().get()->activeSelf()) << "no loose shell at rest";

    press(&FpsInput::reloadPress);
    ASSERT_EQ(inventory->reloadRounds(), 3);
    int shellsShown = 0;
    bool wasShown = false;
    float pumped = 0.0f;
    while (inventory->reloading()) {
        steps(1);
        const bool shown = parts.shell().get()->activeInHierarchy();
        if (shown && !wasShown) ++shellsShown;
        wasShown = shown;
        pumped = std::max(pumped, awayFromRest(parts.action()));
    }
    EXPECT_EQ(shellsShown, 3) << "one trip of the hand per shell";
    EXPECT_GT(pumped, 0.8f * shotgun.viewModelTuning().actionTravel);
    steps(1);
    EXPECT_FALSE(parts.shell().get()->activeSelf());
    EXPECT_LT(awayFromRest(parts.action()), 1e-5f);
    EXPECT_LT(awayFromRest(parts.leftHand()), 1e-5f);
    EXPECT_EQ(shotgun.inMagazine, shotgun.magazineSize);
}

TEST_F(WeaponScene, TheCrossbowShowsABoltOnlyWhileLoaded) {
    inventory->weapon(10)->owned = true;
    Weapon& crossbow = arm(10);
    const ViewModelParts& parts = crossbow.viewModelParts();
    ASSERT_TRUE(parts.magazine());
    EXPECT_TRUE(parts.magazine().get()->activeSelf());
    press(&FpsInput::firePress);
    steps(1);
    EXPECT_FALSE(parts.magazine().get()->activeSelf()) << "the bolt left with the shot";
    press(&FpsInput::reloadPress);
    run(crossbow.reloadTime + 0.05);
    EXPECT_TRUE(parts.magazine().get()->activeSelf());
    EXPECT_LT(awayFromRest(parts.magazine()), 1e-5f);
}

// The largest kick back (metres towards the eye) and up (degrees) of one round of the slot's weapon.
struct Kick {
    float back = 0.0f;
    float up = 0.0f;
};

class Recoil : public WeaponScene {
protected:
    Kick fireOnce(Weapon& gun) {
        const glm::vec3 rest = rootOf(gun).localPosition();
        press(&FpsInput::firePress);
        Kick k;
        for (int i = 0; i < 10; ++i) {
            k.back = std::max(k.back, rest.z - rootOf(gun).localPosition().z);
            const glm::vec3 bore = rootOf(gun).localRotation() * kForward;
            k.up = std::max(k.up, glm::degrees(std::asin(bore.y)) + gun.viewModelTuning().restPitch);
            steps(1);
        }
        return k;
    }
};

TEST_F(Recoil, ARoundKicksBackAndUpAndTheGunSettlesAtRest) {
    Weapon& m4 = arm(kM4);
    const glm::vec3 rest = rootOf(m4).localPosition();
    const Kick k = fireOnce(m4);
    EXPECT_GT(k.back, 0.5f * m4.viewModelTuning().kickBack);
    EXPECT_GT(k.up, 1.0f);
    run(1.0);
    EXPECT_FLOAT_EQ(m4.kick(), 0.0f);
    // Standing still only the breathing moves it, and that only a couple of millimetres.
    EXPECT_NEAR(rootOf(m4).localPosition().z, rest.z, 1e-4f);
    EXPECT_LT(glm::length(rootOf(m4).localPosition() - m4.viewModelTuning().restPosition), 0.004f);
    EXPECT_LT(angle(rootOf(m4).localRotation(), fromEuler({m4.viewModelTuning().restPitch, 0.0f, 0.0f})), 0.5f);

    // Heavier guns kick harder.
    const Kick mp5 = fireOnce(arm(kMp5));
    const Kick shotgun = fireOnce(arm(kShotgun));
    EXPECT_GT(shotgun.back, 2.0f * mp5.back);
    EXPECT_GT(shotgun.up, 2.0f * mp5.up);
}

TEST_F(WeaponScene, TheBobFollowsTheSpeedAndIsNoneStandingStill) {
    Weapon& m4 = arm(kM4);
    const auto peakBob = [&](double seconds) {
        float peak = 0.0f;
        for (double t = 0.0; t < seconds; t += kKitStep) {
            steps(1);
            peak = std::max(peak, glm::length(m4.motion().bobOffset()));
        }
        return peak;
    };
    EXPECT_EQ(peakBob(1.0), 0.0f) << "standing";
    rig.input->moveY = 1.0f;
    const float walking = peakBob(2.0);
    rig.input->sprintHold = true;
    const float running = peakBob(2.0);
    EXPECT_GT(walking, 0.003f);
    EXPECT_GT(running, 1.4f * walking);
    rig.input->moveY = 0.0f;
    rig.input->sprintHold = false;
    run(0.5);
    EXPECT_EQ(glm::length(m4.motion().bobOffset()), 0.0f) << "gone again once stopped";
}

TEST_F(WeaponScene, ALandingDipsTheGunAndATurnLeavesItTrailing) {
    Weapon& m4 = arm(kM4);
    rig.object->transform().setPosition({0.0f, 2.5f, 0.0f}); // a drop of two and a half metres
    float deepest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        deepest = std::min(deepest, m4.motion().landingDip());
    }
    EXPECT_LT(deepest, -0.02f);
    EXPECT_EQ(m4.motion().landingDip(), 0.0f) << "and springs back";

    // Turning right the gun lags to the left, and catches up once the turn stops.
    for (int i = 0; i < 15; ++i) {
        rig.input->lookX = 3.0f; // degrees per frame
        steps(1);
    }
    EXPECT_LT(m4.motion().lag().x, -1.0f);
    run(0.6);
    EXPECT_NEAR(m4.motion().lag().x, 0.0f, 0.05f);
}

TEST_F(WeaponScene, SpentCasesComeFromAFixedPoolFlyRightAndFallToTheFloor) {
    inventory->weapon(kMachineGun)->owned = true;
    Weapon& mg = arm(kMachineGun);
    CaseEjector* cases = inventory->cases();
    ASSERT_NE(cases, nullptr);
    const int pool = cases->pooled();
    const std::size_t made = cases->transform().childCount();
    EXPECT_EQ(static_cast<int>(made), pool);

    // One round: the case leaves to the right of the view and falls to the floor.
    press(&FpsInput::firePress);
    ASSERT_EQ(cases->inFlight(), 1);
    glm::vec3 start{0.0f};
    ASSERT_TRUE(cases->casePosition(0, start));
    const Transform& view = rig.camera->transform();
    run(0.15);
    glm::vec3 flying{0.0f};
    ASSERT_TRUE(cases->casePosition(0, flying));
    EXPECT_GT(glm::dot(flying - start, view.right()), 0.1f) << "out to the right";
    run(1.05); // down, one bounce, and lying still before it fades
    glm::vec3 landed{0.0f};
    ASSERT_TRUE(cases->casePosition(0, landed));
    EXPECT_LT(landed.y, start.y - 1.0f) << "fallen";
    EXPECT_NEAR(landed.y, 0.0f, 0.03f) << "onto the floor, not through it";

    // A long burst: more rounds than cases (each lasting the burst through), and not one case object more.
    mg.inMagazine = mg.magazineSize;
    cases->lifetime = 10.0f;
    rig.input->fireHold = true;
    run(4.0);
    rig.input->fireHold = false;
    ASSERT_GT(inventory->shotsFired(), pool + 10);
    EXPECT_EQ(cases->pooled(), pool);
    EXPECT_EQ(cases->transform().childCount(), made);
    EXPECT_EQ(cases->inFlight(), pool) << "every case of the pool in use, the oldest taken again";
    cases->lifetime = 1.0f;
    run(cases->lifetime + 0.1);
    EXPECT_EQ(cases->inFlight(), 0) << "faded and put back";
}

TEST_F(WeaponScene, TheScopeOverlayShowsExactlyWhileAScopedWeaponIsZoomed) {
    ScopeOverlay* scope = inventory->scopeOverlay();
    ASSERT_NE(scope, nullptr);
    Weapon& sniper = arm(kSniper);
    EXPECT_FALSE(scope->shown());

    rig.input->zoomHold = true;
    steps(2);
    EXPECT_TRUE(scope->shown());
    EXPECT_FALSE(sniper.viewModel()->activeInHierarchy());
    rig.input->zoomHold = false;
    steps(1);
    EXPECT_FALSE(scope->shown());
    EXPECT_TRUE(sniper.viewModel()->activeInHierarchy());

    // A reload or a switch takes the eye from the scope.
    rig.input->zoomHold = true;
    steps(2);
    sniper.inMagazine = 1;
    inventory->reload();
    steps(1);
    EXPECT_FALSE(scope->shown());
    EXPECT_TRUE(sniper.viewModel()->activeInHierarchy());
    run(sniper.reloadTime + 0.1);
    EXPECT_TRUE(scope->shown()) << "still held: back to the scope";
    press(&FpsInput::selectWeap2Press);
    EXPECT_FALSE(scope->shown());
    rig.input->zoomHold = false;

    // A gun that zooms without a scope is raised to its sights instead, still in view.
    Weapon& m4 = arm(kM4);
    m4.zoomFieldOfView = 45.0f;
    rig.input->zoomHold = true;
    run(m4.zoomTime + 0.2);
    EXPECT_TRUE(inventory->zooming());
    EXPECT_FALSE(scope->shown());
    EXPECT_TRUE(m4.viewModel()->activeInHierarchy());
    EXPECT_FLOAT_EQ(m4.motion().aim(), 1.0f);
    EXPECT_NEAR(rootOf(m4).localPosition().x, 0.0f, 0.002f) << "the sights on the view's centre line";
    rig.input->zoomHold = false;
    run(m4.zoomTime + 0.2);
    EXPECT_FLOAT_EQ(m4.motion().aim(), 0.0f);
}

TEST_F(WeaponScene, ASwitchLowersTheOldWeaponThenRaisesTheNewOne) {
    Weapon& pistol = arm(kPistol);
    Weapon& ak = *inventory->weapon(kAk47);
    ak.owned = true;
    const float restY = pistol.viewModelTuning().restPosition.y;
    press(&FpsInput::selectWeap5Press);
    ASSERT_EQ(inventory->currentWeapon(), &ak);
    steps(3);
    EXPECT_TRUE(pistol.gameObject().activeSelf()) << "still on its way down";
    EXPECT_LT(rootOf(pistol).localPosition().y, restY - 0.02f);
    EXPECT_LT(rootOf(ak).localPosition().y, ak.viewModelTuning().restPosition.y - 0.2f) << "out of sight, waiting";

    run(inventory->switchTime * 0.5);
    EXPECT_FALSE(pistol.gameObject().activeSelf()) << "put away";
    run(inventory->switchTime * 0.5);
    EXPECT_FALSE(inventory->switching());
    steps(1);
    EXPECT_NEAR(rootOf(ak).localPosition().y, ak.viewModelTuning().restPosition.y, 0.004f) << "up in the hands";
}

} // namespace
} // namespace df::test
