// The scripted player: walking the navigation mesh, turning within its limits, firing only on a settled aim,
// reloading, changing guns, throwing grenades, and winning a fight against NPCs that shoot back.
#include "npc_scene.h"
#include "weapon_scene.h"
#include "platform/kit/bot_objective.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/kit_grenade.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/box_collider.h"

#include <gtest/gtest.h>

namespace df::test {
namespace {

class FpsBotTest : public NpcScene {
protected:
    // The player holding the standard loadout (hands drawn, knife and pistol owned), driven by a bot.
    void makeBot(const glm::vec3& at, float yaw = 0.0f) {
        me = target(at);
        me.rig.object->transform().setRotation(fromEuler({0.0f, yaw, 0.0f}));
        inventory = &me.rig.weapon->addComponent<WeaponInventory>();
        inventory->buildStandardLoadout();
        bot = &me.rig.object->addComponent<FpsBot>();
    }
    // An NPC that stands where it is put and never fights back.
    KitNpc& dummy(const glm::vec3& at, float hitPoints = 100.0f) {
        KitNpc& npc = spawnNpc(at, 180.0f);
        npc.hitPoints = hitPoints;
        ai(npc).setEnabled(false);
        return npc;
    }
    float yaw() const { return me.rig.object->transform().eulerAngles().y; }
    // A fallen NPC's object goes once its ragdoll takes its place: it is watched through a handle.
    static bool down(const Handle<KitNpc>& npc) { return !npc || npc->dead(); }

    NpcTarget me;
    WeaponInventory* inventory = nullptr;
    FpsBot* bot = nullptr;
};

TEST_F(FpsBotTest, WalksTheNavigationMeshAroundAWallToItsGoal) {
    // A wall square across the straight line: walking at the goal would press against it for ever.
    box("Wall", {0.0f, 1.5f, 5.0f}, {12.0f, 3.0f, 0.5f});
    rebakeNav();
    GameObject& goal = waypoint({0.0f, 0.0f, 10.0f});
    makeBot({0.0f, 0.0f, 0.0f});
    bot->goal = goal;
    float widest = 0.0f;
    for (int i = 0; i < 20 * 50; ++i) {
        steps(1);
        widest = std::max(widest, std::abs(me.rig.object->transform().position().x));
    }
    const glm::vec3 feet = me.rig.object->transform().position();
    EXPECT_LT(flatDistance(feet, goal.transform().position()), bot->arriveDistance + 0.3f);
    EXPECT_GT(widest, 5.5f) << "it went round the end of the wall";
    EXPECT_EQ(bot->target(), nullptr);
}

TEST_F(FpsBotTest, TurnsWithinItsLimitsAndFiresOnlyOnceTheAimHasSettled) {
    const Handle<KitNpc> npc = &dummy({0.0f, 0.0f, -12.0f}); // straight behind
    makeBot({0.0f, 0.0f, 0.0f});
    inventory->weapon(kPistol)->owned = true;

    float previous = yaw();
    float firstShotAt = -1.0f, facedAt = -1.0f;
    for (int i = 0; i < 10 * 50 && !down(npc); ++i) {
        steps(1);
        const float turned = std::abs(deltaAngle(previous, yaw()));
        previous = yaw();
        ASSERT_LE(turned, bot->turnSpeed * kKitStep + 0.01f) << "frame " << i;
        const float t = static_cast<float>(world->time().time());
        if (facedAt < 0.0f && std::abs(deltaAngle(yaw(), 180.0f)) < 2.0f) facedAt = t;
        if (firstShotAt < 0.0f && inventory->shotsFired() > 0) firstShotAt = t;
    }
    EXPECT_TRUE(down(npc)) << "the pistol put it down";
    ASSERT_GT(facedAt, 0.0f);
    // Half a turn at 270°/s takes at least 2/3 s; the first round leaves only after it faced the target.
    EXPECT_GE(facedAt, 180.0f / bot->turnSpeed - kKitStep);
    EXPECT_GE(firstShotAt, facedAt - 0.1f);
}

TEST_F(FpsBotTest, ReloadsWhenDryAndDrawsAnotherGunWhenOneIsEmpty) {
    KitNpc& npc = dummy({0.0f, 0.0f, 10.0f}, 100000.0f);
    makeBot({0.0f, 0.0f, 0.0f});
    bot->throwGrenades = false;
    Weapon& pistol = *inventory->weapon(kPistol);
    pistol.ammo = pistol.magazineSize; // one magazine in reserve
    Weapon& mp5 = *inventory->weapon(kMp5);
    steps(1);

    bool sawReload = false;
    int drawnPistol = 0;
    for (int i = 0; i < 12 * 50; ++i) {
        steps(1);
        sawReload = sawReload || inventory->reloading();
        if (inventory->currentSlot() == kPistol) ++drawnPistol;
        if (i == 2 * 50) mp5.owned = true, mp5.inMagazine = 0, mp5.ammo = 0; // owned but dry: not worth drawing
        if (pistol.inMagazine + pistol.ammo == 0 && i > 2 * 50 && mp5.ammo == 0) mp5.ammo = 60; // now it is
    }
    EXPECT_GT(drawnPistol, 0) << "it drew the pistol in place of bare hands";
    EXPECT_TRUE(sawReload);
    EXPECT_EQ(pistol.inMagazine + pistol.ammo, 0) << "it emptied the pistol";
    EXPECT_EQ(inventory->currentSlot(), kMp5) << "then took the gun with rounds";
    EXPECT_FALSE(npc.dead());
}

TEST_F(FpsBotTest, ThrowsAGrenadeAtATargetItCannotPutDownWithItsGun) {
    KitNpc& npc = dummy({0.0f, 0.0f, 12.0f}, 100000.0f);
    makeBot({0.0f, 0.0f, 0.0f});
    Weapon& grenades = *inventory->weapon(kGrenades);
    grenades.owned = true;
    grenades.ammo = 2;
    inventory->weapon(kPistol)->ammo = 200;

    int shotsAtThrow = -1;
    glm::vec3 blast(0.0f);
    for (int i = 0; i < 15 * 50 && grenades.ammo == 2; ++i) {
        steps(1);
        if (inventory->grenadesThrown() > 0) shotsAtThrow = inventory->shotsFired();
    }
    ASSERT_EQ(inventory->grenadesThrown(), 1);
    EXPECT_GE(shotsAtThrow, bot->shotsBeforeGrenade);
    // The grenade goes once it has exploded: watch it through a handle.
    const Handle<KitGrenade> grenade = inventory->lastGrenade();
    ASSERT_TRUE(grenade);
    for (int i = 0; i < 4 * 50 && grenade && !grenade->exploded(); ++i) {
        blast = grenade->transform().position();
        steps(1);
    }
    EXPECT_LT(flatDistance(blast, npc.transform().position()), 3.0f) << "the arc carried it to the target";
    // A second throw waits out the interval.
    run(bot->grenadeInterval - 2.0);
    EXPECT_EQ(inventory->grenadesThrown(), 1);
}

// A crate that gives way after enough damage: its collider goes, as a broken object's does.
class GivesWay final : public Behaviour, public KitBreakable {
public:
    void kitBreakableHit(float damage) override {
        hitPoints -= damage;
        if (hitPoints <= 0.0f) gameObject().getComponent<BoxCollider>()->setEnabled(false);
    }
    float hitPoints = 60.0f;
};

TEST_F(FpsBotTest, FollowsAMissionsMarksInOrderShootsTheOneToBreakAndLeavesEnemiesOutOfItsWay) {
    // The second place is shown only once the first is reached, as a waypoint trigger shows the next; a
    // guard in sight but beyond its engage range is not in its way and is left alone (hunting, it would go).
    const Handle<KitNpc> guard = &dummy({-30.0f, 0.0f, 30.0f});
    GameObject& first = waypoint({0.0f, 0.0f, 6.0f});
    BotObjective& a = first.addComponent<BotObjective>();
    a.order = 1;
    GameObject& second = waypoint({6.0f, 0.0f, 6.0f});
    BotObjective& b = second.addComponent<BotObjective>();
    b.order = 2;
    second.setActive(false);
    GameObject& crate = box("Crate", {6.0f, 0.75f, 16.0f}, {1.5f, 1.5f, 1.5f});
    crate.addComponent<GivesWay>();
    BotObjective& c = crate.addComponent<BotObjective>();
    c.order = 3;
    c.kind = BotObjectiveKind::Break;
    makeBot({0.0f, 0.0f, -4.0f});
    inventory->weapon(kPistol)->owned = true;

    bool secondBeforeFirst = false;
    for (int i = 0; i < 30 * 50 && !c.done(); ++i) {
        steps(1);
        if (a.done() && !second.activeSelf()) second.setActive(true);
        secondBeforeFirst |= b.done() && !a.done();
        if (!a.done()) {
            EXPECT_NE(bot->target(), &c) << "frame " << i;
        }
    }
    EXPECT_TRUE(a.done() && b.done());
    EXPECT_FALSE(secondBeforeFirst);
    EXPECT_TRUE(c.done()) << "the crate was shot until it gave way";
    EXPECT_GT(inventory->shotsFired(), 0);
    EXPECT_FALSE(down(guard)) << "the guard behind the wall was never its business";
    EXPECT_EQ(BotObjective::current(*world), nullptr);
    EXPECT_EQ(FpsBot::livingTargets(*world).size(), 1u) << "a mark is not an enemy";
}

TEST_F(FpsBotTest, HuntsDownTwoNpcsThatShootBack) {
    box("Cover", {4.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f});
    rebakeNav();
    const Handle<KitNpc> near = &spawnNpc({-4.0f, 0.0f, 12.0f}, 180.0f);
    const Handle<KitNpc> far = &spawnNpc({6.0f, 0.0f, 16.0f}, 90.0f); // looking away, behind the cover
    makeBot({0.0f, 0.0f, -8.0f});
    inventory->weapon(kMp5)->owned = true;
    inventory->weapon(kMp5)->ammo = 150;

    for (int i = 0; i < 60 * 50 && !(down(near) && down(far)); ++i) steps(1);
    EXPECT_TRUE(down(near));
    EXPECT_TRUE(down(far));
    EXPECT_FALSE(me.rig.player->dead());
    EXPECT_LT(me.rig.player->hitPoints, me.rig.player->maximumHitPoints) << "they fought back";
    EXPECT_EQ(bot->target(), nullptr);
    EXPECT_TRUE(FpsBot::livingTargets(*world).empty());
}

} // namespace
} // namespace df::test
