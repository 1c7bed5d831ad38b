// The enemy registry: registration at scene start, the tick in registration order, removal by the death
// routine, and the one registry per scene.
#include "enemy_scene.h"

#include <algorithm>

namespace df::test {
namespace {

std::vector<EnemyBehaviourAI*> listed(const EnemyManager& registry) {
    std::vector<EnemyBehaviourAI*> out;
    for (const auto& enemy : registry.enemyList) out.push_back(enemy.get());
    return out;
}

// Drops the height, so patrol offsets are compared on the ground plane alone.
glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

class EnemyManagerTest : public EnemyScene {
protected:
    // A patrolling guard asks for its walk on every tick: clearing the flag shows whether the next frame
    // ticked it.
    std::vector<bool> tickedInNextFrame(const std::vector<SoldierRig>& soldiers) {
        // Works only for guards whose moveFlag is set: a standing guard would leave the flag false
        // even when ticked, and would look like one that was skipped.
        for (const SoldierRig& s : soldiers) s.animator->setBool("IsWalk", false);
        steps(1);
        std::vector<bool> ticked;
        for (const SoldierRig& s : soldiers) ticked.push_back(s.animator->getBool("IsWalk"));
        return ticked;
    }
};

TEST_F(EnemyManagerTest, SoldiersRegisterAtSceneStartInCreationOrder) {
    SoldierRig a = soldier({-5.0f, 0.0f, 0.0f});
    SoldierRig b = soldier({5.0f, 0.0f, 0.0f});
    SoldierRig c = soldier({0.0f, 0.0f, 5.0f});
    EXPECT_TRUE(manager->enemyList.empty()) << "nothing registers before its scene-start step";
    steps(1);
    EXPECT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{a.ai, b.ai, c.ai}));
    steps(10);
    EXPECT_EQ(manager->enemyList.size(), 3u) << "registration happens once";
}

// Two random guards take their first patrol points from the world's generator in the frame they start:
// whichever the registry ticks first gets the first draw. Replaying the same draws with the list reversed
// hands the two offsets over.
TEST_F(EnemyManagerTest, TicksFollowTheListOrder) {
    SoldierRig a = soldier({-5.0f, 0.0f, 0.0f});
    SoldierRig b = soldier({5.0f, 0.0f, 0.0f});
    for (SoldierRig* s : {&a, &b}) s->data().m_GuardType = GuardType::RandomGuard;

    // A copy of the generator's state, not a reference, taken before the frame that draws the
    // patrol points. Putting it back later replays the same numbers.
    const Random draws = world->random();
    // Read before the step, because a patrol point is picked around the soldier's own position.
    // The same draw gives a at x = -5 and b at x = 5 different destinations but equal offsets.
    glm::vec3 startA = a.position(), startB = b.position();
    steps(1);
    ASSERT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{a.ai, b.ai}));
    const glm::vec2 firstOffset = flat(a.ai->myAgentDestination - startA);
    const glm::vec2 secondOffset = flat(b.ai->myAgentDestination - startB);
    // If the two draws nearly matched, swapping them would go unnoticed and the checks at the end
    // would prove nothing.
    ASSERT_GT(glm::length(firstOffset - secondOffset), 0.5f) << "two different draws";

    // Adding appends at the end, so taking a out and putting it back turns a, b into b, a.
    manager->RemoveFromList(a.ai);
    manager->AddInList(a.ai);
    ASSERT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{b.ai, a.ai}));
    // Rewinding the generator is not enough: each guard must also be told to pick again, or it
    // would keep its present patrol point and draw nothing.
    world->random() = draws;
    for (SoldierRig* s : {&a, &b}) s->flags().changeDestination = true;
    // Both guards may have moved since the first pick, so the offsets need fresh starting places.
    startA = a.position();
    startB = b.position();
    steps(1);
    // Now b is ticked first and gets the draw a had before, and a gets b's. The tolerance absorbs
    // rounding from the different starting places.
    EXPECT_NEAR(glm::length(flat(b.ai->myAgentDestination - startB) - firstOffset), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(flat(a.ai->myAgentDestination - startA) - secondOffset), 0.0f, 1e-3f);
}

TEST_F(EnemyManagerTest, ADyingSoldierIsTickedUntilItsDeathRoutineRemovesIt) {
    std::vector<SoldierRig> soldiers;
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        soldiers.push_back(soldier({x, 0.0f, 0.0f}));
        // No patrol points: it keeps its destination, here where it stands.
        soldiers.back().data().m_GuardType = GuardType::FixedPointsGuards;
        soldiers.back().ai->myAgentDestination = {x, 0.0f, 0.0f};
    }
    // A reference into the vector: adding another soldier after this could reallocate it and leave
    // the reference dangling.
    const SoldierRig& dying = soldiers[1];
    steps(2);
    EXPECT_EQ(tickedInNextFrame(soldiers), (std::vector<bool>{true, true, true}));

    // The bool argument selects the overload that kills outright; a float would select damage by
    // that amount.
    dying.ai->ApplyDamage(true);
    run(0.3);
    dying.flags().moveFlag = true; // the death routine cleared it; set again it makes a tick visible
    EXPECT_EQ(tickedInNextFrame(soldiers), (std::vector<bool>{true, true, true}))
        << "listed during the first half second of dying";

    // The earlier 0.3 s and one frame of 0.02 s made 0.32 s, still inside the half second; this
    // brings it to 0.62 s, past the removal.
    run(0.3);
    EXPECT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{soldiers[0].ai, soldiers[2].ai}));
    // Set again so that a false result can only mean the soldier was not ticked, not that it was
    // standing still.
    dying.flags().moveFlag = true;
    EXPECT_EQ(tickedInNextFrame(soldiers), (std::vector<bool>{true, false, true}))
        << "the soldier behind the removed one moved up and is still ticked";

    manager->RemoveFromList(dying.ai);
    EXPECT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{soldiers[0].ai, soldiers[2].ai}))
        << "removing an enemy that is not listed changes nothing";
}

TEST_F(EnemyManagerTest, RemovalTakesOnlyTheFirstOccurrence) {
    SoldierRig a = soldier({-5.0f, 0.0f, 0.0f});
    SoldierRig b = soldier({5.0f, 0.0f, 0.0f});
    steps(1);
    manager->AddInList(a.ai); // no duplicate test
    ASSERT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{a.ai, b.ai, a.ai}));
    // From a, b, a this must leave b, a. Removing the last match would leave a, b, and removing
    // every match only b.
    manager->RemoveFromList(a.ai);
    EXPECT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{b.ai, a.ai}));
}

TEST_F(EnemyManagerTest, ASecondRegistryRemovesItselfAndSoldiersReachTheFirst) {
    EnemyManager& second = world->createObject("SecondRegistry").addComponent<EnemyManager>();
    // A handle turns false once its component is destroyed, where the plain reference would
    // dangle.
    const Handle<EnemyManager> secondHandle(second);
    SoldierRig s = soldier({0.0f, 0.0f, 5.0f});
    steps(1);
    EXPECT_FALSE(secondHandle) << "the second registry is gone at the end of its first frame";
    EXPECT_NE(world->find("SecondRegistry"), nullptr) << "only the component goes, not its object";
    EXPECT_EQ(EnemyManager::Instance(*world), manager);
    EXPECT_EQ(listed(*manager), (std::vector<EnemyBehaviourAI*>{s.ai}));
}

TEST_F(EnemyManagerTest, InstanceIsFoundLazilyAndIsEmptyWithoutARegistry) {
    EnemyManager::instance.reset();
    EXPECT_EQ(EnemyManager::Instance(*world), manager) << "searched for when the static is empty";
    EXPECT_EQ(EnemyManager::instance.get(), manager) << "and remembered";

    // Destruction takes effect at the end of a frame, hence the step before the registry is asked
    // for again.
    world->destroy(manager->gameObject());
    steps(1);
    EXPECT_EQ(EnemyManager::Instance(*world), nullptr);
    SoldierRig s = soldier({0.0f, 0.0f, 5.0f});
    s.data().m_GuardType = GuardType::RandomGuard;
    steps(3);
    EXPECT_FALSE(s.animator->getBool("IsWalk")) << "an unregistered guard is never ticked, so never patrols";
    // The destination still has its initial value. The soldier stands at z = 5, so even a pick
    // that fell back to its own place would show here.
    EXPECT_EQ(s.ai->myAgentDestination, glm::vec3(0.0f));
}

TEST_F(EnemyManagerTest, AReloadedSceneGetsAFreshEmptyRegistry) {
    std::vector<EnemyBehaviourAI*> built;
    // The builder runs on each load and appends its soldier, so built[0] belongs to the first load
    // and built[1] to the second.
    world->registerScene("Mission", [&](World& w) {
        w.createObject("EnemyManager").addComponent<EnemyManager>();
        built.push_back(soldier({0.0f, 0.0f, 5.0f}).ai);
    });
    ASSERT_TRUE(world->loadSceneNow("Mission"));
    steps(1);
    EnemyManager* first = EnemyManager::Instance(*world);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(listed(*first), (std::vector<EnemyBehaviourAI*>{built[0]}));
    // A handle rather than an address, since the next registry could be allocated where this one
    // was.
    const Handle<EnemyManager> firstHandle(first);

    ASSERT_TRUE(world->loadSceneNow("Mission"));
    EXPECT_FALSE(firstHandle);
    EnemyManager* second = EnemyManager::Instance(*world);
    ASSERT_NE(second, nullptr);
    // Checked before any step: the new soldier has not registered yet, so an entry here could only
    // be a leftover.
    EXPECT_TRUE(second->enemyList.empty()) << "nothing of the previous scene is carried over";
    steps(1);
    EXPECT_EQ(listed(*second), (std::vector<EnemyBehaviourAI*>{built[1]}));
}

} // namespace
} // namespace df::test
