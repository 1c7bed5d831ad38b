// The player's weapons on the command record: pellets and spread, the scope's zoom, fire rate, magazines
// and reloads, switching between owned slots, and the first weapon drawn when play begins.
#include "platform/engine/math.h"
#include "weapon_scene.h"

#include <set>

namespace df::test {
namespace {

// Plays the weapon inventory through the player's FpsInput record: a test sets a flag, lets frames
// run and reads the slot, the magazine or shotsFired(). The firing tests call arm() first, since
// it owns and draws the slot and waits out switchTime, before which the gun does not fire. press()
// gives a flag one frame and clears it, while hold flags stay set until the test drops them. Many
// waits are computed from the weapon's own times and rates, so that they follow its tuning.
TEST_F(WeaponScene, TheFirstWeaponIsDrawnAtStartAndTheOthersAreStowed) {
    inventory->firstWeapon = kM4; // level setup may choose a slot the player does not own yet
    steps(1);
    EXPECT_EQ(inventory->currentSlot(), kM4);
    for (int slot = 0; slot < inventory->slotCount(); ++slot) {
        EXPECT_EQ(inventory->weapon(slot)->gameObject().activeSelf(), slot == kM4) << "slot " << slot;
    }
    ASSERT_NE(inventory->currentWeapon()->viewModel(), nullptr);
    EXPECT_TRUE(inventory->currentWeapon()->viewModel()->activeInHierarchy());
}

TEST_F(WeaponScene, SwitchingSkipsUnownedSlotsEveryWay) {
    steps(1);
    ASSERT_EQ(inventory->currentSlot(), kHands);
    inventory->weapon(kAk47)->owned = true;
    inventory->weapon(kGrenades)->owned = true;

    // The standard loadout already owns the hands, knife and pistol, so with the two slots added
    // the ring is 0, 1, 2, 5, 9, and stepping passes over the rest.
    press(&FpsInput::selectNextPress);
    EXPECT_EQ(inventory->currentSlot(), kKnife);
    press(&FpsInput::selectNextPress);
    EXPECT_EQ(inventory->currentSlot(), kPistol);
    press(&FpsInput::selectNextPress);
    EXPECT_EQ(inventory->currentSlot(), kAk47) << "the shotgun and the MP5 are not owned";
    rig.input->mouseWheel = 1.0f;
    steps(1);
    rig.input->mouseWheel = 0.0f;
    EXPECT_EQ(inventory->currentSlot(), kGrenades);
    press(&FpsInput::selectNextPress);
    EXPECT_EQ(inventory->currentSlot(), kHands) << "wraps round";
    press(&FpsInput::selectPrevPress);
    EXPECT_EQ(inventory->currentSlot(), kGrenades);
    press(&FpsInput::selectPrevPress);
    EXPECT_EQ(inventory->currentSlot(), kAk47);

    // The number in the flag is the slot index: 3 is the shotgun, 2 the pistol.
    press(&FpsInput::selectWeap3Press);
    EXPECT_EQ(inventory->currentSlot(), kAk47) << "a number key for an unowned slot does nothing";
    press(&FpsInput::selectWeap2Press);
    EXPECT_EQ(inventory->currentSlot(), kPistol);
    run(inventory->switchTime); // the one put away is lowered out of sight first
    EXPECT_TRUE(inventory->weapon(kPistol)->gameObject().activeSelf());
    EXPECT_FALSE(inventory->weapon(kAk47)->gameObject().activeSelf());
}

TEST_F(WeaponScene, AWeaponJustDrawnDoesNotFireUntilItIsUp) {
    arm(kPistol);
    inventory->weapon(kAk47)->owned = true;
    press(&FpsInput::selectWeap5Press);
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->shotsFired(), 0);
    // The early press must not be stored up: after this wait and one new press the count is 1, not
    // 2.
    run(inventory->switchTime);
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->shotsFired(), 1);
}

TEST_F(WeaponScene, ShotgunPelletsAreSeparateRaysWithinTheSpread) {
    // At 8 m a wall 20 m wide catches pellets up to about 51 degrees off the aim, so the number of
    // hits can be compared with the number of pellets.
    GameObject& wall = targetAhead("Wall", 8.0f, {20.0f, 20.0f, 0.4f});
    auto& part = wall.addComponent<BodyPartDummy>();
    Weapon& shotgun = arm(kShotgun);
    const int before = shotgun.inMagazine;

    press(&FpsInput::firePress);
    ASSERT_EQ(part.hits.size(), 8u) << "every pellet is a ray of its own";
    EXPECT_EQ(shotgun.inMagazine, before - 1) << "the eight pellets are one round";
    std::set<std::pair<int, int>> spots;
    for (const KitHit& hit : part.hits) {
        EXPECT_LE(angleBetween(hit.direction, kForward), shotgun.spread + 1e-3f);
        EXPECT_FLOAT_EQ(hit.damage, shotgun.damage);
        // Hit points are rounded to whole centimetres, so x = 0.123 m becomes 12, and pellets that
        // share a centimetre both ways count as one spot. Asking for six spots of eight leaves
        // room for chance overlaps.
        spots.insert(
            {static_cast<int>(std::lround(hit.point.x * 100.0f)), static_cast<int>(std::lround(hit.point.y * 100.0f))});
    }
    EXPECT_GE(spots.size(), 6u) << "the pellets spread out rather than all going one way";
    float widest = 0.0f;
    for (const KitHit& hit : part.hits) widest = std::max(widest, angleBetween(hit.direction, kForward));
    // Keeps the pellets from shrinking to a tight cluster, which would still pass the upper limit
    // above.
    EXPECT_GT(widest, shotgun.spread * 0.3f);
}

TEST_F(WeaponScene, TheSniperScopeNarrowsTheViewWhileHeldAndRestoresIt) {
    Weapon& sniper = arm(kSniper);
    // Noted before zooming: letting go must bring the camera back to this value, and the pistol
    // must not move it.
    const float rest = rig.cameraComponent->fieldOfView;
    ASSERT_GT(sniper.zoomFieldOfView, 0.0f);
    ASSERT_LT(sniper.zoomFieldOfView, rest);

    rig.input->zoomHold = true;
    run(sniper.zoomTime + 0.1);
    EXPECT_TRUE(inventory->zooming());
    EXPECT_NEAR(rig.cameraComponent->fieldOfView, sniper.zoomFieldOfView, 1e-3f);
    EXPECT_FALSE(sniper.viewModel()->activeSelf()) << "the scope fills the view";
    run(0.5);
    EXPECT_NEAR(rig.cameraComponent->fieldOfView, sniper.zoomFieldOfView, 1e-3f) << "held, it stays";

    rig.input->zoomHold = false;
    run(sniper.zoomTime + 0.1);
    EXPECT_FALSE(inventory->zooming());
    EXPECT_NEAR(rig.cameraComponent->fieldOfView, rest, 1e-3f);
    EXPECT_TRUE(sniper.viewModel()->activeSelf());

    // A weapon without a scope does not zoom.
    arm(kPistol);
    rig.input->zoomHold = true;
    run(0.3);
    EXPECT_NEAR(rig.cameraComponent->fieldOfView, rest, 1e-3f);
}

TEST_F(WeaponScene, AutomaticFireKeepsItsRateAndEmptiesTheMagazine) {
    Weapon& mp5 = arm(kMp5);
    ASSERT_EQ(mp5.fireMode(), FireMode::Auto);
    rig.input->fireHold = true;
    run(1.0);
    rig.input->fireHold = false;
    // One round either way is allowed, because the shots fall on whole frames and the cast drops
    // any fraction of fireRate.
    EXPECT_NEAR(inventory->shotsFired(), static_cast<int>(mp5.fireRate), 1) << "rounds per second";
    EXPECT_EQ(mp5.inMagazine, mp5.magazineSize - inventory->shotsFired());

    // Held on, it empties the magazine and no more: the reserve only comes in through a reload.
    rig.input->fireHold = true;
    run(3.0);
    rig.input->fireHold = false;
    // shotsFired() runs on from the first hold, so both holds together must come to exactly one
    // magazine. The three seconds have to be enough for what the first left over.
    EXPECT_EQ(inventory->shotsFired(), mp5.magazineSize);
    EXPECT_EQ(mp5.inMagazine, 0);
}

TEST_F(WeaponScene, SemiAutomaticFiresOncePerPressAndNoFasterThanItsRate) {
    Weapon& pistol = arm(kPistol);
    rig.input->fireHold = true;
    run(0.5);
    rig.input->fireHold = false;
    EXPECT_EQ(inventory->shotsFired(), 0) << "holding alone does not fire a pistol";
    press(&FpsInput::firePress);
    press(&FpsInput::firePress); // 0.02 s later: sooner than 1 / fireRate
    EXPECT_EQ(inventory->shotsFired(), 1);
    run(1.0 / pistol.fireRate);
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->shotsFired(), 2);
}

TEST_F(WeaponScene, BurstModeFiresItsCountPerPress) {
    Weapon& m4 = arm(kM4);
    press(&FpsInput::fireModePress);
    ASSERT_EQ(m4.fireMode(), FireMode::Burst);
    press(&FpsInput::firePress);
    run(1.0);
    EXPECT_EQ(inventory->shotsFired(), m4.burstCount);
}

TEST_F(WeaponScene, AReloadTakesItsTimeBlocksFireAndMovesRoundsFromTheReserve) {
    Weapon& pistol = arm(kPistol);
    // The reserve is too small to fill the magazine, so the reload takes all of it: 2 + 3 gives 5
    // rounds in and 0 left.
    pistol.inMagazine = 2;
    pistol.ammo = 3;
    press(&FpsInput::reloadPress);
    ASSERT_TRUE(inventory->reloading());
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->shotsFired(), 0) << "no firing while reloading";
    run(pistol.reloadTime * 0.5);
    EXPECT_EQ(pistol.inMagazine, 2) << "the rounds go in at the end";
    // Adds the other half of the reload time and 0.05 s, more than two frames of 0.02 s, to be
    // past the end.
    run(pistol.reloadTime * 0.5 + 0.05);
    EXPECT_FALSE(inventory->reloading());
    EXPECT_EQ(pistol.inMagazine, 5);
    EXPECT_EQ(pistol.ammo, 0);

    // With the reserve empty there is nothing to reload.
    press(&FpsInput::reloadPress);
    EXPECT_FALSE(inventory->reloading());
    // A full magazine does not reload either.
    pistol.ammo = 10;
    pistol.inMagazine = pistol.magazineSize;
    press(&FpsInput::reloadPress);
    EXPECT_FALSE(inventory->reloading());
}

TEST_F(WeaponScene, AnEmptyGunReloadsOnTheTriggerAndASwitchCancelsAReload) {
    Weapon& pistol = arm(kPistol);
    pistol.inMagazine = 0;
    pistol.ammo = 20;
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->shotsFired(), 0);
    EXPECT_TRUE(inventory->reloading());

    // Slot 1 is the knife, which is owned, so the switch is accepted and the reload ends in the
    // same frame.
    press(&FpsInput::selectWeap1Press);
    EXPECT_FALSE(inventory->reloading());
    run(pistol.reloadTime + 0.1);
    EXPECT_EQ(pistol.inMagazine, 0) << "the switch put the magazine away unfilled";
    EXPECT_EQ(pistol.ammo, 20);
}

TEST_F(WeaponScene, NothingFiresWhileThePlayerIsPausedOrHolstered) {
    arm(kMp5);
    // Stays set to the end of the test, so the pause and the holster alone account for the zero
    // counts, and firing picks up without a new press once the gun is drawn again.
    rig.input->fireHold = true;
    rig.player->paused = true;
    run(0.5);
    EXPECT_EQ(inventory->shotsFired(), 0);
    rig.player->paused = false;
    press(&FpsInput::holsterPress);
    EXPECT_TRUE(inventory->holstered());
    EXPECT_FALSE(inventory->currentWeapon()->gameObject().activeSelf());
    run(0.5);
    EXPECT_EQ(inventory->shotsFired(), 0);
    press(&FpsInput::holsterPress);
    run(inventory->switchTime + 0.2);
    EXPECT_GT(inventory->shotsFired(), 0);
}

} // namespace
} // namespace df::test
