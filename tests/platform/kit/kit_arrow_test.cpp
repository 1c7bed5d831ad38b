// The crossbow and its bolts: bolts fly with a drop rather than as rays, hand their hit to what they strike,
// stick in it (in a stretched box too, keeping their shape), and once let go fall as loose "Usable" bodies
// that the player walks over to take back. Bullet marks go back to their pool from a broken surface.
#include "platform/kit/bullet_mark.h"
#include "platform/kit/kit_arrow.h"
#include "platform/kit/object_pool.h"
#include "platform/physics/rigidbody.h"
#include "weapon_scene.h"

namespace df::test {
namespace {

// Bolts are fired the way a player would fire them: a press on the fire command, then the
// inventory's last bolt is followed while the world is stepped. A bolt goes from flying to stuck
// to falling, and each test stops the clock at one of those states to look at its parent, body,
// tag and place. Nothing moves unless run() or steps() advances the world, so every expectation is
// about the frames already run. The last test fires a pistol instead and follows its marks from
// the wall back to the pool.
constexpr int kCrossbow = 10;

class CrossbowScene : public WeaponScene {
protected:
    // Shoots one bolt and runs until it has stuck (or at most two seconds).
    KitArrow* shoot(Weapon& crossbow) {
        // A press with an empty magazine or during a reload would give no new bolt, so the reload
        // is run to its end with 0.05 s to spare.
        if (inventory->reloading() || crossbow.inMagazine == 0) {
            inventory->reload();
            run(crossbow.reloadTime + 0.05);
        }
        // One full firing interval passes first, so the rate of fire cannot swallow the press.
        run(1.0 / crossbow.fireRate);
        press(&FpsInput::firePress);
        KitArrow* bolt = inventory->lastBolt();
        // The cap is 100 steps of 0.02 s. The loop can end with the bolt still in the air, and the
        // bolt may be null, so callers check both before going on.
        for (int i = 0; bolt && bolt->flying() && i < 100; ++i) steps(1);
        return bolt;
    }
};

TEST_F(CrossbowScene, BoltsFlyDropAndStickInWhatTheyStrikeHandingItTheHit) {
    Weapon& crossbow = arm(kCrossbow);
    EXPECT_EQ(crossbow.kind, WeaponKind::Crossbow);
    EXPECT_FALSE(crossbow.firesRays());
    // Without spread the bolt leaves along the view, which the height worked out below depends on.
    crossbow.spread = 0.0f;
    GameObject& wall = targetAhead("Wall", 30.0f, {6.0f, 6.0f, 0.4f});
    auto& breakable = wall.addComponent<BreakableDummy>();

    // Magazine and reserve are added together, so the check holds whichever of the two counters
    // pays for the bolt.
    const int before = crossbow.inMagazine + crossbow.ammo;
    press(&FpsInput::firePress);
    KitArrow* bolt = inventory->lastBolt();
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->flying()) << "a bolt takes its time: nothing is struck in the frame it leaves";
    EXPECT_TRUE(breakable.hits.empty());
    EXPECT_EQ(crossbow.inMagazine + crossbow.ammo, before - 1);
    for (int i = 0; bolt->flying() && i < 100; ++i) steps(1);
    ASSERT_TRUE(bolt->stuck());
    ASSERT_EQ(breakable.hits.size(), 1u);
    EXPECT_FLOAT_EQ(breakable.hits[0], crossbow.damage);
    EXPECT_EQ(bolt->stuckIn(), &wall);
    EXPECT_EQ(bolt->transform().parent(), &wall.transform());

    // The wall's face is at z = 30; the tip sank in a little, the shaft sticks out towards the player, and
    // the bolt dropped on the way.
    const Transform& model = *bolt->transform().find(KitArrow::kModelName);
    // The model's origin is the middle of the shaft, so the tip lies half a length ahead of it.
    const glm::vec3 tip = model.position() + model.forward() * (KitArrow::kLength * 0.5f);
    EXPECT_NEAR(tip.z, 30.0f + KitArrow::kPenetration, 0.02f);
    // Time is distance over speed, and the fall is half of g times time squared, scaled by the
    // bolt's own modifier. At 60 m/s, for example, the flight would last 0.5 s and a modifier of 1
    // would give a drop of about 1.23 m.
    const float flight = 30.0f / crossbow.projectileSpeed;
    const float drop = 0.5f * 9.81f * bolt->gravityModifier * flight * flight;
    EXPECT_NEAR(tip.y, kKitEyeHeight - drop, 0.05f) << "a bolt drops on its way";
    EXPECT_TRUE(bolt->gameObject().getComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(bolt->gameObject().compareTag("Usable")) << "a bolt in a wall is not loose";

    // It stays put while the wall stays.
    run(1.0);
    EXPECT_TRUE(bolt->stuck());
    // The model is a live reference while tip is a copy taken a second earlier, so this measures
    // how far the tip has crept.
    EXPECT_NEAR(glm::distance(model.position() + model.forward() * (KitArrow::kLength * 0.5f), tip), 0.0f, 1e-4f);
}

TEST_F(CrossbowScene, ABoltShotWithTheMuzzleAgainstAWallStrikesThatWall) {
    Weapon& crossbow = arm(kCrossbow);
    crossbow.spread = 0.0f;
    GameObject& wall = targetAhead("Wall", 0.3f);
    auto& breakable = wall.addComponent<BreakableDummy>();
    // A bolt that started its flight past the near face would carry on to this second target, and
    // stuckIn() would show it.
    GameObject& beyond = targetAhead("Beyond", 6.0f);
    KitArrow* bolt = shoot(crossbow);
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->stuck());
    EXPECT_EQ(bolt->stuckIn(), &wall) << "not through it to " << beyond.name();
    EXPECT_EQ(breakable.hits.size(), 1u);
}

TEST_F(CrossbowScene, ABoltInAStretchedBoxKeepsItsShapeAndFallsLooseWhenLetGo) {
    Weapon& crossbow = arm(kCrossbow);
    crossbow.spread = 0.0f;
    GameObject& box = targetAhead("Cabinet", 8.0f, {1.0f, 1.0f, 1.0f});
    // A unit collider under a scale of 3, 2 and 0.5 makes a box 3 by 2 by 0.5 m. Uneven scale with
    // a 20 degree turn is the hard case: a bolt that simply inherited it would come out stretched.
    box.getComponent<BoxCollider>()->size = glm::vec3(1.0f);
    box.transform().setLocalScale({3.0f, 2.0f, 0.5f});
    box.transform().setRotation(fromEuler({0.0f, 20.0f, 0.0f}));
    KitArrow* bolt = shoot(crossbow);
    ASSERT_NE(bolt, nullptr);
    ASSERT_TRUE(bolt->stuck());
    const Transform& model = *bolt->transform().find(KitArrow::kModelName);
    const glm::vec3 scale = model.lossyScale();
    EXPECT_NEAR(scale.x, 1.0f, 1e-3f);
    EXPECT_NEAR(scale.y, 1.0f, 1e-3f);
    EXPECT_NEAR(scale.z, 1.0f, 1e-3f);
    EXPECT_GT(glm::dot(model.forward(), glm::vec3(0.0f, 0.0f, 1.0f)), 0.99f) << "still along the shot";

    bolt->release();
    EXPECT_TRUE(bolt->falling());
    EXPECT_EQ(bolt->transform().parent(), nullptr);
    EXPECT_TRUE(bolt->gameObject().compareTag("Usable"));
    // To come to rest on the floor the bolt needs a body that physics moves and a collider that is
    // solid; a trigger would drop through.
    EXPECT_FALSE(bolt->gameObject().getComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(model.gameObject().getComponent<BoxCollider>()->isTrigger);
    EXPECT_NEAR(model.lossyScale().x, 1.0f, 1e-3f);
    run(2.5);
    EXPECT_LT(bolt->transform().position().y, 0.15f) << "lies on the floor";
    EXPECT_GT(bolt->transform().position().y, -0.05f) << "not through it";
}

TEST_F(CrossbowScene, ThePlayerTakesBackALooseBoltOnlyWithACrossbowOfHisOwn) {
    Weapon& crossbow = arm(kCrossbow);
    crossbow.spread = 0.0f;
    targetAhead("Wall", 5.0f);
    KitArrow* bolt = shoot(crossbow);
    ASSERT_NE(bolt, nullptr);
    ASSERT_TRUE(bolt->stuck());
    // The bolt is destroyed when it is picked up, so a handle, which then tests false, is used to
    // ask whether it still exists.
    const Handle<KitArrow> held(*bolt);
    const int ammo = crossbow.ammo;

    // A stuck bolt is not picked up, however close.
    rig.object->transform().setPosition({0.0f, 0.0f, 4.2f});
    run(0.2);
    EXPECT_TRUE(held);
    // The player steps away before the release, otherwise the bolt could be taken while it is
    // still falling.
    rig.object->transform().setPosition({0.0f, 0.0f, 0.0f});
    bolt->release();
    run(1.5);
    ASSERT_TRUE(held) << "out of reach while it fell";
    const glm::vec3 lying = bolt->transform().position();
    crossbow.owned = false;
    rig.object->transform().setPosition({lying.x, 0.0f, lying.z - 0.3f});
    run(0.3);
    EXPECT_TRUE(held) << "nothing to load it in";
    // The player does not move between the two checks, so ownership alone decides the pickup.
    crossbow.owned = true;
    run(0.1);
    EXPECT_FALSE(held) << "picked up";
    EXPECT_EQ(crossbow.ammo, ammo + 1);
}

TEST_F(WeaponScene, BulletMarksLeaveABrokenSurfaceForThePoolTheyCameFrom) {
    GameObject& wall = targetAhead("Wall", 6.0f);
    Weapon& pistol = arm(kPistol);
    pistol.spread = 0.0f;
    for (int i = 0; i < 3; ++i) {
        press(&FpsInput::firePress);
        run(1.0 / pistol.fireRate);
    }
    // The list is gathered before any mark goes back, because returning one takes it out of the
    // wall's children.
    auto marks = wall.getComponentsInChildren<BulletMark>();
    ASSERT_EQ(marks.size(), 3u);
    ObjectPool* pool = marks[0]->pool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->takenCount(BulletMark::kPoolName), 3u);
    marks[1]->decal()->setActive(false); // already off: still goes back
    for (BulletMark* mark : marks) {
        GameObject* quad = mark->decal();
        EXPECT_TRUE(mark->returnToPool());
        EXPECT_EQ(mark->transform().parent(), &pool->transform());
        EXPECT_FALSE(mark->gameObject().activeSelf());
        EXPECT_FALSE(quad->activeSelf());
    }
    EXPECT_EQ(pool->freeCount(BulletMark::kPoolName), 3u);
    EXPECT_EQ(pool->takenCount(BulletMark::kPoolName), 0u);
    // The marks now hang under the pool, so destroying the wall must leave the free count at 3.
    // The step gives the destruction time to happen.
    world->destroy(wall);
    steps(1);
    EXPECT_EQ(pool->freeCount(BulletMark::kPoolName), 3u) << "the wall's end takes none of them with it";
}

} // namespace
} // namespace df::test
