// The level's trigger volumes in the gameplay scene, entered by real bodies in the physics world: the
// destination reacts to the diver only and completes 0.1 s of game time later with the clock running again;
// fail volumes fail for either player character with their reason; waypoint volumes show the next point and
// the radio line, each entry hiding the box after its own 2 s of real time; the switches; checkpoints.
#include "mission/mission_scene.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "scripting/checkpoint.h"
#include "scripting/destination_triggered.h"
#include "scripting/level_fail.h"
#include "scripting/map_trigger.h"
#include "scripting/switch_triggers.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df::test {
namespace {

constexpr glm::vec3 kAway{-15.0f, 0.0f, -15.0f}; // open floor, clear of every volume the tests place

class Triggers : public MissionScene {
protected:
    void SetUp() override {
        MissionScene::SetUp();
        configure = [this](MissionObjects& objects) {
            World& w = *world;
            // The conversation box as the scene has it: the line's label first, the caller's after it.
            conversation = &w.createObject("Conversation Dialogue");
            line = &w.createObject("Line", conversation).addComponent<Text>();
            caller = &w.createObject("Caller", conversation).addComponent<Text>();
            caller->text = "HQ";
            conversation->setActive(false);
            objects.gsh->ConversationDialogue = *conversation;
            diver = objects.parachute;
            diver->gameObject().setTag("Diver");
        };
        load();
        steps(2);
    }

    // A template of the level's own, placed under the level being played as level content is.
    GameObject& place(const char* templateName, const glm::vec3& at) {
        GameObject* placed = library->instantiate(*world, templateName, &m.level(1).object->transform(), at);
        EXPECT_NE(placed, nullptr) << templateName;
        return *placed;
    }
    // A bare trigger box under the level.
    GameObject& volume(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
        GameObject& o = world->createObject(name, m.level(1).object);
        o.transform().setPosition(centre);
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    // A falling ball with a tag that is neither player's.
    GameObject& ball(const glm::vec3& at, const char* tag = "Flesh") {
        GameObject& o = world->createObject(std::string("Ball ") + tag);
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<Rigidbody>();
        o.addComponent<SphereCollider>().radius = 0.3f;
        return o;
    }
    // The first-person player set down at `at`; it stays there for the next physics step.
    void putPlayer(const glm::vec3& at) {
        m.player->transform().setPosition(at);
        steps(2);
    }
    // The diver let go above `at`, falling onto the floor.
    void dropDiver(const glm::vec3& at) {
        diver->transform().setPosition(at);
        diver->setIsKinematic(false);
    }
    double gameTime() const { return world->time().time(); }
    bool boxShown() const { return conversation->activeSelf(); }

    GameObject* conversation = nullptr;
    Text* line = nullptr;
    Text* caller = nullptr;
    Rigidbody* diver = nullptr;
};

TEST_F(Triggers, TheDestinationIgnoresTheWalkingPlayerAndCompletesForTheDiverAfterATenthOfGameTime) {
    GameObject& destination = place("DestinationTrigger", {10, 0, 10});
    ASSERT_TRUE(m.player->gameObject().activeInHierarchy());
    putPlayer({10, 0, 10});
    GameObject& rock = ball({11, 3, 11});
    run(1.5);
    ASSERT_LT(rock.transform().position().y, 0.5f) << "the ball fell through the volume";
    EXPECT_FALSE(gsh().DiverInTrigger);
    EXPECT_TRUE(m.gp[3]->activeSelf());
    EXPECT_FALSE(gsh().level_complete_or_fail_event);
    putPlayer(kAway);

    // The diver comes down into it under slow motion: the dialog's delay is game time, and the clock is
    // running normally again when it opens.
    world->time().setTimeScale(0.5f);
    dropDiver({10, 12, 10});
    ASSERT_TRUE(runUntil([&] { return gsh().DiverInTrigger; }, 6.0)) << "the diver reached the volume";
    const double entered = gameTime();
    EXPECT_FALSE(m.gp[3]->activeSelf()) << "gp_4 hides at once";
    EXPECT_FALSE(m.completeDialog->activeSelf());
    ASSERT_TRUE(runUntil([&] { return m.completeDialog->activeSelf(); }, 1.0));
    EXPECT_NEAR(gameTime() - entered, DestinationTriggered::kCompleteDelaySeconds, 0.011);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 2) << "completed as the complete dialog completes";
    EXPECT_FALSE(destination.activeInHierarchy()) << "the level went with the dialog";
}

TEST_F(Triggers, TheDestinationsDelayHoldsWhileTheGameIsStopped) {
    place("DestinationTrigger", {10, 0, 10});
    dropDiver({10, 12, 10});
    ASSERT_TRUE(runUntil([&] { return gsh().DiverInTrigger; }, 4.0));
    world->time().setTimeScale(kStoppedTimeScale); // a pause taking hold
    run(3.0);
    EXPECT_FALSE(m.completeDialog->activeSelf());
    world->time().setTimeScale(1.0f);
    run(0.14);
    EXPECT_TRUE(m.completeDialog->activeSelf());
}

TEST_F(Triggers, TriggeredHandsTheLandingToTheNearestLevelModelAbove) {
    GameObject& destination = place("DestinationTrigger", {10, 0, 10});
    // Deeper down the level, as a landing pad inside a compound would be.
    GameObject& nested = world->createObject("Pad", &destination);
    auto& pad = nested.addComponent<DestinationTriggered>();
    m.level(1).cutScene->setActive(true);
    const OperationInfo* triggered = pad.typeInfo()->operation("Triggered");
    ASSERT_NE(triggered, nullptr);
    triggered->invoke(pad, Argument{}); // as the level's ground-reached event calls it
    EXPECT_FALSE(m.level(1).cutScene->activeSelf());
    EXPECT_TRUE(m.objectiveDialog->activeSelf());
    EXPECT_EQ(m.objectiveLabel->text, "Objective of level 1");

    // Outside every level: an error naming the object, and nothing else happens.
    m.objectiveDialog->setActive(false);
    GameObject& stray = world->createObject("Stray Destination");
    stray.addComponent<DestinationTriggered>().Triggered();
    EXPECT_TRUE(log::contains("DestinationTriggered on Stray Destination: no LevelModel on it or above it to hand "
                              "the landing to"));
    EXPECT_FALSE(m.objectiveDialog->activeSelf());
}

struct FailCase {
    const char* who;    // "Player" or "Diver"
    const char* reason; // the volume's; empty: the plain fail dialog
};

TEST_F(Triggers, AFailVolumeFailsTheMissionForEitherPlayerCharacterWithItsReason) {
    for (const FailCase c : {FailCase{"Player", "You fell."}, FailCase{"Diver", "You drifted over the minefield."},
                             FailCase{"Player", ""}}) {
        SCOPED_TRACE(std::string(c.who) + " / \"" + c.reason + "\"");
        load();
        steps(2);
        GameObject& fail = place("LevelFailVolume", {10, 0, 10});
        if (std::string(c.reason) != "You fell.") fail.getComponent<LevelFail>()->reason = c.reason;
        GameObject& rock = ball({10, 3, 10});
        run(1.5);
        ASSERT_LT(rock.transform().position().y, 0.5f);
        EXPECT_FALSE(gsh().level_complete_or_fail_event) << "a ball is no player";

        if (std::string(c.who) == "Player") {
            putPlayer({10, 0, 10});
        } else {
            dropDiver({10, 10, 10});
        }
        ASSERT_TRUE(runUntil([&] { return m.failDialog->activeSelf(); }, 4.0));
        if (*c.reason) {
            EXPECT_TRUE(m.failReason->activeSelf());
            EXPECT_EQ(m.failReasonLabel->text, c.reason);
        } else {
            EXPECT_FALSE(m.failReason->activeSelf()) << "the plain fail dialog leaves the reason display alone";
            EXPECT_EQ(m.failReasonLabel->text, "Your companion did not make it.");
        }
        EXPECT_FALSE(m.completeDialog->activeSelf());
        EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs", 1), 1);
    }
}

TEST_F(Triggers, AWaypointShowsTheNextPointAndTheLineAndGoesFourRealSecondsLater) {
    GameObject& next = world->createObject("Next Waypoint", m.level(1).object);
    next.setActive(false);
    GameObject& waypoint = place("MapTrigger", {10, 0, 10});
    auto& map = *waypoint.getComponent<maptrigger>();
    map.Next_point_spawn = next;
    map.Dialouge_text = "Good work. The depot is past the second gate.";

    ball({10, 3, 10});
    run(1.5);
    EXPECT_FALSE(next.activeSelf()) << "only the player fires it";
    EXPECT_FALSE(boxShown());

    putPlayer({10, 0, 10});
    EXPECT_TRUE(next.activeSelf());
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(line->text, "Good work. The depot is past the second gate.");
    EXPECT_EQ(caller->text, "HQ") << "the first label among the box and its children takes the line";
    // Paused from here on: the dialogue's waits are real time and run on.
    world->time().setTimeScale(kStoppedTimeScale);
    run(1.9);
    EXPECT_TRUE(boxShown());
    run(0.2);
    EXPECT_FALSE(boxShown());
    EXPECT_TRUE(waypoint.activeSelf());
    run(1.9);
    EXPECT_FALSE(waypoint.activeSelf()) << "the waypoint is done 4 s after it fired";
    EXPECT_TRUE(next.activeSelf());
}

TEST_F(Triggers, EnteringAWaypointTwiceHidesTheBoxAfterEachEntrysOwnTwoSeconds) {
    GameObject& waypoint = place("MapTrigger", {10, 0, 10});
    waypoint.getComponent<maptrigger>()->Dialouge_text = "Move up.";
    putPlayer({10, 0, 10}); // in at t = 0.04
    putPlayer(kAway);
    run(0.9);
    putPlayer({10, 0, 10}); // in again at about t = 1
    ASSERT_TRUE(boxShown());
    world->time().setTimeScale(kStoppedTimeScale);
    run(1.05); // t = 2.1: the first entry's two seconds are up
    EXPECT_FALSE(boxShown());
    gsh().showConversation("Enemy patrol to your left."); // another line comes in meanwhile
    EXPECT_EQ(line->text, "Enemy patrol to your left.");
    run(0.8); // t = 2.9
    EXPECT_TRUE(boxShown());
    run(0.25); // t = 3.15: the second entry's two seconds are up too
    EXPECT_FALSE(boxShown());
}

TEST_F(Triggers, EnableAndArrowVolumesSwitchForThePlayerOnly) {
    GameObject& mapObject = world->createObject("Area Map", m.level(1).object);
    mapObject.setActive(false);
    GameObject& shower = place("EnableTrigger", {10, 0, 10});
    shower.getComponent<enabletrigger>()->map = mapObject;
    GameObject& hider = place("ArrowDisable", {-10, 0, 10});
    GameObject* arrow = hider.getComponent<arrowdisable>()->Arrow.get();
    ASSERT_NE(arrow, nullptr) << "the template's arrow";
    ASSERT_TRUE(arrow->activeSelf());

    ball({10, 3, 10});
    ball({-10, 3, 10}, "Diver"); // the sky-diver is not the walking player either
    run(1.5);
    EXPECT_FALSE(mapObject.activeSelf());
    EXPECT_TRUE(arrow->activeSelf());

    putPlayer({10, 0, 10});
    EXPECT_TRUE(mapObject.activeSelf());
    EXPECT_TRUE(arrow->activeSelf());
    putPlayer({-10, 0, 10});
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_TRUE(hider.activeSelf()) << "the volume itself stays";
}

TEST_F(Triggers, AnyColliderEnteringAnEdgeClimbVolumeArmsItsTarget) {
    // The template arms the checkpoint volume above it.
    GameObject& edge = place("EdgeClimbTrigger", {10, 0, 10});
    auto* armed = edge.getComponent<EdgeClimbTriggerActivate>()->triggerToActivate.get();
    ASSERT_NE(armed, nullptr);
    ASSERT_FALSE(armed->enabled());
    const glm::vec3 target = armed->transform().position() + glm::vec3(0, 1, 0);

    // Through the unarmed target first: nothing. The ball passes the edge volume below it afterwards.
    ball(target + glm::vec3(0.5f, 2.0f, 0.0f));
    run(0.5);
    EXPECT_EQ(log::count("Activate"), 0) << "not armed yet";
    run(1.0);
    EXPECT_TRUE(armed->enabled()) << "armed by a ball";

    // Armed, it fires for what enters it.
    ball(target + glm::vec3(-0.5f, 2.0f, 0.0f));
    run(0.5);
    EXPECT_EQ(log::count("Activate"), 1);
}

TEST_F(Triggers, ACheckpointOnlyWritesActivateForWhateverEntersIt) {
    GameObject& point = place("Checkpoint", {10, 0, 10});
    auto& checkpoint = *point.getComponent<Checkpoint>();
    ball({10, 3, 10}, "Untagged");
    run(1.5);
    EXPECT_EQ(log::count("Activate"), 1) << "a ball";
    putPlayer({10, 0, 10});
    EXPECT_EQ(log::count("Activate"), 2) << "the player";
    EXPECT_FALSE(gsh().level_complete_or_fail_event);
    EXPECT_FALSE(boxShown());
    EXPECT_TRUE(m.gp[3]->activeSelf());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(point.activeSelf());

    // What the level binds to the event is called on each entry.
    int raised = 0;
    checkpoint.CheckpointActivated.addListener([&] { ++raised; });
    putPlayer(kAway);
    putPlayer({10, 0, 10});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(log::count("Activate"), 3);
}

// The gameplay scene as shipped: the box the waypoints speak through.
class ConversationBoxShipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SuiteNavCache::open("conversation_box"); }
    static void TearDownTestSuite() { SuiteNavCache::close(); }
};

TEST_F(ConversationBoxShipped, TheLineGoesOnTheLineLabelInAPanelClearOfTheReadingsAtPhoneShapes) {
    ShippedGame game;
    game.world().prefs().setInt(MyGameConstants::currentLevelPref, 2);
    game.world().prefs().setInt(MyGameConstants::unlockedLevelPref, 2);
    ASSERT_TRUE(game.world().loadSceneNow("GamePlay")) << loggedLines();
    game.runFor(2.5);
    Gameplay_Script_Handler& mission = *Gameplay_Script_Handler::gsh;
    GameObject& box = game.object("Dialogs/Conversation Dialogue");
    ASSERT_EQ(mission.ConversationDialogue.get(), &box);
    ASSERT_FALSE(box.activeSelf()) << "hidden until a line comes in";

    const std::string line = "Good work. The fuel depot is past the second gate: move up and keep your head down.";
    mission.showConversation(line);
    EXPECT_TRUE(box.activeInHierarchy());
    Text& label = game.component<Text>("Dialogs/Conversation Dialogue/Line");
    EXPECT_EQ(label.text, line);
    EXPECT_EQ(game.component<Text>("Dialogs/Conversation Dialogue/Radio Badge/Caller").text, "HQ");

    const std::vector<std::string> readings = {"Interface/Kill Counter",    "Interface/Health Bar",
                                               "Interface/Mini Map",        "Interface/Grenade Counter",
                                               "Interface/Ammo Counter Bg", "Interface/Weapon Controls/Pause Button"};
    for (const glm::vec2 size : {glm::vec2(800, 480), glm::vec2(1280, 720), glm::vec2(1024, 768)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        UiEventSystem::of(game.world()).setScreenSize(size);
        const UiRect r = box.getComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y) << "off screen";
        for (const std::string& path : readings) {
            const UiRect o = game.object(path).getComponent<RectTransform>()->screenRect();
            const bool apart = r.max.x <= o.min.x || o.max.x <= r.min.x || r.max.y <= o.min.y || o.max.y <= r.min.y;
            EXPECT_TRUE(apart) << "the box covers " << path;
        }
        const float pixels = static_cast<float>(label.fontSize) * game.component<Canvas>("Dialogs").scaleFactor();
        EXPECT_GE(pixels, 13.0f) << "the line reads on a phone";
    }

    mission.hideConversation();
    EXPECT_FALSE(box.activeSelf());
}

} // namespace
} // namespace df::test
