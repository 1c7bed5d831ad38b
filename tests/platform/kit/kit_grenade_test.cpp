// Grenades: thrown on the command, going off on the first thing they touch (or on the fuse), and hurting
// what is near more than what is far, the player included.
#include "platform/kit/kit_grenade.h"

#include "platform/physics/rigidbody.h"
#include "weapon_scene.h"

namespace df::test {
namespace {

// Grenades are thrown by the player's commands or placed directly in the world, and the damage
// they do is compared with a figure worked out from the distance to the blast. The fixture gives
// the player two grenades before each test, which is enough to throw by both commands and then
// find the slot empty. Damage is measured to the nearest point of a target's bounds, not to its
// centre. The explosion happens while the world runs, so what it should hurt has to be in place
// beforehand.
class GrenadeScene : public WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        steps(1);
        grenades = inventory->weapon(kGrenades);
        grenades->owned = true;
        grenades->ammo = 2;
    }
    // Where a target's box comes nearest a point.
    static float distanceTo(GameObject& target, glm::vec3 point) {
        // Clamping the point to the bounds gives the nearest point of the box, and a point inside
        // gives zero. For the box "Near" and a blast at (0, 1, 12) the nearest point is (1.3, 1,
        // 11.5), about 1.39 m away.
        const Bounds b = target.getComponent<BoxCollider>()->bounds();
        return glm::length(glm::clamp(point, b.min, b.max) - point);
    }

    Weapon* grenades = nullptr;
};

TEST_F(GrenadeScene, AThrownGrenadeGoesOffOnItsFirstContactAndHurtsTheNearMoreThanTheFar) {
    targetAhead("Wall", 12.0f, {10.0f, 6.0f, 0.4f});
    GameObject& nearTarget = box("Near", {1.6f, 1.0f, 11.2f}, {0.6f, 2.0f, 0.6f});
    GameObject& farTarget = box("Far", {-5.0f, 1.0f, 8.5f}, {0.6f, 2.0f, 0.6f});
    // This one stands behind the thrower, more than 17 m from a blast at the wall.
    GameObject& outside = box("Outside", {0.0f, 1.0f, -6.0f}, {0.6f, 2.0f, 0.6f});
    auto& nearPart = nearTarget.addComponent<BodyPartDummy>();
    auto& farPart = farTarget.addComponent<BodyPartDummy>();
    auto& outsidePart = outside.addComponent<BodyPartDummy>();

    // Held, then let go: the grenade leaves on the release.
    rig.input->grenadeHold = true;
    steps(3);
    EXPECT_EQ(inventory->grenadesThrown(), 0);
    rig.input->grenadeHold = false;
    steps(1);
    ASSERT_EQ(inventory->grenadesThrown(), 1);
    EXPECT_EQ(grenades->ammo, 1) << "one grenade fewer";
    KitGrenade* grenade = inventory->lastGrenade();
    ASSERT_NE(grenade, nullptr);

    glm::vec3 centre{0.0f};
    double wentOffAt = -1.0;
    // The grenade is gone once it has exploded, so its position and the time are recorded during
    // the event. The listener has to be added before the world runs on; wentOffAt stays at -1 if
    // the event never comes.
    grenade->onExploded.addListener([&] {
        centre = inventory->lastGrenade()->transform().position();
        wentOffAt = world->time().time();
    });
    const double thrownAt = world->time().time();
    run(2.0);
    ASSERT_GE(wentOffAt, 0.0) << "it went off";
    EXPECT_LT(wentOffAt - thrownAt, 1.5) << "on the wall, long before its fuse";
    EXPECT_NEAR(centre.z, 12.0f, 0.3f) << "at the wall";
    EXPECT_EQ(inventory->lastGrenade(), nullptr) << "and it is gone";

    ASSERT_EQ(nearPart.hits.size(), 1u);
    ASSERT_EQ(farPart.hits.size(), 1u);
    EXPECT_TRUE(outsidePart.hits.empty()) << "beyond the blast radius";
    const float radius = grenades->blastRadius;
    for (auto [part, target] : {std::pair{&nearPart, &nearTarget}, std::pair{&farPart, &farTarget}}) {
        const KitHit& hit = part->hits[0];
        EXPECT_TRUE(hit.explosion);
        EXPECT_TRUE(hit.fromPlayer);
        EXPECT_EQ(hit.attacker, &rig.object->transform());
        // Damage falls in a straight line from full at no distance to nothing at the radius, so
        // half the radius means half the damage.
        const float expected = grenades->damage * (1.0f - distanceTo(*target, centre) / radius);
        EXPECT_NEAR(hit.damage, expected, grenades->damage * 0.03f) << target->name();
    }
    EXPECT_GT(nearPart.hits[0].damage, farPart.hits[0].damage * 2.0f);
    EXPECT_GT(farPart.hits[0].damage, 0.0f);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, rig.player->maximumHitPoints) << "the thrower stood well clear";
}

TEST_F(GrenadeScene, TheThrowCommandAndTheFireButtonThrowToo) {
    rig.input->throwHold = true;
    steps(3); // one throw per command, however long it is held
    rig.input->throwHold = false;
    EXPECT_EQ(inventory->grenadesThrown(), 1);
    EXPECT_EQ(grenades->ammo, 1);

    arm(kGrenades);
    press(&FpsInput::firePress);
    EXPECT_EQ(inventory->grenadesThrown(), 2);
    EXPECT_EQ(grenades->ammo, 0);
    // The wait lets the last throw finish, so what stops the next two commands is the empty slot.
    run(1.0);
    press(&FpsInput::firePress);
    rig.input->throwHold = true;
    steps(1);
    EXPECT_EQ(inventory->grenadesThrown(), 2) << "none left";
    EXPECT_EQ(grenades->ammo, 0);
}

TEST_F(GrenadeScene, WithNothingToTouchTheFuseSetsItOffAndThePlayerNearbyIsHurt) {
    // With no speed and no gravity the grenade hangs where it is and touches nothing, which leaves
    // the fuse. The capsule reaches 0.4 m towards it, so the distance is about 5.1 m.
    KitGrenade& grenade = KitGrenade::spawn(*world, {0.0f, 1.0f, 5.5f}, glm::vec3(0.0f), *rig.object);
    grenade.gameObject().getComponent<Rigidbody>()->setUseGravity(false);
    const Bounds capsule = rig.controller->bounds();
    const glm::vec3 centre = grenade.transform().position();
    const float expected = grenade.damageAt(glm::length(glm::clamp(centre, capsule.min, capsule.max) - centre));
    // The expected damage must lie strictly between nothing and the player's full 100, or the loss
    // measured below could not tell one blast from none or from two.
    ASSERT_GT(expected, 0.0f);
    ASSERT_LT(expected, 100.0f);
    // The two runs stop 0.2 s before the fuse ends and 0.2 s after it.
    run(grenade.fuseTime - 0.2);
    EXPECT_FALSE(grenade.exploded());
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    run(0.4);
    EXPECT_NEAR(rig.player->hitPoints, 100.0f - expected, 0.5f) << "hurt by how near it went off, once";
}

} // namespace
} // namespace df::test
