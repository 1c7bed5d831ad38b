// The breakable objective under the kit's real fire: the player's rounds, a thrown grenade, crossbow bolts and
// a kit NPC's round all wear it down; the hit that uses up its hit points breaks it, its bullet marks go back
// to the kit's pool, the bolts in it fall loose as "Usable", the wreck falls, and the object goes once its
// break particles have died out (never without them).
#include "breakable_scene.h"
#include "platform/kit/bullet_mark.h"
#include "platform/kit/kit_arrow.h"
#include "platform/kit/kit_grenade.h"
#include "platform/kit/object_pool.h"
#include "platform/engine/math.h"
#include "platform/kit/weapon_scene.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

constexpr int kCrossbow = 10;

class BreakableUnderFire : public WeaponScene {
protected:
    // A 2 m cabinet straight ahead, its near face `distance` metres from the eye.
    Breakable cabinet(float distance, BreakableLook look = {}) {
        const glm::vec3 size{2.0f, 2.0f, 1.0f};
        return makeBreakable(*world, "Cabinet", {0.0f, kKitEyeHeight, distance + size.z * 0.5f}, size, look);
    }
    void fire(Weapon& weapon, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (weapon.inMagazine == 0) {
                inventory->reload();
                run(weapon.reloadTime + 0.05);
            }
            press(&FpsInput::firePress);
            run(1.0 / weapon.fireRate + 0.02);
        }
    }
};

TEST_F(BreakableUnderFire, PlayersRoundsBreakItOnTheHitThatUsesUpItsPointsAndItsMarksGoBackToThePool) {
    Breakable b = cabinet(6.0f, {.particleLifetime = 1.0f});
    const Handle<GameObject> object(*b.object);
    Weapon& pistol = arm(kPistol); // 25 a round: the sixth round makes 150
    pistol.spread = 0.0f;
    fire(pistol, 5);
    EXPECT_FLOAT_EQ(b.breakable->hitPoints, 25.0f);
    EXPECT_FALSE(b.breakable->broken);
    auto marks = b.object->getComponentsInChildren<BulletMark>();
    ASSERT_EQ(marks.size(), 5u);
    ObjectPool* pool = marks[0]->pool();
    ASSERT_NE(pool, nullptr);

    fire(pistol, 1);
    EXPECT_TRUE(b.breakable->broken);
    EXPECT_FLOAT_EQ(b.breakable->hitPoints, 0.0f);
    EXPECT_FALSE(b.object->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(b.object->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(b.object->getComponentsInChildren<BulletMark>(true).empty())
        << "every mark left it, the breaking round's own included";
    EXPECT_EQ(pool->freeCount(BulletMark::kPoolName), 5u);
    for (BulletMark* mark : marks) {
        EXPECT_EQ(mark->transform().parent(), &pool->transform());
        EXPECT_FALSE(mark->decal()->activeSelf());
    }

    // The wreck shows and falls; the object goes once the particles of the break are gone (1 s).
    EXPECT_TRUE(b.target->activeSelf());
    const float wreckHeight = b.target->transform().position().y;
    run(0.5);
    EXPECT_TRUE(object) << "the break particles still fly";
    run(0.5);
    EXPECT_FALSE(object) << "destroyed once they died out";
    EXPECT_LT(b.target->transform().position().y, wreckHeight - 0.3f) << "the wreck fell";

    // The pool's marks are taken again for the next surface.
    GameObject& wall = targetAhead("Wall", 10.0f);
    fire(pistol, 1);
    ASSERT_EQ(wall.getComponentsInChildren<BulletMark>().size(), 1u);
    EXPECT_EQ(pool->madeCount(), 5u);
}

TEST_F(BreakableUnderFire, WithoutBreakParticlesTheBrokenObjectStaysForGood) {
    Breakable b = cabinet(6.0f, {.particles = false});
    const Handle<GameObject> object(*b.object);
    Weapon& sniper = arm(kSniper); // 120 a round
    sniper.spread = 0.0f;
    fire(sniper, 2);
    ASSERT_TRUE(b.breakable->broken);
    run(6.0);
    EXPECT_TRUE(object);
    EXPECT_FALSE(b.object->destroyPending());
    EXPECT_TRUE(b.breakable->hasRoutines()) << "it keeps looking every 0.1 s";
    EXPECT_FALSE(b.object->getComponent<MeshRenderer>()->enabled());
}

TEST_F(BreakableUnderFire, AThrownGrenadeBreaksIt) {
    // Its break particles outlive the test, so the broken cabinet is still there to be looked at.
    Breakable b = cabinet(4.0f, {.particleLifetime = 5.0f});
    Weapon& grenades = arm(kGrenades);
    grenades.ammo = 1;
    grenades.damage = 200.0f;
    grenades.blastRadius = 7.0f;
    // Straight at the cabinet: it bounces off and goes off beside it.
    EXPECT_TRUE(inventory->throwGrenade());
    KitGrenade* grenade = inventory->lastGrenade();
    ASSERT_NE(grenade, nullptr);
    run(grenades.fuseTime + 0.2);
    EXPECT_TRUE(b.breakable->broken) << "hit points left: " << b.breakable->hitPoints;
    EXPECT_LT(b.breakable->hitPoints, 0.0f) << "the blast's damage, less with distance, but all of it counted";
}

TEST_F(BreakableUnderFire, BoltsStuckInItFallLooseAsUsableWhenItBreaks) {
    Breakable b = cabinet(8.0f);
    Weapon& crossbow = arm(kCrossbow); // 60 a bolt
    crossbow.spread = 0.0f;
    std::vector<KitArrow*> bolts;
    for (int i = 0; i < 2; ++i) {
        rig.object->transform().setRotation(fromEuler({0.0f, -6.0f + 12.0f * static_cast<float>(i), 0.0f}));
        fire(crossbow, 1);
        KitArrow* bolt = inventory->lastBolt();
        ASSERT_NE(bolt, nullptr);
        for (int n = 0; bolt->flying() && n < 50; ++n) steps(1);
        ASSERT_TRUE(bolt->stuck());
        EXPECT_EQ(bolt->stuckIn(), b.object);
        bolts.push_back(bolt);
    }
    EXPECT_FLOAT_EQ(b.breakable->hitPoints, 30.0f);
    EXPECT_FALSE(b.breakable->broken);

    rig.object->transform().setRotation(kIdentityRotation);
    Weapon& pistol = arm(kPistol);
    pistol.spread = 0.0f;
    fire(pistol, 2);
    ASSERT_TRUE(b.breakable->broken);
    for (KitArrow* bolt : bolts) {
        EXPECT_TRUE(bolt->falling());
        EXPECT_EQ(bolt->transform().parent(), nullptr);
        EXPECT_TRUE(bolt->gameObject().compareTag("Usable"));
        EXPECT_FALSE(bolt->gameObject().getComponent<Rigidbody>()->isKinematic);
        EXPECT_FALSE(bolt->transform().find(KitArrow::kModelName)->gameObject().getComponent<BoxCollider>()->isTrigger);
    }
    run(2.0);
    for (KitArrow* bolt : bolts) {
        EXPECT_LT(bolt->transform().position().y, 0.2f) << "on the floor, the cabinet gone";
    }
}

TEST_F(BreakableUnderFire, TheBoltThatBreaksItFallsAtOnceRatherThanHangingWhereItStood) {
    Breakable b = cabinet(6.0f, {.particleLifetime = 5.0f});
    b.breakable->hitPoints = 50.0f;
    Weapon& crossbow = arm(kCrossbow);
    crossbow.spread = 0.0f;
    fire(crossbow, 1);
    KitArrow* bolt = inventory->lastBolt();
    ASSERT_NE(bolt, nullptr);
    for (int n = 0; bolt->flying() && n < 50; ++n) steps(1);
    EXPECT_TRUE(b.breakable->broken);
    EXPECT_TRUE(bolt->falling());
    EXPECT_EQ(bolt->transform().parent(), nullptr);
    EXPECT_TRUE(bolt->gameObject().compareTag("Usable"));
}

TEST_F(BreakableUnderFire, EveryKindOfKitHitCountsItsDamage) {
    Breakable b = cabinet(6.0f);
    struct Case {
        const char* what;
        KitHit hit;
    };
    const Case cases[] = {
        {"a kit NPC's round", KitHit{.damage = 12.0f, .fromPlayer = false}},
        {"a blast", KitHit{.damage = 40.0f, .fromPlayer = true, .explosion = true}},
        {"the player's round", KitHit{.damage = 25.0f, .fromPlayer = true}},
    };
    float left = b.breakable->hitPoints;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(routeKitHit(*b.object, c.hit, nullptr), KitHitTaker::Breakable);
        left -= c.hit.damage;
        EXPECT_FLOAT_EQ(b.breakable->hitPoints, left);
    }
}

} // namespace
} // namespace df::test
