// AIAlert: the player walking into the volume wakes its kit enemies once; the escort operations, called as
// level events call them, wake one enemy, stop its countdown, drive the companion's pose and walk, and show
// the notifier on its game-time schedule.
#include "platform/kit/npc_scene.h"

#include "enemy/ai_alert.h"
#include "enemy/enemy_types.h"
#include "mission/time_script.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animation.h"
#include "platform/kit/waypoint_mover.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace df::test {
namespace {

// Every test gets a freshly built scene: a trigger volume carrying AIAlert, two sleeping enemies,
// a hidden notifier panel and a companion walking to a distant waypoint. One test trips the volume
// through physics; the others invoke the escort operations through call() and then mostly step the
// world, since walking, countdowns and the notifier's waits need frames to pass. Outcomes are read
// back from the scene's own objects through the fixture's pointers. The stopped time scale is tiny
// but not zero: 5 s at it add only 0.0000005 s of game time, far below even the notifier's first
// wait.
constexpr float kStoppedTimeScale = 0.0000001f;

class AIAlertTest : public NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        registerEnemyTypes(TypeRegistry::global());
        // Must come before the companion is built, because its clips are fetched from this system
        // below.
        world->addSystem<AnimLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");

        // Spans z 7 to 9 and x -3 to 3, so a player walking forward from the origin must cross it,
        // while the enemies at x -6 and 6 stand outside.
        GameObject& volume = box("AlertVolume", {0, 1, 8}, {6, 2, 2});
        volume.getComponent<BoxCollider>()->isTrigger = true;
        alert = &volume.addComponent<AIAlert>();
        // enemies[i] and npcEnemies[i] are the same NPC for 0 and 1. The empty entry appended
        // afterwards has index 2 and brings the list to 3, and the last test relies on both
        // numbers.
        for (float x : {-6.0f, 6.0f}) {
            KitNpc& npc = spawnNpc({x, 0, 14}, 180.0f);
            npc.gameObject().setActive(false);
            enemies.push_back(&npc.gameObject());
            alert->npcEnemies.emplace_back(npc);
        }
        alert->npcEnemies.emplace_back(); // an empty entry of the level's list

        notifier = &world->createObject("Notifier");
        // The alert is handed only the panel, so the message it writes has to reach this Text on
        // the child object.
        GameObject& message = world->createObject("Message", notifier);
        label = &message.addComponent<Text>();
        notifier->setActive(false);
        alert->NotifierImageObj = *notifier;

        GameObject& companion = world->createObject("Companion");
        companion.transform().setPosition({-10, 0, -10});
        // At 2 m/s the 20 m to the waypoint take about 10 s, longer than the escort test lets the
        // companion walk, so it cannot stop merely by arriving.
        companion.addComponent<NavMeshAgent>().speed = 2.0f;
        clips = &companion.addComponent<Animation>();
        for (const char* name : {"Crouch", "IdleBag", "WalkWithBag"})
            clips->addClip(world->system<AnimLibrary>()->animationClip(name));
        mover = &companion.addComponent<WaypointMover>();
        mover->waypoints = {Handle<GameObject>(waypoint({10, 0, -10}))};
        alert->CampanionOnWP = companion;
    }

    // As the level's events call them: through the operations the volume's type offers.
    void call(const char* operation, int index) {
        const OperationInfo* op = alert->typeInfo()->operation(operation);
        // A failed ASSERT leaves only this helper, and the calling test carries on after it.
        ASSERT_NE(op, nullptr) << operation;
        op->invoke(*alert, Argument(index));
    }
    glm::vec3 companionAt() const { return mover->transform().position(); }

    AIAlert* alert = nullptr;
    std::vector<GameObject*> enemies;
    GameObject* notifier = nullptr;
    Text* label = nullptr;
    Animation* clips = nullptr;
    WaypointMover* mover = nullptr;
};

TEST_F(AIAlertTest, OnlyThePlayerWalkingInWakesEveryListedEnemyOnce) {
    // The volume is destroyed when it fires, which would leave the raw alert pointer dangling; the
    // handle turns false instead.
    Handle<AIAlert> volume(*alert);
    // A body of another tag falls through the volume.
    GameObject& ball = world->createObject("Ball");
    ball.setTag("Flesh");
    ball.transform().setPosition({0, 4, 8});
    ball.addComponent<Rigidbody>();
    ball.addComponent<SphereCollider>().radius = 0.3f;
    run(1.5);
    // Without this the checks below could pass simply because the ball never reached the volume.
    ASSERT_LT(ball.transform().position().y, 0.5f) << "the ball went through the volume";
    EXPECT_TRUE(volume);
    for (GameObject* enemy : enemies) EXPECT_FALSE(enemy->activeSelf());

    PlayerRig rig = player({0, 0, 0});
    rig.input->moveY = 1.0f;
    for (int frame = 0; frame < 300 && volume; ++frame) steps(1);
    EXPECT_FALSE(volume) << "the volume is gone once it fired";
    for (GameObject* enemy : enemies) EXPECT_TRUE(enemy->activeSelf()) << enemy->name();
}

TEST_F(AIAlertTest, TheEscortHoldsTheCompanionInACoverPoseUntilTheWayIsCleared) {
    run(1.0);
    ASSERT_GT(glm::distance(companionAt(), glm::vec3(-10, 0, -10)), 1.0f) << "the companion walks its way";
    TimeScript& countdown = enemies[1]->addComponent<TimeScript>();
    countdown.TimerVal = 60.0f;

    call("AlertEnemiesOnWayPoints", 1);
    EXPECT_TRUE(enemies[1]->activeSelf());
    EXPECT_FALSE(enemies[0]->activeSelf()) << "only the named enemy wakes";
    EXPECT_EQ(label->text, "Clear My Way!Give Cover");
    // The pose is drawn at random, so the expectation follows the draw kept in Rand: 1 is Crouch,
    // 0 is IdleBag.
    EXPECT_TRUE(clips->isPlaying(alert->Rand == 1 ? "Crouch" : "IdleBag"));
    const glm::vec3 heldAt = companionAt();
    run(3.0);
    // Unheld, the companion would cover about 6 m in these 3 s; the tolerance leaves room for it
    // to come to rest.
    EXPECT_LT(glm::distance(companionAt(), heldAt), 0.3f) << "held where it took cover";
    EXPECT_TRUE(mover->paused());
    // Saved before the next call so that the value after 3 more seconds can show that not one
    // further tick was counted.
    const float countedDown = countdown.TimerVal;
    EXPECT_LT(countedDown, 60.0f) << "the enemy's countdown runs";

    call("AlertCampanion", 1);
    EXPECT_TRUE(countdown.Stop);
    EXPECT_EQ(label->text, "Nice Shot!Way Cleared.");
    EXPECT_TRUE(clips->isPlaying("WalkWithBag"));
    EXPECT_FALSE(mover->paused());
    run(3.0);
    EXPECT_GT(glm::distance(companionAt(), heldAt), 2.0f) << "walking on";
    EXPECT_FLOAT_EQ(countdown.TimerVal, countedDown);
}

// The world is never stepped here, so the animation moves only when advanced by hand.
TEST_F(AIAlertTest, TheCoverPoseIsCrouchOrIdleBagWithEqualChance) {
    int crouches = 0;
    constexpr int kCalls = 400;
    for (int i = 0; i < kCalls; ++i) {
        call("AlertEnemiesOnWayPoints", 0);
        ASSERT_TRUE(alert->Rand == 0 || alert->Rand == 1) << alert->Rand;
        // The fade run to its end, so that only this call's pose still plays.
        clips->advance(1.0f);
        ASSERT_TRUE(clips->isPlaying(alert->Rand == 1 ? "Crouch" : "IdleBag"));
        ASSERT_FALSE(clips->isPlaying(alert->Rand == 1 ? "IdleBag" : "Crouch"));
        // Rand is 0 or 1, as asserted above, so the sum counts the crouches.
        crouches += alert->Rand;
    }
    // Four standard deviations of a fair coin over 400 calls.
    EXPECT_NEAR(crouches, kCalls / 2, 40);
}

TEST_F(AIAlertTest, TheNotifierShowsAfterAHundredthAndHidesThreeSecondsLaterInGameTime) {
    call("AlertEnemiesOnWayPoints", 0);
    EXPECT_FALSE(notifier->activeSelf()) << "not at once";
    // One 0.02 s frame already outlasts the 0.01 s wait.
    steps(1);
    EXPECT_TRUE(notifier->activeSelf());
    steps(149); // frames of 0.02 s
    EXPECT_TRUE(notifier->activeSelf()) << "2.98 s after it showed";
    // Three seconds are exactly 150 frames, where rounding could tip the hide either way, so the
    // checks sit at 149 and 152.
    steps(3);
    EXPECT_FALSE(notifier->activeSelf()) << "3.04 s after it showed";

    // Held while the game is stopped, in both of its waits.
    world->time().setTimeScale(kStoppedTimeScale);
    call("AlertCampanion", 0);
    run(5.0);
    EXPECT_FALSE(notifier->activeSelf());
    world->time().setTimeScale(1.0f);
    steps(1);
    EXPECT_TRUE(notifier->activeSelf());
    world->time().setTimeScale(kStoppedTimeScale);
    run(5.0);
    EXPECT_TRUE(notifier->activeSelf());
    world->time().setTimeScale(1.0f);
    steps(149);
    EXPECT_TRUE(notifier->activeSelf());
    steps(3);
    EXPECT_FALSE(notifier->activeSelf());
}

TEST_F(AIAlertTest, OverlappingRunsEachHideThePanelAtTheirOwnEnd) {
    call("AlertEnemiesOnWayPoints", 0);
    run(1.0);
    call("AlertCampanion", 0);
    // The first run hides the panel at about 3.02 s and the second at about 4.02 s; this stops at
    // 3.1 s, between the two.
    run(2.1); // past the end of the first run
    EXPECT_FALSE(notifier->activeSelf()) << "the first run hid it under the second message";
    EXPECT_EQ(label->text, "Nice Shot!Way Cleared.");
}

TEST_F(AIAlertTest, AnIndexOutsideTheListOrAnEmptyEntryIsReportedAndChangesNothing) {
    call("AlertEnemiesOnWayPoints", 5);
    call("AlertCampanion", 2);
    EXPECT_TRUE(log::contains(
        "AIAlert on AlertVolume: AlertEnemiesOnWayPoints(5) names no entry of npcEnemies (3 entries)"));
    EXPECT_TRUE(log::contains("AIAlert on AlertVolume: AlertCampanion(2) names an empty entry of npcEnemies"));
    EXPECT_TRUE(label->text.empty());
    EXPECT_FALSE(mover->paused());
    // Long enough for a wrongly started notifier to have appeared, and too short for it to have
    // hidden again.
    run(0.5);
    EXPECT_FALSE(notifier->activeSelf());
}

} // namespace
} // namespace df::test
