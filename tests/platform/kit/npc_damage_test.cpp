// Damage to kit NPCs through their body parts, and death: once, with the ragdoll posed by bone names and
// falling, or with the NPC's own parts going limp when it has no ragdoll.
#include "npc_scene.h"

#include "platform/kit/kit_hits.h"
#include "platform/kit/npc_body_part.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace df::test {
namespace {

class NpcDamageTest : public NpcScene {
protected:
    // A player-like shot (along +Z unless told) at the named part of the NPC, routed the way weapons route
    // their hits.
    static KitHitTaker shoot(KitNpc& npc, const std::string& part, float damage, float push = 0.0f,
                             glm::vec3 direction = {0, 0, 1}) {
        Transform* bone = npc.transform().find(pathTo(part));
        EXPECT_NE(bone, nullptr) << part;
        KitHit hit;
        hit.damage = damage;
        hit.point = bone->position();
        hit.direction = direction;
        hit.attackerPosition = bone->position() - direction * 10.0f;
        hit.fromPlayer = true;
        hit.pushForce = push;
        return routeKitHit(bone->gameObject(), hit, bone->gameObject().getComponent<Rigidbody>());
    }
    static std::string pathTo(const std::string& part) {
        static const std::map<std::string, std::string> paths = {
            {"pelvis", "pelvis"},       {"chest", "pelvis/chest"},           {"head", "pelvis/chest/head"},
            {"thighL", "pelvis/thighL"}, {"forearmR", "pelvis/chest/upperArmR/forearmR"},
        };
        return paths.at(part);
    }
};

struct PartCase {
    const char* part;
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
    part->npc.reset();
    EXPECT_EQ(shoot(npc, "chest", 10.0f), KitHitTaker::BodyPart);
    EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f);
    EXPECT_TRUE(log::contains("NpcBodyPart on chest has no npc: the hit is lost"));
}

TEST_F(NpcDamageTest, AShotByThePlayerMakesItHuntTheShooter) {
    NpcTarget player = target({0, 0, -10});
    KitNpc& npc = spawnNpc({0, 0, 0});
    run(0.3);
    ASSERT_EQ(ai(npc).target(), nullptr);
    KitHit hit;
    hit.damage = 10.0f;
    hit.attacker = &player.rig.object->transform();
    hit.attackerPosition = hit.attacker->position();
    hit.fromPlayer = true;
    npc.applyDamage(hit, nullptr);
    EXPECT_EQ(ai(npc).target(), player.marker);
}

TEST_F(NpcDamageTest, DiesOnceIntoARagdollPosedByBoneNamesThatFalls) {
    KitNpc& npc = spawnNpc({2, 0, 3});
    NpcAi& mind = ai(npc);
    int deaths = 0;
    npc.onDeath.addListener([&] { ++deaths; });
    steps(2);
    // A pose of its own, so that the ragdoll can only match it by taking it bone by bone: leaning forward.
    npc.transform().find("pelvis/chest")->setLocalEulerAngles({25, 10, 0});
    npc.transform().find("pelvis/chest/upperArmL")->setLocalEulerAngles({-70, 0, 0});
    npc.transform().find("pelvis/thighR")->setLocalEulerAngles({-40, 0, 0});

    std::map<std::string, std::pair<glm::vec3, glm::quat>> pose;
    std::vector<Transform*> stack = {&npc.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        pose.emplace(t->gameObject().name(), std::make_pair(t->position(), t->rotation()));
        for (Transform* child : t->children()) stack.push_back(child);
    }

    Handle<GameObject> body(npc.gameObject());
    shoot(npc, "chest", 60.0f);
    EXPECT_EQ(deaths, 0);
    // 60 of head damage: the killing shot, from the front, throwing the forward-leaning body back.
    shoot(npc, "head", 20.0f, 40.0f, {0, 0, -1});
    EXPECT_TRUE(npc.dead());
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(npc.enabled());
    EXPECT_EQ(mind.state(), NpcState::Dead);
    shoot(npc, "pelvis", 50.0f);
    npc.kill();
    EXPECT_EQ(deaths, 1) << "dead once";

    GameObject* ragdoll = npc.ragdoll();
    ASSERT_NE(ragdoll, nullptr);
    Handle<GameObject> ragdollHandle(*ragdoll);
    int posed = 0;
    for (Rigidbody* bone : ragdoll->getComponentsInChildren<Rigidbody>()) {
        const auto found = pose.find(bone->gameObject().name());
        ASSERT_NE(found, pose.end()) << bone->gameObject().name() << " has a namesake in the NPC";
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
    Handle<GameObject> body(npc.gameObject());
    run(3.0);
    ASSERT_TRUE(body) << "the body stays";
    for (Rigidbody* part : body->getComponentsInChildren<Rigidbody>()) EXPECT_FALSE(part->isKinematic);
    const glm::vec3 head = body->transform().find("pelvis/chest/head")->position();
    EXPECT_LT(head.y, 0.6f) << "it slumps to the floor";
    EXPECT_LT(glm::distance(head, glm::vec3(0, 0.8f, 0)), 2.5f) << "in one piece, near where it stood";
    EXPECT_FALSE(body->getComponent<NavMeshAgent>()->enabled());
}

} // namespace
} // namespace df::test
