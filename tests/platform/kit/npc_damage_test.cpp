// Damage to kit NPCs through their body parts, and death: once, with the ragdoll posed by bone names and
// falling, or with the NPC's own parts going limp when it has no ragdoll; and the player's hits reported as
// a hit, a kill or a head shot.
#include "npc_scene.h"

#include "platform/kit/kit_hits.h"
#include "platform/kit/kit_player_hits.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace df::test {
namespace {

// Spawns soldiers, hurts them and checks what follows: hit points lost, the single death event,
// the ragdoll or limp body, and the entries in the world's KitPlayerHits. Most tests go through
// shoot, which builds a KitHit at a named part and hands it to routeKitHit; one calls applyDamage
// directly, one fires a real pistol, and the last feeds KitPlayerHits with no NPC at all. Death
// takes effect inside the call that delivers the hit, but an NPC replaced by a ragdoll is
// destroyed only by a later step, so its own members must be read before stepping.
class NpcDamageTest : public NpcScene {
protected:
    // A player-like shot (along +Z unless told) at the named part of the NPC, routed the way weapons route
    // their hits.
    static KitHitTaker shoot(KitNpc& npc, const std::string& part, float damage, float push = 0.0f,
                             glm::vec3 direction = {0, 0, 1}, bool fromPlayer = true, bool explosion = false) {
        Transform* bone = npc.transform().find(pathTo(part));
        EXPECT_NE(bone, nullptr) << part;
        KitHit hit;
        hit.damage = damage;
        hit.point = bone->position();
        hit.direction = direction;
        // Ten metres back along the shot, which holds only for a direction of unit length: a part
        // at z = 0 shot along +Z has its attacker at z = -10.
        hit.attackerPosition = bone->position() - direction * 10.0f;
        hit.fromPlayer = fromPlayer;
        hit.explosion = explosion;
        hit.pushForce = push;
        return routeKitHit(bone->gameObject(), hit, bone->gameObject().getComponent<Rigidbody>());
    }
    static std::string pathTo(const std::string& part) {
        static const std::map<std::string, std::string> paths = {
            {"pelvis", "pelvis"},       {"chest", "pelvis/chest"},           {"head", "pelvis/chest/head"},
            {"thighL", "pelvis/thighL"}, {"forearmR", "pelvis/chest/upperArmR/forearmR"},
        };
        // A short name not in the table makes at() throw, so a new part needs its path added above
        // first.
        return paths.at(part);
    }
};

struct PartCase {
    const char* part;
    // Scales the damage before it is taken off the 100 hit points: a 10 point shot leaves 70
    // through the head and 90 through the others, so the NPC survives each case.
    float multiplier;
};

class NpcBodyPartTest : public NpcDamageTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(NpcBodyPartTest, DamageGoesThroughThePartWithItsMultiplier) {
    KitNpc& npc = spawnNpc({0, 0, 0});
    steps(1);
    EXPECT_EQ(shoot(npc, GetParam().part, 10.0f), KitHitTaker::BodyPart);
    EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f - 10.0f * GetParam().multiplier);
    EXPECT_FALSE(npc.dead());
}

INSTANTIATE_TEST_SUITE_P(Parts, NpcBodyPartTest,
                         ::testing::Values(PartCase{"head", 3.0f}, PartCase{"chest", 1.0f}, PartCase{"thighL", 1.0f},
                                           PartCase{"forearmR", 1.0f}),
                         [](const auto& info) { return std::string(info.param.part); });

TEST_F(NpcDamageTest, APartWithoutItsNpcLosesTheHitWithAWarning) {
    KitNpc& npc = spawnNpc({0, 0, 0});
    steps(1);
    auto* part = npc.transform().find("pelvis/chest")->gameObject().getComponent<NpcBodyPart>();
    // Cuts only the link from the part to its NPC. The part still answers as the taker of the hit,
    // and the NPC stays alive so that its untouched hit points can be read.
    part->npc.reset();
    EXPECT_EQ(shoot(npc, "chest", 10.0f), KitHitTaker::BodyPart);
    EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f);
    EXPECT_TRUE(log::contains("NpcBodyPart on chest has no npc: the hit is lost"));
}

TEST_F(NpcDamageTest, AShotByThePlayerMakesItHuntTheShooter) {
    // The NPC faces +Z and the player stands behind it, so it has no target after 0.3 s; without
    // that, the hit could not be shown to be what gave it one.
    NpcTarget player = target({0, 0, -10});
    KitNpc& npc = spawnNpc({0, 0, 0});
    run(0.3);
    ASSERT_EQ(ai(npc).target(), nullptr);
    KitHit hit;
    hit.damage = 10.0f;
    hit.attacker = &player.rig.object->transform();
    hit.attackerPosition = hit.attacker->position();
    hit.fromPlayer = true;
    // Applied directly because shoot leaves hit.attacker unset, and here the NPC has to get from
    // the attacker's transform to the TargetMarker on the same object.
    npc.applyDamage(hit, nullptr);
    EXPECT_EQ(ai(npc).target(), player.marker);
}

TEST_F(NpcDamageTest, DiesOnceIntoARagdollPosedByBoneNamesThatFalls) {
    // Away from the origin, so that a ragdoll left at the world's origin would fail the position
    // checks below.
    KitNpc& npc = spawnNpc({2, 0, 3});
    NpcAi& mind = ai(npc);
    int deaths = 0;
    npc.onDeath.addListener([&] { ++deaths; });
    steps(2);
    // A pose of its own, so that the ragdoll can only match it by taking it bone by bone: leaning forward.
    npc.transform().find("pelvis/chest")->setLocalEulerAngles({25, 10, 0});
    npc.transform().find("pelvis/chest/upperArmL")->setLocalEulerAngles({-70, 0, 0});
    npc.transform().find("pelvis/thighR")->setLocalEulerAngles({-40, 0, 0});

    // World positions and rotations keyed by object name, copied before the killing shot because
    // the NPC is gone by the time the fall is measured. On a repeated name emplace keeps the first
    // one met.
    std::map<std::string, std::pair<glm::vec3, glm::quat>> pose;
    std::vector<Transform*> stack = {&npc.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        pose.emplace(t->gameObject().name(), std::make_pair(t->position(), t->rotation()));
        for (Transform* child : t->children()) stack.push_back(child);
    }

    // Tells later whether the object still exists; the references npc and mind must not be used
    // once it has been destroyed.
    Handle<GameObject> body(npc.gameObject());
    // The chest has multiplier 1, so 40 hit points remain. The head shot below then deals 20 * 3 =
    // 60 and kills.
    shoot(npc, "chest", 60.0f);
    EXPECT_EQ(deaths, 0);
    // 60 of head damage: the killing shot, from the front, throwing the forward-leaning body back.
    shoot(npc, "head", 20.0f, 40.0f, {0, 0, -1});
    EXPECT_TRUE(npc.dead());
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(npc.enabled());
    EXPECT_EQ(mind.state(), NpcState::Dead);
    // No step has run since the death, so the body can still be hit; neither this shot nor kill()
    // may raise onDeath again.
    shoot(npc, "pelvis", 50.0f);
    npc.kill();
    EXPECT_EQ(deaths, 1) << "dead once";

    GameObject* ragdoll = npc.ragdoll();
    ASSERT_NE(ragdoll, nullptr);
    Handle<GameObject> ragdollHandle(*ragdoll);
    // Counted so that a ragdoll with missing bones, or none, cannot pass by giving the loop
    // nothing to compare.
    int posed = 0;
    for (Rigidbody* bone : ragdoll->getComponentsInChildren<Rigidbody>()) {
        const auto found = pose.find(bone->gameObject().name());
        ASSERT_NE(found, pose.end()) << bone->gameObject().name() << " has a namesake in the NPC";
        // Compared before any step, while physics has not yet moved the ragdoll from the pose it
        // was given.
        EXPECT_LT(glm::distance(bone->transform().position(), found->second.first), 1e-4f) << found->first;
        EXPECT_LT(angle(bone->transform().rotation(), found->second.second), 0.05f) << found->first;
        ++posed;
    }
    EXPECT_EQ(posed, 11) << "every bone";
    const glm::vec3 headAtDeath = pose.at("head").first;

    steps(1);
    EXPECT_FALSE(body) << "the ragdoll takes the NPC's place";
    run(3.0);
    ASSERT_TRUE(ragdollHandle);
    const glm::vec3 head = ragdollHandle->transform().find("pelvis/chest/head")->position();
    EXPECT_LT(head.y, 0.6f) << "the ragdoll falls";
    EXPECT_LT(head.z, headAtDeath.z - 0.2f) << "pushed along the shot";
    EXPECT_EQ(deaths, 1);
    // The ragdoll was still there about 3 s after the death and must be gone by about 10.5 s.
    run(7.5);
    EXPECT_FALSE(ragdollHandle) << "gone after its lifetime";
}

TEST_F(NpcDamageTest, WithoutARagdollItsOwnPartsGoLimp) {
    KitNpc& npc = spawnNpc({0, 0, 0});
    npc.ragdollTemplate = {};
    int deaths = 0;
    npc.onDeath.addListener([&] { ++deaths; });
    steps(2);
    shoot(npc, "chest", 150.0f, 30.0f);
    EXPECT_EQ(deaths, 1);
    // Taken before time runs on, while npc is certain to be valid; the checks below go through the
    // handle.
    Handle<GameObject> body(npc.gameObject());
    run(3.0);
    ASSERT_TRUE(body) << "the body stays";
    for (Rigidbody* part : body->getComponentsInChildren<Rigidbody>()) EXPECT_FALSE(part->isKinematic);
    const glm::vec3 head = body->transform().find("pelvis/chest/head")->position();
    EXPECT_LT(head.y, 0.6f) << "it slumps to the floor";
    // A loose bound around a point 0.8 m above where it stood: it allows for the push and the
    // fall, but not for a head that flies off.
    EXPECT_LT(glm::distance(head, glm::vec3(0, 0.8f, 0)), 2.5f) << "in one piece, near where it stood";
    EXPECT_FALSE(body->getComponent<NavMeshAgent>()->enabled());
}

struct ReportCase {
    const char* what;
    const char* part;
    float damage; // before the part's multiplier (the head's is 3)
    bool fromPlayer, explosion;
    bool reported;
    KitHitOutcome outcome;
};

// Each routed hit on a fresh NPC; a dead one is shot again after.
TEST_F(NpcDamageTest, ThePlayersRoundsAreReportedAsAHitAKillOrAHeadShot) {
    // With 100 hit points, 10 to the head costs 30 and is a plain Hit, while 40 costs 120 and is a
    // HeadShot. The leg case takes exactly 100, so reaching zero counts as a kill. The last two
    // would be lethal but must add no report, and their outcome is never compared.
    const ReportCase cases[] = {
        {"a round in the chest", "chest", 10, true, false, true, KitHitOutcome::Hit},
        {"a round in the head that leaves it standing", "head", 10, true, false, true, KitHitOutcome::Hit},
        {"a killing round in the chest", "chest", 150, true, false, true, KitHitOutcome::Kill},
        {"a killing round in the leg", "thighL", 100, true, false, true, KitHitOutcome::Kill},
        {"a killing round in the head", "head", 40, true, false, true, KitHitOutcome::HeadShot},
        {"another NPC's round", "chest", 150, false, false, false, KitHitOutcome::Hit},
        {"the player's blast", "head", 150, true, true, false, KitHitOutcome::Hit},
    };
    float x = 0.0f;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        KitNpc& npc = spawnNpc({x += 3.0f, 0, 0});
        steps(1);
        const KitPlayerHits& hits = KitPlayerHits::of(*world);
        // All cases share one world and its running total, so each one measures only the
        // difference from here.
        const std::uint64_t before = hits.total();
        shoot(npc, c.part, c.damage, 0.0f, {0, 0, 1}, c.fromPlayer, c.explosion);
        ASSERT_EQ(hits.total() - before, c.reported ? 1u : 0u);
        if (!c.reported) continue;
        const KitPlayerHit& hit = hits.since(before)[0];
        EXPECT_EQ(hit.outcome, c.outcome);
        EXPECT_LT(glm::distance(hit.point, npc.transform().find(pathTo(c.part))->position()), 1e-4f);
        if (!npc.dead()) continue;
        shoot(npc, "chest", 10.0f);
        EXPECT_EQ(hits.total() - before, 1u) << "the dead are no enemies to hit";
    }
}

// The pistol fired at the chest of an NPC straight ahead: a hit where the round struck, then the kill.
TEST_F(NpcDamageTest, ThePlayersPistolReportsWhereItsRoundsStruck) {
    PlayerRig rig = player();
    auto& inventory = rig.weapon->addComponent<WeaponInventory>();
    inventory.buildStandardLoadout();
    steps(1);
    Weapon& pistol = *inventory.weapon(2);
    ASSERT_EQ(pistol.kind, WeaponKind::Pistol);
    pistol.spread = 0.0f;
    pistol.damage = 60.0f; // two rounds to the body
    // Selects the slot only if the pistol is not already in hand, so the result of selecting it
    // again does not matter.
    ASSERT_TRUE(inventory.currentSlot() == 2 || inventory.selectWeapon(2));
    run(inventory.switchTime + 0.05);
    // The chest's middle (1.32 m above the feet) on the line of sight, facing the player.
    KitNpc& npc = spawnNpc({0.0f, kKitEyeHeight - 1.32f, 6.0f}, 180.0f);
    const Handle<KitNpc> alive(npc); // a kill may hand the body to a ragdoll and destroy the NPC
    steps(1);
    const KitPlayerHits& hits = KitPlayerHits::of(*world);
    const std::uint64_t before = hits.total();
    // One press lasting a single step, then a wait just longer than the time between rounds, so
    // that the next call is not held back by the rate of fire.
    const auto fire = [&] {
        rig.input->firePress = true;
        steps(1);
        rig.input->clearPresses();
        run(1.0 / pistol.fireRate + 0.05);
    };
    fire();
    ASSERT_EQ(hits.total() - before, 1u);
    const KitPlayerHit first = hits.since(before)[0];
    EXPECT_EQ(first.outcome, KitHitOutcome::Hit);
    EXPECT_NEAR(first.point.y, kKitEyeHeight, 0.01f) << "on the line of sight";
    EXPECT_GT(first.point.z, 5.4f) << "on the body, in front of its middle";
    EXPECT_LT(first.point.z, 6.0f);
    EXPECT_FLOAT_EQ(npc.hitPoints, 40.0f);
    fire();
    ASSERT_EQ(hits.total() - before, 2u);
    // Skips the first report, leaving the second round's as element 0.
    EXPECT_EQ(hits.since(before + 1)[0].outcome, KitHitOutcome::Kill);
    EXPECT_TRUE(!alive || alive->dead());
    fire();
    EXPECT_EQ(hits.total() - before, 2u) << "the body is no enemy";
}

TEST(KitPlayerHits, KeepsTheLatestForReadersThatFellBehind) {
    World world;
    KitPlayerHits& hits = KitPlayerHits::of(world);
    EXPECT_EQ(&KitPlayerHits::of(world), &hits) << "one per world";
    EXPECT_TRUE(hits.since(0).empty());
    // Six reports more than are kept, each with its index as the point's x, so that the entries
    // that remain can be told apart.
    for (std::size_t i = 0; i < KitPlayerHits::kKept + 6; ++i)
        hits.report({i % 2 ? KitHitOutcome::Kill : KitHitOutcome::Hit, glm::vec3(static_cast<float>(i))});
    EXPECT_EQ(hits.total(), KitPlayerHits::kKept + 6);
    EXPECT_EQ(hits.since(0).size(), KitPlayerHits::kKept) << "the oldest let go";
    // Reports 0 to 5 were dropped, so the oldest one left is number 6, although total() still
    // counts them all.
    EXPECT_EQ(hits.since(0).front().point.x, 6.0f);
    ASSERT_EQ(hits.since(hits.total() - 2).size(), 2u);
    EXPECT_EQ(hits.since(hits.total() - 1)[0].point.x, static_cast<float>(KitPlayerHits::kKept + 5));
    EXPECT_TRUE(hits.since(hits.total()).empty());
    EXPECT_TRUE(hits.since(hits.total() + 5).empty()) << "a count from another world reads as nothing new";
}

} // namespace
} // namespace df::test
