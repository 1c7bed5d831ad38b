// The soldier's behaviour core on the real navigation mesh: scene start, the three ranges, the hunt to a
// fixed point and the new hunt after an escape, patrols, the run speeds, the animator's state flags and the
// hunt that waits for any enemy's first shot, across missions too.
#include "enemy_scene.h"

#include <set>

namespace df::test {
namespace {

using EnemyBehaviourTest = EnemyScene;

float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

TEST_F(EnemyBehaviourTest, SceneStartSetsUpGuardsAndPatrols) {
    std::vector<SoldierRig> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(soldier({-14.0f + 4.0f * static_cast<float>(i), 0.0f, -10.0f}));
    SoldierRig patrol = soldier({0.0f, 0.0f, 10.0f});
    patrol.data().m_GuardType = GuardType::RandomGuard;
    patrol.gun->transform().setLocalRotation(fromEuler({0.0f, 15.0f, 0.0f}));
    steps(1);

    std::set<float> variants;
    for (const SoldierRig& s : idle) {
        EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsIdel"});
        variants.insert(s.animator->getFloat("IdelType"));
        EXPECT_FALSE(s.flags().moveFlag);
        EXPECT_TRUE(s.ai->isStopAttack);
    }
    EXPECT_EQ(variants, (std::set<float>{0.0f, 1.0f})) << "both idle variants, drawn per soldier";

    EXPECT_TRUE(patrol.flags().moveFlag);
    EXPECT_FALSE(patrol.flags().changeDestination) << "the first tick picked a patrol point";
    EXPECT_EQ(trueStateFlags(*patrol.animator), std::vector<std::string>{"IsWalk"});
    EXPECT_EQ(patrol.agent->speed, kSoldierWalkSpeed);
    EXPECT_EQ(patrol.ai->tempgunposition, kSoldierGunLocal);
    EXPECT_LT(angle(patrol.ai->tempgunRotation, fromEuler({0.0f, 15.0f, 0.0f})), 0.01f);
}

// A soldier as level content writes it: the enumerations by their names, the records by their fields, its
// parts by reference; a misspelt name or a value of the wrong kind refuses the file, naming where.
TEST_F(EnemyBehaviourTest, SoldierTemplatesReadTheRecordsAndRefuseBadValues) {
    auto soldierJson = [](const std::string& data) {
        return R"({ "root": { "@id": "soldier", "name": "FileSoldier", "components": [
            { "type": "AudioSource" },
            { "type": "EnemyBehaviourAI", "m_Data": )" + data + R"( }
        ], "children": [ { "@id": "gun", "name": "Gun", "children": [ { "@id": "muzzle", "name": "Muzzle" } ] } ] } })";
    };
    writeTemplate("FileSoldier", soldierJson(R"({
        "m_GuardType": "FixedPointsGuards", "m_HuntPlayer": "OnFirstFire", "m_AttackType": "AttackFromDifferentPlaces",
        "m_Booleans": { "isHideable": true, "isRagdol": true },
        "m_SetValues": { "shotRange": 40, "HideLayer": 512, "GernadeThrowChance": 5 },
        "m_MyAudio": { "myAudioSource": "@soldier:AudioSource", "ShootSound": "shot_rifle" },
        "Health": 80, "Gun": "@gun", "shotPos": "@muzzle" })"));
    const auto prefab = library->prefab("FileSoldier");
    ASSERT_TRUE(prefab.ok()) << (prefab.errors().empty() ? "" : prefab.errors()[0].message());
    GameObject& o = library->instantiate(*world, **prefab);
    const EnemyData& d = o.getComponent<EnemyBehaviourAI>()->m_Data;
    EXPECT_EQ(d.m_GuardType, GuardType::FixedPointsGuards);
    EXPECT_EQ(d.m_HuntPlayer, HuntPlayer::OnFirstFire);
    EXPECT_EQ(d.m_AttackType, AttackType::AttackFromDifferentPlaces);
    EXPECT_TRUE(d.m_Booleans.isHideable && d.m_Booleans.isRagdol && !d.m_Booleans.isUseGernede);
    EXPECT_EQ(d.m_SetValues.shotRange, 40.0f);
    EXPECT_EQ(d.m_SetValues.HideLayer, 512);
    EXPECT_EQ(d.m_SetValues.GernadeThrowChance, 5);
    EXPECT_EQ(d.m_SetValues.shotDelay, 0.5f) << "values the file leaves out keep their defaults";
    EXPECT_EQ(d.m_SetValues.GernadeRange, 50.0f);
    EXPECT_EQ(d.m_MyAudio.myAudioSource.get(), o.getComponent<AudioSource>());
    EXPECT_EQ(d.m_MyAudio.ShootSound, "shot_rifle");
    EXPECT_EQ(d.Health, 80.0f);
    EXPECT_EQ(d.Gun.get(), &o.transform().child(0).gameObject());
    EXPECT_EQ(d.shotPos.get(), &o.transform().child(0).child(0).gameObject());

    struct Case {
        const char* data;
        const char* error;
    };
    const Case cases[] = {
        {R"({ "m_GuardType": "Idle" })", "/root/components/1/m_Data/m_GuardType"},
        {R"({ "m_Booleans": { "isHidable": true } })", "/root/components/1/m_Data/m_Booleans/isHidable"},
        {R"({ "m_SetValues": { "shotRange": "far" } })", "/root/components/1/m_Data/m_SetValues/shotRange"},
        {R"({ "m_MyAudio": { "HitSound": "no_such_clip" } })", "/root/components/1/m_Data/m_MyAudio/HitSound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        writeTemplate("BrokenSoldier", soldierJson(c.data));
        const auto broken = library->prefab("BrokenSoldier");
        ASSERT_FALSE(broken.ok());
        ASSERT_EQ(broken.errors().size(), 1u);
        EXPECT_EQ(broken.errors()[0].location, c.error) << broken.errors()[0].message();
        EXPECT_NE(broken.errors()[0].file.find("BrokenSoldier.json"), std::string::npos);
    }
}

// With the default firing range of 100: noticed at 120, fire opened at 100, kept up to 110. The target is a
// marker at the soldier's own height, so that the distance is exactly the one in the case.
struct RangeCase {
    const char* name;
    float openedFireAt; // 0: the case starts from a guard that has not seen the player
    float distance;
    float boundary; // the range the distance is at or just beyond
    bool noticed;
    bool shooting;
};

class RangeTest : public EnemyScene, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, NoticeFireAndEscape) {
    const RangeCase& c = GetParam();
    GameObject& target = world->createObject("Target");
    target.transform().setPosition({300.0f, 0.0f, 0.0f});
    SoldierRig s = soldier({-20.0f, 0.0f, 0.0f});
    s.ai->m_Target = target;
    auto placeTarget = [&](float distance) {
        const glm::vec3 at = s.position() + glm::vec3(distance, 0.0f, 0.0f);
        target.transform().setPosition(at);
        return EnemyBehaviourAI::GetDistance(s.position(), at);
    };
    steps(1); // scene start: a standing guard
    ASSERT_FALSE(s.flags().startChase);

    if (c.openedFireAt > 0.0f) {
        placeTarget(c.openedFireAt);
        steps(1);
        ASSERT_TRUE(s.flags().isStartShooting);
    }
    const float dis = placeTarget(c.distance);
    if (c.distance == c.boundary) {
        ASSERT_LE(dis, c.boundary);
    } else {
        ASSERT_GT(dis, c.boundary);
    }
    steps(1);
    EXPECT_EQ(s.flags().startChase, c.noticed);
    EXPECT_EQ(s.flags().isStartShooting, c.shooting);
    if (c.shooting) {
        EXPECT_FALSE(s.flags().moveFlag) << "a shooting soldier stands";
        EXPECT_FALSE(s.ai->isStopAttack);
    } else if (c.noticed) {
        EXPECT_TRUE(s.flags().moveFlag) << "alerted, or escaped: the next tick sets up a hunt";
    }
    if (c.openedFireAt > 0.0f && !c.shooting) {
        EXPECT_TRUE(s.ai->isStopAttack);
        EXPECT_FALSE(s.flags().IsHuntPlayerStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EnemyBehaviour, RangeTest,
    ::testing::Values(RangeCase{"NoticedAt120", 0.0f, 120.0f, 120.0f, true, false},
                      RangeCase{"UnseenAt120_01", 0.0f, 120.01f, 120.0f, false, false},
                      RangeCase{"FiresAt100", 0.0f, 100.0f, 100.0f, true, true},
                      RangeCase{"HoldsFireAt100_01", 0.0f, 100.01f, 100.0f, true, false},
                      RangeCase{"KeepsFiringAt110", 100.0f, 110.0f, 110.0f, true, true},
                      RangeCase{"StopsFiringAt110_01", 100.0f, 110.01f, 110.0f, true, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// The hunt runs to where the player stood when it was set up, stops where fire opens (at the firing range,
// short of that point), and after the player escapes beyond the range + 10 a new hunt heads for the player's
// new place.
TEST_F(EnemyBehaviourTest, HuntRunsToAFixedPointStopsToFireAndHuntsAgainAfterAnEscape) {
    PlayerRig& p = player({20.0f, 0.0f, 0.0f});
    SoldierRig s = soldier({-25.0f, 0.0f, 0.0f}, 90.0f);
    s.data().m_GuardType = GuardType::RandomGuard;
    s.data().m_HuntPlayer = HuntPlayer::OnAwake;
    s.values().shotRange = 15.0f;
    steps(1);
    ASSERT_TRUE(s.flags().IsHuntPlayerStart);
    const glm::vec3 huntPoint = s.ai->myAgentDestination;
    EXPECT_LT(glm::distance(huntPoint, p.object->transform().position()), 0.05f);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsRun"});

    placePlayer({20.0f, 0.0f, 4.0f}); // the player steps aside; the hunt does not follow
    for (int frame = 0; frame < 1000 && !s.flags().isStartShooting; ++frame) {
        steps(1);
        ASSERT_EQ(s.ai->myAgentDestination, huntPoint);
    }
    ASSERT_TRUE(s.flags().isStartShooting);
    const float dis = glm::distance(s.position(), p.object->transform().position());
    EXPECT_LE(dis, 15.0f);
    EXPECT_GT(dis, 14.0f) << "fire opens as the player comes into range";
    EXPECT_GT(flatDistance(s.position(), huntPoint), 10.0f) << "short of the hunt's point";
    const glm::vec3 firingPlace = s.position();
    run(1.0);
    EXPECT_TRUE(s.agent->isStopped());
    EXPECT_LT(glm::distance(s.position(), firingPlace), 0.05f) << "it fires from where it stopped";

    const glm::vec3 escape{s.position().x, 0.0f, s.position().z + 26.0f};
    placePlayer(escape);
    steps(1);
    EXPECT_FALSE(s.flags().isStartShooting);
    EXPECT_TRUE(s.ai->isStopAttack);
    steps(1);
    EXPECT_TRUE(s.flags().IsHuntPlayerStart) << "startChase is still set: a new hunt";
    EXPECT_LT(glm::distance(s.ai->myAgentDestination, p.object->transform().position()), 0.05f);
    EXPECT_FALSE(s.agent->isStopped());
    run(1.0);
    EXPECT_GT(glm::distance(s.position(), firingPlace), 2.0f) << "running again";
}

TEST_F(EnemyBehaviourTest, FixedPointGuardWithOnePointWalksThereAndStays) {
    GameObject& points = world->createObject("PatrolPoints");
    GameObject& only = world->createObject("Point", &points);
    only.transform().setPosition({8.0f, 0.0f, 3.0f});
    SoldierRig s = soldier({-6.0f, 0.0f, -2.0f});
    s.data().m_GuardType = GuardType::FixedPointsGuards;
    s.data().NavMeshPositionsObject = points;
    s.values().walkSpeed = 3.0f;

    for (int frame = 0; frame < 500; ++frame) {
        steps(1);
        ASSERT_EQ(s.ai->myAgentDestination, only.transform().position()) << "frame " << frame;
    }
    EXPECT_LT(flatDistance(s.position(), only.transform().position()), 2.0f);
    EXPECT_TRUE(s.flags().IsReachedToLocation && s.flags().changeDestination)
        << "arrived, and picking again (the same point) on every tick";
    const glm::vec3 there = s.position();
    run(2.0);
    EXPECT_LT(flatDistance(s.position(), there), 0.5f);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsWalk"});
}

// A random point is sampled on the mesh within 20 of a point within 20 of the origin; with no mesh in reach
// the soldier gets its own position, so a patrol there counts as arrived in the tick that picked it.
TEST_F(EnemyBehaviourTest, RandomPatrolPointsLieOnTheMeshOrAreTheSoldiersOwnPlace) {
    SoldierRig onFloor = soldier({0.0f, 0.0f, 0.0f});
    SoldierRig offMesh = soldier({150.0f, 0.0f, 150.0f});
    offMesh.data().m_GuardType = GuardType::RandomGuard;
    steps(1);

    for (int i = 0; i < 50; ++i) {
        const glm::vec3 p = onFloor.ai->RandomNavSphere({5.0f, 0.0f, 5.0f}, 20.0f, kAllAreas);
        EXPECT_LE(flatDistance(p, {5.0f, 0.0f, 5.0f}), 20.0f + 1e-3f);
        EXPECT_TRUE(NavSystem::of(*world).mesh().samplePosition(p, 0.1f).hit) << "on the mesh";
    }
    EXPECT_EQ(onFloor.ai->RandomNavSphere({150.0f, 0.0f, 150.0f}, 20.0f, kAllAreas), onFloor.position());

    EXPECT_EQ(offMesh.ai->myAgentDestination, offMesh.position());
    EXPECT_TRUE(offMesh.flags().IsReachedToLocation) << "arrived in the same tick";
    EXPECT_TRUE(offMesh.flags().changeDestination) << "and picks again on the next";
}

// Health 50 or less hunts at the injured run, more at the full run; a guard walks. The agent then moves at
// that speed over the mesh.
struct SpeedCase {
    const char* name;
    float health;
    bool hunting;
    const char* flag;
    float runType;
    float speed;
};

class RunSpeedTest : public EnemyScene, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RunSpeedTest, AnimationAndAgentSpeed) {
    const SpeedCase& c = GetParam();
    player({0.0f, 0.0f, 25.0f});
    SoldierRig s = soldier({0.0f, 0.0f, -25.0f});
    s.data().Health = c.health;
    s.data().m_GuardType = GuardType::FixedPointsGuards;
    s.ai->myAgentDestination = {0.0f, 0.0f, 20.0f}; // a guard without points keeps its destination
    s.values().shotRange = 10.0f;
    if (c.hunting) s.data().m_HuntPlayer = HuntPlayer::OnAwake;
    s.animator->setFloat("RunType", 0.5f);
    steps(1);
    ASSERT_EQ(s.flags().IsHuntPlayerStart, c.hunting);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{c.flag});
    EXPECT_EQ(s.animator->getFloat("RunType"), c.runType);
    EXPECT_EQ(s.agent->speed, c.speed);
    run(1.0);
    EXPECT_NEAR(glm::length(s.agent->velocity()), c.speed, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    EnemyBehaviour, RunSpeedTest,
    ::testing::Values(SpeedCase{"InjuredAt50", 50.0f, true, "IsRun", 1.0f, kSoldierInjuredSpeed},
                      SpeedCase{"FullRunAt50_01", 50.01f, true, "IsRun", 0.0f, kSoldierRunSpeed},
                      SpeedCase{"GuardWalks", 30.0f, false, "IsWalk", 0.5f, kSoldierWalkSpeed}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

// Whatever was set before, exactly one of the six state flags is true afterwards; the selector is set when
// named and left alone when not; and the "Soldier" controller plays the state the flag and selector pick.
TEST_F(EnemyBehaviourTest, SetAnimatorStateLeavesExactlyOneStateFlag) {
    struct Case {
        const char* flag;
        const char* selector;
        float value;
        const char* state;
    };
    const Case cases[] = {
        {"IsRun", "RunType", 1.0f, "InjuredRun"}, {"IsShooting", "ShootType", 0.0f, "Shoot"},
        {"IsHited", "HitType", 1.0f, "Death"},    {"IsIdel", "IdelType", 1.0f, "IdleLook"},
        {"IsWalk", "", 0.0f, "Walk"},              {"IsHited", "HitType", 0.0f, "Hit"},
        {"IsGernade", "", 0.0f, "Throw"},          {"IsIdel", "IdelType", 0.0f, "Idle"},
    };
    SoldierRig s = soldier({0.0f, 0.0f, 0.0f}); // a standing guard without a target: its ticks change no state
    steps(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag + std::string(" ") + c.selector);
        for (std::string_view flag : EnemyBehaviourAI::kStateFlags) s.animator->setBool(flag, true);
        for (const char* selector : {"IdelType", "RunType", "ShootType", "HitType"})
            s.animator->setFloat(selector, 0.25f);
        s.ai->SetAnimatorState(c.flag, c.selector, c.value);
        EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{c.flag});
        for (const char* selector : {"IdelType", "RunType", "ShootType", "HitType"})
            EXPECT_EQ(s.animator->getFloat(selector), std::string_view(selector) == c.selector ? c.value : 0.25f)
                << selector;
        run(0.5);
        EXPECT_EQ(s.animator->currentStateName(), c.state);
    }

    // Asked again after its own flag or selector was changed behind its back (as the attack routine turns
    // its flags off), the state is applied again.
    s.ai->SetAnimatorState("IsShooting", "ShootType", 0.0f);
    s.animator->setBool("IsShooting", false);
    s.ai->SetAnimatorState("IsShooting", "ShootType", 0.0f);
    EXPECT_EQ(trueStateFlags(*s.animator), std::vector<std::string>{"IsShooting"});
    s.ai->SetAnimatorState("IsRun", "RunType", 1.0f);
    s.animator->setFloat("RunType", 0.0f);
    s.ai->SetAnimatorState("IsRun", "RunType", 1.0f);
    EXPECT_EQ(s.animator->getFloat("RunType"), 1.0f);
}

// The flag that starts an OnFirstFire hunt is one for the whole process: set by the first shot of any
// soldier, it still holds in the next mission.
TEST_F(EnemyBehaviourTest, OnFirstFireHuntsAfterAnySoldiersFirstShotAlsoInALaterMission) {
    std::vector<SoldierRig> waiting;
    auto buildMission = [&](World&) {
        buildBase();
        player({0.0f, 0.0f, 20.0f});
        SoldierRig s = soldier({0.0f, 0.0f, -20.0f}); // 40 away: out of its notice range of 30
        s.data().m_GuardType = GuardType::FixedPointsGuards;
        s.ai->myAgentDestination = s.position();
        s.data().m_HuntPlayer = HuntPlayer::OnFirstFire;
        s.values().shotRange = 10.0f;
        waiting.push_back(s);
    };
    world->registerScene("Mission", buildMission);
    world->registerScene("NextMission", buildMission);

    ASSERT_TRUE(world->loadSceneNow("Mission"));
    run(1.0);
    EXPECT_FALSE(waiting[0].flags().IsHuntPlayerStart) << "no soldier has fired";

    SoldierRig shooter = soldier({0.0f, 0.0f, 15.0f}); // 5 from the player, listed after the waiter
    steps(1);
    ASSERT_TRUE(shooter.flags().isStartShooting);
    ASSERT_TRUE(EnemyBehaviourAI::IsFirstFire) << "its first pass fired";
    EXPECT_FALSE(waiting[0].flags().IsHuntPlayerStart) << "ticked before the shot in that frame";
    steps(1);
    EXPECT_TRUE(waiting[0].flags().IsHuntPlayerStart) << "its next guard step starts the hunt";
    EXPECT_EQ(trueStateFlags(*waiting[0].animator), std::vector<std::string>{"IsRun"});

    ASSERT_TRUE(world->loadSceneNow("NextMission"));
    steps(1);
    EXPECT_TRUE(waiting[1].flags().IsHuntPlayerStart) << "the shot of the earlier mission still counts";
}

} // namespace
} // namespace df::test
