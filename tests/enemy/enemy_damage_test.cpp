// A soldier's hits and death: the fixed cost of a weapon hit routed by the kit, the hit reaction that halts a
// moving soldier, the level's damage operations, the death animation, and the ragdoll posed by names.
#include "enemy_scene.h"

#include "platform/kit/kit_hits.h"

#include <map>

namespace df::test {
namespace {

class EnemyDamageTest : public EnemyScene {
protected:
    // A player's weapon hit as the kit makes it: a ray from `from` towards `at`, and the kit's routing of
    // whatever it struck. Returns what took the hit.
    KitHitTaker shoot(const glm::vec3& from, const glm::vec3& at, float weaponDamage = 50.0f) {
        const glm::vec3 direction = glm::normalize(at - from);
        const auto hit = PhysicsWorld::of(*world).raycast(from, direction, 100.0f);
        if (!hit) return KitHitTaker::None;
        KitHit kitHit{.damage = weaponDamage, .point = hit->point, .normal = hit->normal, .direction = direction,
                      .attackerPosition = from, .fromPlayer = true};
        return routeKitHit(hit->collider->gameObject(), kitHit, hit->rigidbody);
    }
    static bool listedIn(const EnemyManager& registry, const EnemyBehaviourAI* enemy) {
        for (const auto& e : registry.enemyList)
            if (e.get() == enemy) return true;
        return false;
    }
    static bool playing(const SoldierRig& s, const std::string& clip) {
        return s.audio->isPlaying() && s.audio->clip() && s.audio->clip()->name() == clip;
    }
};

// Every weapon hit on a soldier's layer-13 collider costs 5, whatever the weapon's damage; the hit that
// brings health to 0 or below kills, once.
struct HitsCase {
    const char* name;
    float health;
    int hitsToDie;
};

class HitsToDieTest : public EnemyDamageTest, public ::testing::WithParamInterface<HitsCase> {};

TEST_P(HitsToDieTest, DiesOnTheHitThatTakesHealthToZero) {
    const HitsCase& c = GetParam();
    SoldierRig s = soldier({0.0f, 0.0f, 0.0f});
    s.data().Health = c.health;
    int deaths = 0;
    s.ai->onDie.addListener([&deaths] { ++deaths; });
    steps(1);
    const glm::vec3 eye{0.0f, 1.2f, -6.0f}, chest{0.0f, 1.2f, 0.0f};
    for (int hit = 1; hit < c.hitsToDie; ++hit) {
        ASSERT_EQ(shoot(eye, chest), KitHitTaker::Soldier) << "hit " << hit;
        steps(1);
    }
    EXPECT_FLOAT_EQ(s.data().Health, c.health - 5.0f * static_cast<float>(c.hitsToDie - 1));
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(s.ai->botTargetAlive());

    ASSERT_EQ(shoot(eye, chest), KitHitTaker::Soldier);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(s.ai->isStopAttack);
    EXPECT_FALSE(s.ai->botTargetAlive());
    steps(1);
    EXPECT_NE(shoot(eye, chest), KitHitTaker::Soldier) << "a dead soldier's colliders are off";
    EXPECT_EQ(deaths, 1);
}

INSTANTIATE_TEST_SUITE_P(EnemyDamage, HitsToDieTest,
                         ::testing::Values(HitsCase{"Health100", 100.0f, 20}, HitsCase{"Health12", 12.0f, 3},
                                           HitsCase{"ExactlyToZero", 5.0f, 1}, HitsCase{"JustAbove", 5.01f, 2}),
                         [](const ::testing::TestParamInfo<HitsCase>& info) { return std::string(info.param.name); });

// A hit halts a moving soldier for half a second, then it runs on with the run its health calls for; a
// standing soldier only shows the reaction.
TEST_F(EnemyDamageTest, AHitHaltsAMovingSoldierForHalfASecond) {
    player({0.0f, 0.0f, 25.0f});
    SoldierRig runner = soldier({-3.0f, 0.0f, -25.0f});
    runner.data().m_GuardType = GuardType::RandomGuard;
    runner.data().m_HuntPlayer = HuntPlayer::OnAwake;
    runner.data().Health = 55.0f;
    runner.values().shotRange = 10.0f;
    SoldierRig stander = soldier({3.0f, 0.0f, -25.0f}); // a standing guard, 50 from the player: unseen
    stander.values().shotRange = 10.0f;
    run(1.0);
    ASSERT_GT(glm::length(runner.agent->velocity()), 1.0f);
    ASSERT_EQ(runner.animator->getFloat("RunType"), 0.0f);

    for (const SoldierRig* s : {&runner, &stander}) s->ai->kitSoldierHit();
    EXPECT_FLOAT_EQ(runner.data().Health, 50.0f);
    for (const SoldierRig* s : {&runner, &stander}) {
        EXPECT_EQ(trueStateFlags(*s->animator), std::vector<std::string>{"IsHited"});
        EXPECT_EQ(s->animator->getFloat("HitType"), 0.0f);
        EXPECT_TRUE(playing(*s, "hit"));
    }
    EXPECT_TRUE(runner.agent->isStopped());
    steps(2);
    const glm::vec3 halted = runner.position();
    run(0.4); // 0.44 s after the hit
    EXPECT_TRUE(runner.agent->isStopped());
    EXPECT_LT(glm::distance(runner.position(), halted), 0.01f);

    run(0.1);
    EXPECT_FALSE(runner.agent->isStopped()) << "resumed after 0.5 s";
    EXPECT_EQ(trueStateFlags(*runner.animator), std::vector<std::string>{"IsRun"});
    EXPECT_EQ(runner.animator->getFloat("RunType"), 1.0f) << "50 health: the injured run";
    EXPECT_EQ(runner.agent->speed, kSoldierInjuredSpeed);
    run(0.5);
    EXPECT_GT(glm::distance(runner.position(), halted), 0.5f);

    EXPECT_TRUE(stander.agent->isStopped()) << "a standing soldier is not set going by a hit";
    EXPECT_EQ(trueStateFlags(*stander.animator), std::vector<std::string>{"IsHited"});
}

// The operations that level events may bind: damage by an amount, the hit reaction, and the overload that
// kills whatever its argument.
TEST_F(EnemyDamageTest, LevelEventsDamageReactAndKill) {
    SoldierRig s = soldier({0.0f, 0.0f, 0.0f});
    int deaths = 0;
    s.ai->onDie.addListener([&deaths] { ++deaths; });
    steps(1);
    const TypeInfo& type = *EnemyBehaviourAI::staticTypeInfo();

    type.operation("ApplyDamage")->invoke(*s.ai, Argument(30.0f));
    EXPECT_FLOAT_EQ(s.data().Health, 70.0f);
    s.animator->setBool("IsHited", false);
    type.operation("HittedAction")->invoke(*s.ai);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsHited"});
    EXPECT_FLOAT_EQ(s.data().Health, 70.0f);
    EXPECT_EQ(deaths, 0);

    type.operation("ApplyDamageHeadShoot")->invoke(*s.ai, Argument(false));
    EXPECT_EQ(s.data().Health, 0.0f);
    EXPECT_EQ(deaths, 1);
}

// Without a ragdoll the soldier dies in place: colliders off at once, still ticked for 0.5 s, then out of the
// registry with its death sound and the death animation, the body left in the scene.
TEST_F(EnemyDamageTest, DeathAnimationLeavesAnInertBody) {
    SoldierRig s = soldier({0.0f, 0.0f, 0.0f});
    SoldierRig other = soldier({6.0f, 0.0f, 0.0f});
    steps(1);
    const glm::vec3 chest = s.object->transform().find("Hips/Spine/Chest")->position();
    EXPECT_EQ(s.ai->botAimPoint(), chest) << "the scripted player aims at the chest";

    s.ai->ApplyDamage(100.0f);
    EXPECT_FALSE(s.body->enabled());
    EXPECT_FALSE(s.flags().moveFlag);
    run(0.46);
    EXPECT_TRUE(listedIn(*manager, s.ai)) << "still ticked while dying";
    run(0.06);
    EXPECT_FALSE(listedIn(*manager, s.ai));
    EXPECT_TRUE(listedIn(*manager, other.ai));
    EXPECT_TRUE(playing(s, "enemy_death"));
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsHited"});
    EXPECT_EQ(s.animator->getFloat("HitType"), 1.0f);
    run(1.0);
    EXPECT_EQ(s.animator->currentStateName(), "Death");
    EXPECT_EQ(world->find("Soldier"), s.object) << "the body stays";
}

// With a ragdoll, the ragdoll takes the soldier's pose part by part: each of its transforms copies the world
// pose of the first namesake in the soldier's tree, one without a namesake keeps its own. The soldier goes
// at once, the ragdoll 10 s later.
TEST_F(EnemyDamageTest, RagdollTakesThePoseByNamesAndGoesAfterTenSeconds) {
    writeTemplate("EnemyRagdoll", R"({ "root": { "name": "EnemyRagdoll", "children": [
        { "name": "Hips", "children": [ { "name": "Chest", "children": [ { "name": "Head" } ] } ] },
        { "name": "LeftHand" },
        { "name": "Extra", "position": [5, 5, 5], "rotation": [0, 30, 0] }
    ] } })");
    SoldierRig s = soldier({3.0f, 0.0f, 4.0f}, 90.0f);
    s.data().m_Booleans.isRagdol = true;
    s.data().ragdol = TemplateRef{"EnemyRagdoll"};
    // A second "Head", later in the soldier's tree than the bone: the bone is the namesake.
    GameObject& decoy = world->createObject("Head", s.gun);
    decoy.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
    const Handle<GameObject> soldierObject(*s.object);
    steps(5);

    s.ai->ApplyDamage(true);
    std::map<std::string, std::pair<glm::vec3, glm::quat>> poses;
    GameObject* ragdoll = nullptr;
    for (int frame = 0; frame < 100 && !ragdoll; ++frame) {
        for (const char* name : {"Hips", "Chest", "Head", "LeftHand"}) {
            const Transform* bone = s.animator->boneTransform(*boneFromName(name));
            poses[name] = {bone->position(), bone->rotation()};
        }
        steps(1);
        ragdoll = world->find("EnemyRagdoll");
    }
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_FALSE(soldierObject) << "the soldier is destroyed at the end of the frame the ragdoll appears in";

    for (const auto& [name, pose] : poses) {
        SCOPED_TRACE(name);
        const Transform* part = name == "Hips"   ? ragdoll->transform().find("Hips")
                                : name == "Chest" ? ragdoll->transform().find("Hips/Chest")
                                : name == "Head"  ? ragdoll->transform().find("Hips/Chest/Head")
                                                  : ragdoll->transform().find("LeftHand");
        ASSERT_NE(part, nullptr);
        EXPECT_LT(glm::distance(part->position(), pose.first), 1e-4f);
        EXPECT_LT(angle(part->rotation(), pose.second), 0.01f);
    }
    const Transform* extra = ragdoll->transform().find("Extra");
    EXPECT_LT(glm::distance(extra->position(), glm::vec3(5.0f, 5.0f, 5.0f)), 1e-4f);
    EXPECT_LT(angle(extra->rotation(), fromEuler({0.0f, 30.0f, 0.0f})), 0.01f);
    EXPECT_LT(glm::distance(ragdoll->transform().position(), glm::vec3(0.0f)), 1e-4f)
        << "no namesake for the root: it stays where the template puts it";

    const Handle<GameObject> ragdollHandle(*ragdoll);
    run(9.9);
    EXPECT_TRUE(ragdollHandle);
    run(0.2);
    EXPECT_FALSE(ragdollHandle) << "gone 10 s after it was made";
}

} // namespace
} // namespace df::test
