// The shipped sandbox played headless as the app builds it, through the real input path and the player's
// command record: the player rig on the ground behind the main camera, the on-screen controls, both enemies
// patrolling, a range target knocked down by a shot and standing up again, a crate broken, the heads-up
// display, the restart after death, the ragdoll's key and the back key.
#include "app/sandbox_breakable_crate.h"
#include "app/sandbox_hud.h"
#include "app/sandbox_key_trigger.h"
#include "app/sandbox_range_target.h"
#include "controls/input_control.h"
#include "mission/gameplay_script_handler.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/graphics/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/device.h"
#include "platform/ui/text.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace df {
namespace {


using test::loggedLines;

// Each test here runs a freshly built game with the Sandbox scene loaded, reaches objects by their
// scene path, and then alternates between giving input and letting frames pass. Input goes in by
// two routes: device events scheduled by frame number through script(), which InputControl turns
// into the command record, or direct writes to that record after takeOver() has switched the
// mapping off. Nothing moves until runTo() or runFor() is called, directly or through aimAt() and
// press(), so a scripted event has to be scheduled before its frame is run. References into the
// scene last only as long as their objects, which matters where a test breaks a crate or restarts
// the scene.
class SandboxSceneTest : public ::testing::Test {
protected:
    // One navigation cache for the suite: the first test bakes the yard, the others load it.
    static void SetUpTestSuite() { test::SuiteNavCache::open("sandbox"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    // The build list is checked before loading, so a scene left out of the build fails on its own
    // line and not as a load error. A fatal failure here makes the test framework skip the test
    // body, so no test runs against an empty world.
    void SetUp() override {
        m_game = std::make_unique<test::ShippedGame>();
        const auto& buildList = world().buildList();
        ASSERT_NE(std::find(buildList.begin(), buildList.end(), "Sandbox"), buildList.end());
        ASSERT_TRUE(world().loadSceneNow("Sandbox")) << loggedLines();
    }
    void TearDown() override { m_game.reset(); }

    World& world() { return m_game->world(); }
    ScriptedInput& script() { return m_game->script(); }
    // A missing object or component ends the test with its path. Inactive objects are found too.
    GameObject& object(std::string_view path) { return m_game->object(path); }
    template <typename T>
    T& component(std::string_view path) {
        return m_game->component<T>(path);
    }
    FpsPlayer& player() { return component<FpsPlayer>("Player"); }
    // InputControl is itself an FpsInput, so this one object is both the mapping and the record
    // the mapping fills. Disabling it leaves the record in place to be written by hand.
    InputControl& control() { return component<InputControl>("Player"); }
    WeaponInventory& weapons() { return component<WeaponInventory>("Player/Main Camera/Weapons"); }
    app::SandboxHud& hud() { return component<app::SandboxHud>("Interface"); }
    // Reads elements under the panel alone: "Health" becomes "Interface/Panel/Health". The
    // crosshair and the death message sit outside the panel and are looked up by full path. The
    // text is returned as a copy, so it does not change with later frames.
    std::string hudText(std::string_view element) {
        return component<Text>(std::string("Interface/Panel/") + std::string(element)).text;
    }
    glm::vec2 centreOf(std::string_view path) { return m_game->centreOf(path); }
    std::uint64_t frame() const { return m_game->frame(); }
    void runTo(std::uint64_t frame) { m_game->runTo(frame); }
    void runFor(double seconds) { m_game->runFor(seconds); }

    // Takes the command record over from the input mapping, as a scripted player does: nothing held, no
    // movement, no look.
    FpsInput& takeOver() {
        // The mapping goes off first. Left on, it could write the device state over the test's
        // values in the next frame.
        control().setEnabled(false);
        FpsInput& record = control();
        record.clearPresses();
        // Holds and axes have no one-frame life, so whatever the mapping last wrote would stay in
        // force once it is off, and a leftover moveY would keep the player walking while a test
        // aims.
        for (bool* held : {&record.fireHold, &record.jumpHold, &record.crouchHold, &record.sprintHold,
                           &record.zoomHold, &record.grenadeHold})
            *held = false;
        record.moveX = record.moveY = record.lookX = record.lookY = 0.0f;
        return record;
    }
    // Takes the record over and turns the view
    // onto `point`: the body to its bearing, the view's pitch through the record's look.
    FpsInput& aimAt(glm::vec3 point) {
        FpsInput& record = takeOver();
        GameObject& body = object("Player");
        // The angles are measured from the camera and not from the body's origin, which lies at
        // the feet about 1.6 lower and would give the wrong pitch.
        const glm::vec3 eye = object("Player/Main Camera").transform().position();
        const glm::vec3 to = point - eye;
        // The height is dropped so that the body turns about the vertical alone and stays upright.
        // The point must not lie straight above or below the eye, because the flattened direction
        // would then have no length to normalize.
        body.transform().setRotation(lookRotation(glm::normalize(glm::vec3(to.x, 0.0f, to.z))));
        // A point 10 ahead and 1 below the eye gives atan2(1, 10), about 5.7 degrees down.
        const float wantedPitch = glm::degrees(std::atan2(-to.y, glm::length(glm::vec2(to.x, to.z)))); // + down
        // The look is the difference still to be turned, and a positive value raises the view.
        // From a level pitch of 0 to a wanted 5.7 down it is -5.7.
        record.lookY = player().pitch() - wantedPitch;
        runTo(frame() + 1);
        // The look has been applied in the frame just run. Left set, it would turn the view by the
        // same amount again in the next one.
        record.lookY = 0.0f;
        return record;
    }
    // Sets a one-frame flag for one frame.
    void press(FpsInput& record, bool FpsInput::*flag) {
        record.*flag = true;
        runTo(frame() + 1);
        record.clearPresses();
    }

private:
    std::unique_ptr<test::ShippedGame> m_game;
};

TEST_F(SandboxSceneTest, ThePlayerStandsOnTheGroundBehindTheMainCameraArmedWithTheLoadout) {
    GameObject& body = object("Player");
    EXPECT_EQ(body.tag(), "Player");
    auto& camera = component<Camera>("Player/Main Camera");
    ASSERT_EQ(Camera::main(world()), &camera);
    EXPECT_EQ(FpsCamera::main(world()), object("Player/Main Camera").getComponent<FpsCamera>());

    // The command record comes before the player on the object, so the player reads this frame's input.
    int controlAt = -1, playerAt = -1;
    for (std::size_t i = 0; i < body.componentCount(); ++i) {
        if (dynamic_cast<InputControl*>(&body.component(i))) controlAt = static_cast<int>(i);
        if (dynamic_cast<FpsPlayer*>(&body.component(i))) playerAt = static_cast<int>(i);
    }
    // Both checks are needed. A missing record leaves controlAt at -1, which would still pass as
    // less than playerAt; a missing player leaves playerAt at -1 and fails the second check.
    EXPECT_GE(controlAt, 0);
    EXPECT_LT(controlAt, playerAt);
    EXPECT_EQ(body.getComponents<FpsInput>().size(), 1u) << "one record, which a scripted player can take over";
    ASSERT_NE(Gameplay_Script_Handler::gsh, nullptr) << "the sandbox's stand-in mission controller";
    EXPECT_TRUE(Gameplay_Script_Handler::gsh->allowMouseInput);

    // The start-up walk takes the player from its spawn up to the firing line, on its feet.
    const glm::vec3 spawn = body.transform().position();
    // The spawn was read before any frame ran, so the distance checked below covers the whole
    // start-up walk.
    runFor(2.0);
    const glm::vec3 at = body.transform().position();
    EXPECT_TRUE(component<CharacterController>("Player").isGrounded());
    // A character controller rests its skin width above the surface, so on ground at height 0 the
    // feet settle at skinWidth and not at exactly 0.
    EXPECT_NEAR(at.y, component<CharacterController>("Player").skinWidth, 0.01f) << "the feet on the ground";
    EXPECT_GT(glm::distance(at, spawn), 5.0f);
    EXPECT_NEAR(at.z, object("Firing Range/Firing Line").transform().position().z, 1.5f);
    EXPECT_NEAR(camera.transform().position().y - at.y, 1.6f, 0.05f) << "the eye above the feet";
    EXPECT_FALSE(player().dead());
    EXPECT_NEAR(component<TargetMarker>("Player").targetPosition().y - at.y, 1.3f, 0.01f) << "NPCs aim at the chest";

    WeaponInventory& inventory = weapons();
    ASSERT_NE(inventory.currentWeapon(), nullptr);
    EXPECT_EQ(inventory.currentWeapon()->gameObject().name(), "M1911");
    for (const char* owned : {"Hands", "Knife", "M1911", "Shotgun", "MP5", "Sniper", "Grenades"}) {
        EXPECT_TRUE(component<Weapon>(std::string("Player/Main Camera/Weapons/") + owned).owned) << owned;
    }
    for (const char* unowned : {"AK47", "M4", "MachineGun"}) {
        EXPECT_FALSE(component<Weapon>(std::string("Player/Main Camera/Weapons/") + unowned).owned) << unowned;
    }
    EXPECT_GT(inventory.grenadeWeapon()->ammo, 0);

    EXPECT_EQ(hudText("Health"), "Health 100");
    EXPECT_EQ(hudText("Weapon"), "M1911");
    EXPECT_EQ(hudText("Ammo"), "7 / 42");
    EXPECT_EQ(hudText("Targets"), "Targets hit: 0");
    EXPECT_EQ(hudText("Enemies"), "Enemies left: 2");
    EXPECT_TRUE(object("Interface/Crosshair").activeInHierarchy());
    EXPECT_FALSE(object("Interface/Death Message").activeInHierarchy());
    EXPECT_TRUE(TouchInput::of(world()).pointerLocked()) << "the mouse turns the view, not a pointer";
}

// Each on-screen control writes its part of the command record, through the names of assets/input.json.
TEST_F(SandboxSceneTest, EveryOnScreenControlFeedsTheCommandRecord) {
    runFor(1.5); // past the start-up walk, which holds the move stick forward
    const struct {
        const char* button;
        bool FpsInput::*flag;
    } cases[] = {
        {"Fire", &FpsInput::fireHold},
        {"Fire", &FpsInput::firePress},
        {"Zoom", &FpsInput::zoomHold},
        {"Reload", &FpsInput::reloadPress},
        {"Jump", &FpsInput::jumpHold},
        {"Crouch", &FpsInput::crouchHold},
        {"Throw Grenade", &FpsInput::grenadeHold},
        {"Select Next Weapon", &FpsInput::selectNextPress},
    };
    int finger = 0;
    for (const auto& c : cases) {
        const std::string path = std::string("Interface/") + c.button;
        // The current frame has already been run, so the next one is the earliest that can still
        // receive the touch.
        const std::uint64_t down = frame() + 1;
        ++finger;
        // The finger is down for a single frame. With down at frame 100 it lifts at 101; the flag
        // is read at 100, the one frame in which a press such as firePress is set, and read again
        // at 103, when holds and presses alike must be clear.
        script().touchDown(down, finger, centreOf(path)).touchUp(down + 1, finger);
        runTo(down);
        EXPECT_TRUE(control().*c.flag) << c.button;
        runTo(down + 3);
        EXPECT_FALSE(control().*c.flag) << c.button << " let go";
    }

    // The move stick pushed up walks forward; a drag across the look area turns the view to the right.
    const glm::vec2 stick = centreOf("Interface/Move Stick");
    std::uint64_t at = frame() + 1;
    // The stick is held from the second frame until the lift at +20, so the reading at +10 falls
    // well inside the push and the one at +22 just after the release.
    script().touchDown(at, 20, stick).touchMove(at + 1, 20, stick + glm::vec2(0.0f, 90.0f)).touchUp(at + 20, 20);
    runTo(at + 10);
    EXPECT_GT(control().moveY, 0.9f);
    runTo(at + 22);
    EXPECT_EQ(control().moveY, 0.0f);

    const float yaw = object("Player").transform().eulerAngles().y;
    const glm::vec2 look = centreOf("Interface/Look Area");
    at = frame() + 1;
    script().swipe(at, 21, look, look + glm::vec2(200.0f, 0.0f), 10);
    runTo(at + 12);
    const float swiped = object("Player").transform().eulerAngles().y;
    // The signed shortest turn is compared because yaw wraps at 360: from 355 to 10 is a turn of
    // +15, where plain subtraction would give -345.
    EXPECT_GT(deltaAngle(yaw, swiped), 5.0f);

    // The mouse, held in the window, turns it too: the stand-in mission controller opens the look.
    script().moveMouse(frame() + 1, {-150.0f, 0.0f});
    runFor(0.1);
    // Measured from the yaw after the swipe, not from the first one, so the earlier turn to the
    // right cannot hide the mouse's turn to the left.
    EXPECT_LT(deltaAngle(swiped, object("Player").transform().eulerAngles().y), -5.0f);
}

TEST_F(SandboxSceneTest, BothEnemiesPatrolTheirWaypoints) {
    EXPECT_NE(component<NavMeshSurface>("Level").bakeSource(), NavBakeSource::None) << "the yard is walkable";
    GameObject* enemies[] = {&object("Enemy 1"), &object("Enemy 2")};
    glm::vec3 from[2];
    for (int i = 0; i < 2; ++i) {
        from[i] = enemies[i]->transform().position();
        EXPECT_EQ(enemies[i]->getComponent<NpcAi>()->waypoints.size(), 2u);
    }
    runFor(5.0);
    for (int i = 0; i < 2; ++i) {
        const auto* ai = enemies[i]->getComponent<NpcAi>();
        // Still patrolling after five seconds also means that the player standing at the firing
        // line has not drawn them into an attack.
        EXPECT_EQ(ai->state(), NpcState::Patrol) << enemies[i]->name() << " " << npcStateName(ai->state());
        EXPECT_GT(glm::distance(enemies[i]->transform().position(), from[i]), 2.0f) << enemies[i]->name();
        EXPECT_NEAR(enemies[i]->transform().position().y, 0.0f, 0.2f) << enemies[i]->name() << " on the ground";
    }
}

TEST_F(SandboxSceneTest, AShotOnTheRangeBringsTheEnemiesWhoShootBack) {
    runFor(1.5);
    FpsInput& record = takeOver();
    // Hold and press are set together because a touch on the Fire button sets both, as the
    // on-screen control test checks. Releasing after one frame keeps this to a short pull of the
    // trigger.
    record.fireHold = true;
    press(record, &FpsInput::firePress);
    record.fireHold = false;
    runFor(8.0);
    for (const char* name : {"Enemy 1", "Enemy 2"}) {
        const auto& ai = component<NpcAi>(name);
        EXPECT_EQ(ai.state(), NpcState::Attack) << name << " " << npcStateName(ai.state());
        EXPECT_GT(ai.shotsFired(), 0) << name;
    }
    EXPECT_LT(player().hitPoints, player().maximumHitPoints) << "some of their rounds landed";
    // The display rounds health up, so 37.2 reads as 38 and a player with a fraction of a point
    // left is not shown at 0.
    EXPECT_EQ(hudText("Health"), "Health " + std::to_string(static_cast<int>(std::ceil(player().hitPoints))));
}

TEST_F(SandboxSceneTest, AScriptedPlayerTakesTheRigOverAndClearsTheYard) {
    runFor(1.5);
    object("Player").addComponent<FpsBot>();
    runFor(1.0);
    EXPECT_FALSE(control().enabled()) << "the input mapping steps aside for the bot";
    // With the second already run, the bot has 30 seconds to clear the yard.
    runFor(29.0);
    EXPECT_GT(weapons().shotsFired(), 0);
    EXPECT_EQ(hud().enemiesLeft(), 0);
    EXPECT_FALSE(player().dead());
}

TEST_F(SandboxSceneTest, AShotKnocksARangeTargetBackAndItStandsUpAgain) {
    // The enemies would hear the shots and join in: this is the range alone.
    object("Enemy 1").setActive(false);
    object("Enemy 2").setActive(false);
    runFor(1.5); // to the firing line
    GameObject& plate = object("Firing Range/Target 10m Left/Plate");
    auto& target = component<app::SandboxRangeTarget>("Firing Range/Target 10m Left/Plate");
    // The plate tips about its own origin, so this position stays put while the plate falls and
    // can serve as the base for the direction away from the shooter.
    const glm::vec3 hinge = plate.transform().position();
    const glm::vec3 shooter = object("Player").transform().position();
    // The point is given in the plate's own space, 0.6 up from the hinge, so the aim lands on the
    // face of the plate and not on its foot.
    FpsInput& record = aimAt(plate.transform().transformPoint({0.0f, 0.6f, 0.0f}));
    EXPECT_TRUE(target.standing());

    record.fireHold = true;
    press(record, &FpsInput::firePress);
    record.fireHold = false;
    EXPECT_EQ(weapons().shotsFired(), 1);
    EXPECT_EQ(target.hits(), 1);
    // The state is read right after the single frame of the press, so the round has to hit within
    // the frame it is fired.
    EXPECT_EQ(target.state(), app::RangeTargetState::Falling);

    runFor(0.5);
    EXPECT_EQ(target.state(), app::RangeTargetState::Down);
    EXPECT_NEAR(target.tilt(), target.fallAngle, 1e-3f);
    // Fallen back: the plate's top points away from the shooter.
    const glm::vec3 top = plate.transform().up();
    const glm::vec3 away = glm::normalize(glm::vec3(hinge.x - shooter.x, 0.0f, hinge.z - shooter.z));
    // Both directions have length 1, so 0.8 allows about 37 degrees between them. An upright plate
    // would give 0, and one fallen towards the shooter a negative value.
    EXPECT_GT(glm::dot(top, away), 0.8f);
    EXPECT_LT(top.y, 0.2f) << "lying nearly flat";
    EXPECT_EQ(hudText("Targets"), "Targets hit: 1");
    EXPECT_EQ(hudText("Ammo"), "6 / 42");
    for (const char* other : {"Target 10m Right", "Target 20m Left", "Target 30m Centre"}) {
        EXPECT_TRUE(component<app::SandboxRangeTarget>(std::string("Firing Range/") + other + "/Plate").standing())
            << other;
    }

    // The times are read from the target, so tuning them does not break the test. The 0.2 is slack
    // on top of the part of the earlier half second that the plate already spent lying down.
    runFor(target.downSeconds + target.riseSeconds + 0.2);
    EXPECT_TRUE(target.standing());
    EXPECT_NEAR(glm::dot(plate.transform().up(), kUp), 1.0f, 1e-4f) << "upright again";

    // Standing, it takes the next round as the first.
    aimAt(plate.transform().transformPoint({0.0f, 0.6f, 0.0f}));
    runFor(0.3); // the pistol's next round
    record.fireHold = true;
    press(record, &FpsInput::firePress);
    EXPECT_EQ(target.hits(), 2);
    // The display counts hits and not separate targets: one plate struck twice gives 2.
    EXPECT_EQ(hud().targetsHit(), 2);
}

TEST_F(SandboxSceneTest, ACrateBreaksIntoPlanksThatVanish) {
    GameObject& crate = object("Firing Range/Crate West 1");
    auto& breakable = component<app::SandboxBreakableCrate>("Firing Range/Crate West 1");
    // These values are copied now because the component goes with the crate, and they are needed
    // after it has broken.
    const int pieces = breakable.debrisPieces;
    const float lifetime = breakable.debrisLifetime;
    const glm::vec3 centre = crate.transform().position();
    // The handle turns false once the object is destroyed, which makes the crate's end testable.
    // The plain references must not be used after that point.
    const Handle<GameObject> handle(crate);
    KitHit round;
    // The first round leaves 40 - 25 = 15, so the crate holds; the second takes more than is left
    // and breaks it.
    round.damage = 25.0f; // a pistol round; the crate holds 40
    round.fromPlayer = true;
    EXPECT_EQ(routeKitHit(crate, round, nullptr), KitHitTaker::Breakable);
    runFor(0.1);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(breakable.broken());

    routeKitHit(crate, round, nullptr);
    runFor(0.1);
    EXPECT_FALSE(handle) << "the crate is gone";
    const auto planks = [&] {
        int count = 0;
        for (GameObject* root : world().rootObjects()) count += root->name() == "Plank";
        return count;
    };
    EXPECT_EQ(planks(), pieces);
    runFor(2.0);
    float farthest = 0.0f;
    for (GameObject* root : world().rootObjects()) {
        if (root->name() != "Plank") continue;
        const glm::vec3 at = root->transform().position();
        EXPECT_GT(at.y, 0.0f) << "resting on the ground or the crate beside, not through the floor";
        // Height is left out of the distance, so planks that merely drop in place do not count as
        // bursting apart.
        farthest = std::max(farthest, glm::distance(glm::vec2(at.x, at.z), glm::vec2(centre.x, centre.z)));
    }
    EXPECT_GT(farthest, 0.8f) << "they burst apart";
    // About 2.1 seconds have passed since the break, so this ends roughly 0.6 after the planks'
    // lifetime. The lifetime has to be longer than those 2.1 seconds, or the checks above would
    // find no planks.
    runFor(lifetime - 2.0 + 0.5);
    EXPECT_EQ(planks(), 0) << "the planks lived their time";
}

TEST_F(SandboxSceneTest, TheDisplayCountsEnemiesAndFollowsTheWeapon) {
    runFor(1.5);
    component<KitNpc>("Enemy 2").kill();
    runFor(0.1);
    EXPECT_EQ(hud().enemiesLeft(), 1);
    EXPECT_EQ(hudText("Enemies"), "Enemies left: 1");

    FpsInput& record = takeOver();
    press(record, &FpsInput::selectWeap4Press); // the MP5
    runFor(0.1);
    EXPECT_EQ(hudText("Weapon"), "MP5");
    EXPECT_EQ(hudText("Ammo"), "30 / 150");
    press(record, &FpsInput::selectGrenPress);
    runFor(0.1);
    EXPECT_EQ(hudText("Weapon"), "Grenades");
    // Grenades show a single count, unlike the pair of numbers shown for the guns.
    EXPECT_EQ(hudText("Ammo"), "5 left");

    component<KitNpc>("Enemy 1").kill();
    runFor(0.1);
    EXPECT_EQ(hudText("Enemies"), "All enemies down");
}

TEST_F(SandboxSceneTest, AfterDeathRestartPressesReloadTheScene) {
    runFor(1.5);
    // The reloaded scene has a player at the same path, so the path alone cannot tell old from
    // new. The handle follows the first player and turns false when that one is destroyed.
    const Handle<FpsPlayer> first(player());
    player().applyDamage(1000.0f, nullptr, false);
    ASSERT_TRUE(player().dead());
    runFor(0.1);
    EXPECT_TRUE(object("Interface/Death Message").activeInHierarchy());
    EXPECT_EQ(component<Text>("Interface/Death Message/Label").text, "You died - press R / Fire to restart");
    EXPECT_FALSE(object("Interface/Crosshair").activeInHierarchy());
    EXPECT_EQ(hudText("Health"), "Health 0");

    // A press straight after death is taken for the fire that was still going on.
    script().tapKey(frame() + 1, "r");
    runFor(0.2);
    EXPECT_TRUE(first) << "too soon: no restart";
    EXPECT_FALSE(hud().restarting());

    // Together with the 0.3 seconds already run, this puts the second press about 1.3 seconds
    // after death, late enough to be accepted.
    runFor(1.0);
    script().tapKey(frame() + 1, "r");
    runFor(0.2);
    EXPECT_FALSE(first) << "the old player went with the old scene";
    EXPECT_EQ(world().activeSceneName(), "Sandbox");
    // player() looks the path up again on each call, so from here on it reads the new scene's
    // player.
    EXPECT_FALSE(player().dead());
    EXPECT_FLOAT_EQ(player().hitPoints, player().maximumHitPoints);
    EXPECT_FALSE(object("Interface/Death Message").activeInHierarchy());
    EXPECT_EQ(hud().enemiesLeft(), 2);
}

TEST_F(SandboxSceneTest, RagdollStandsUntilItsKeyThenFalls) {
    GameObject& torso = object("Ragdoll/Torso");
    GameObject& head = object("Ragdoll/Head");
    auto* body = torso.getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    const float standing = torso.transform().position().y;
    // The key is scheduled by absolute frame number before any frame runs. Frame 39 is then the
    // last one without it, and the run to 180 leaves 140 frames, about 2.3 seconds, for the fall.
    script().tapKey(40, "f");

    runTo(39);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FLOAT_EQ(torso.transform().position().y, standing) << "a kinematic body holds its pose";

    runTo(180); // three seconds
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(object("Ragdoll").getComponent<app::SandboxKeyTrigger>()->fired, 1);
    EXPECT_LT(torso.transform().position().y, 0.6f) << "the torso lies on the ground";
    EXPECT_GT(torso.transform().position().y, 0.0f) << "and not through it";
    EXPECT_LT(head.transform().position().y, 0.8f);
    const float headToTorso = glm::distance(head.transform().position(), torso.transform().position());
    EXPECT_LT(headToTorso, 0.7f) << "the neck joint held the head to the body";
}

TEST_F(SandboxSceneTest, TheBackKeyAsksTheGameToQuit) {
    script().tapKey(5, "escape");
    // Stopping one frame short of the key shows that nothing else asked to quit; the next frame
    // shows that the request comes in the same frame as the key.
    runTo(4);
    EXPECT_FALSE(Device::of(world()).quitRequested());
    runTo(5);
    EXPECT_TRUE(Device::of(world()).quitRequested());
}

} // namespace
} // namespace df
