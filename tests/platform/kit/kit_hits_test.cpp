// Where a round lands: enemy soldiers on the hit layer, NPC body parts, breakables and plain surfaces, each
// taking the hit in its own way, fired by the player's real weapons on the real physics.
#include "platform/kit/bullet_mark.h"
#include "platform/kit/object_pool.h"
#include "platform/physics/rigidbody.h"
#include "weapon_scene.h"

namespace df::test {
namespace {

// One round is fired at a target five metres ahead, and a table says which of the components on it
// should receive the hit and whether a bullet mark stays behind. The row's layer and flags build
// the target, its slot picks the weapon, and the remaining fields are the expected counts. Two
// further tests look closer, one calling routeKitHit directly to tell the player's rounds from an
// NPC's, the other reading each field of the hit that a body part is given.
struct RouteCase {
    const char* name;
    int layer;
    bool soldier, part, breakable; // what the target carries
    int slot;
    int soldierHits; // kitSoldierHit calls
    int partHits;
    int breakableHits;
    bool marked; // a bullet mark from the pool was left on it
};

class KitHitRouting : public WeaponScene, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(KitHitRouting, EachKindOfTargetTakesTheRoundItsOwnWay) {
    const RouteCase& c = GetParam();
    GameObject& target = targetAhead("Target", 5.0f);
    target.setLayer(c.layer);
    // A component the row does not ask for stays null, and the expectations below count null as no
    // hits.
    SoldierDummy* soldier = c.soldier ? &target.addComponent<SoldierDummy>() : nullptr;
    BodyPartDummy* part = c.part ? &target.addComponent<BodyPartDummy>() : nullptr;
    BreakableDummy* breakable = c.breakable ? &target.addComponent<BreakableDummy>() : nullptr;
    Weapon& weapon = arm(c.slot);

    press(&FpsInput::firePress);
    // The inventory counts trigger pulls, so a shotgun blast of eight pellets is still one shot.
    ASSERT_EQ(inventory->shotsFired(), 1);
    EXPECT_EQ(soldier ? soldier->hits : 0, c.soldierHits);
    EXPECT_EQ(part ? static_cast<int>(part->hits.size()) : 0, c.partHits);
    ASSERT_EQ(breakable ? static_cast<int>(breakable->hits.size()) : 0, c.breakableHits);
    if (breakable && c.breakableHits > 0) {
        EXPECT_FLOAT_EQ(breakable->hits[0], weapon.damage);
    }

    int marks = 0;
    for (BulletMark* mark : target.getComponentsInChildren<BulletMark>()) {
        ++marks;
        EXPECT_NEAR(mark->transform().position().z, 5.0f, 0.01f) << "on the face the round struck";
        ASSERT_NE(mark->decal(), nullptr);
        EXPECT_TRUE(mark->decal()->activeInHierarchy());
    }
    // The row says only whether there are marks, not how many. The pool's count is then held
    // against those found on the target, so a mark taken from the pool but left elsewhere would
    // show.
    EXPECT_EQ(marks > 0, c.marked);
    if (c.marked) {
        EXPECT_EQ(ObjectPool::find(*world)->takenCount(BulletMark::kPoolName), static_cast<std::size_t>(marks));
    }
}

// The rows together fix the order of precedence. On the hit layer a soldier comes before a body
// part; off that layer the soldier is passed over, so the same pair on layer 0 gives the hit to
// the part. A body part comes before a breakable and needs no special layer. Marks are left on
// breakables and plain surfaces, but not where a soldier or a body part took the round.
INSTANTIATE_TEST_SUITE_P(
    Targets, KitHitRouting,
    ::testing::Values(
        RouteCase{"SoldierOnHitLayerPistol", kNpcBodyPartLayer, true, false, false, kPistol, 1, 0, 0, false},
        RouteCase{"SoldierOnHitLayerSniper", kNpcBodyPartLayer, true, false, false, kSniper, 1, 0, 0, false},
        RouteCase{"SoldierOnHitLayerShotgunEachPellet", kNpcBodyPartLayer, true, false, false, kShotgun, 8, 0, 0,
                  false},
        RouteCase{"SoldierOffHitLayerIsAPlainSurface", 0, true, false, false, kPistol, 0, 0, 0, true},
        RouteCase{"SoldierBeatsBodyPartOnHitLayer", kNpcBodyPartLayer, true, true, false, kAk47, 1, 0, 0, false},
        RouteCase{"BodyPartOffHitLayerTakesIt", 0, true, true, false, kAk47, 0, 1, 0, false},
        RouteCase{"BodyPartBeatsBreakable", kNpcBodyPartLayer, false, true, true, kPistol, 0, 1, 0, false},
        RouteCase{"BreakableTakesTheDamageAndAMark", 0, false, false, true, kM4, 0, 0, 1, true},
        RouteCase{"PlainWallGetsAMark", 0, false, false, false, kPistol, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(WeaponScene, OnlyThePlayersRoundsCostASoldier) {
    GameObject& target = targetAhead("Soldier", 5.0f);
    target.setLayer(kNpcBodyPartLayer);
    auto& soldier = target.addComponent<SoldierDummy>();
    KitHit npcRound;
    npcRound.damage = 10.0f;
    npcRound.fromPlayer = false;
    // The return value tells who stopped the round and the counter tells whether it cost anything,
    // so an NPC's round gives Soldier with a count of 0.
    EXPECT_EQ(routeKitHit(target, npcRound, nullptr), KitHitTaker::Soldier) << "it stops there, unmarked";
    EXPECT_EQ(soldier.hits, 0);
    // The copy differs in fromPlayer alone, so that flag must be what changes the count.
    KitHit playersRound = npcRound;
    playersRound.fromPlayer = true;
    EXPECT_EQ(routeKitHit(target, playersRound, nullptr), KitHitTaker::Soldier);
    EXPECT_EQ(soldier.hits, 1);
}

TEST_F(WeaponScene, ABodyPartGetsTheWholeHitOfTheRound) {
    GameObject& target = targetAhead("Arm", 4.0f);
    target.setLayer(kNpcBodyPartLayer);
    auto& body = target.addComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or by the round's push, so the arm stays at z = 4
    // for the checks on the hit point.
    body.isKinematic = true;
    auto& part = target.addComponent<BodyPartDummy>();
    Weapon& pistol = arm(kPistol);
    pistol.spread = 0.0f;
    // The eye is read before the shot, so nothing that firing does to the camera can slip into the
    // expected position.
    const glm::vec3 eye = rig.camera->transform().position();

    press(&FpsInput::firePress);
    ASSERT_EQ(part.hits.size(), 1u);
    const KitHit& hit = part.hits[0];
    EXPECT_FLOAT_EQ(hit.damage, pistol.damage);
    EXPECT_NEAR(glm::length(hit.direction - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit.attackerPosition - eye), 0.0f, 1e-4f);
    EXPECT_EQ(hit.attacker, &rig.object->transform());
    EXPECT_TRUE(hit.fromPlayer);
    EXPECT_FALSE(hit.explosion);
    EXPECT_NEAR(hit.point.z, 4.0f, 0.01f);
    // The face struck looks back at the shooter, so its normal points along -Z, against the round.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hit.pushForce, pistol.pushForce);
    EXPECT_EQ(part.bodies[0], &body);
}

} // namespace
} // namespace df::test
