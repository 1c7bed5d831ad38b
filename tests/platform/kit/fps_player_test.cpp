// The player controller on the real physics: speeds from the command record, stairs, walls, crouching
// under a ceiling, jumping, looking; damage, its flash and direction, death once, the stored health
// factor; slow motion; and a player that must not move while disabled, paused or restarting.
#include "kit_scene.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/schema.h"
#include "platform/graphics/screen_fader.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/slow_motion.h"
#include "platform/services/ad_service.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace df::test {
namespace {

// Puts a player rig into a world with real collision boxes, feeds it input or calls its
// controller, steps time and compares the outcome with plain arithmetic such as speed times
// seconds. Movement tests measure where the feet end up, look and lean tests read the body and
// camera angles, and damage tests follow a hit from applyDamage to the events, the hit points and
// the images on the canvas. Tests that move start from standing(), because a player still falling
// would spoil heights and grounded checks. The parameterised suites run one body over a table of
// cases, and the last test checks the input record alone, without a scene.
class FpsPlayerTest : public KitScene {
protected:
    // A player standing on the floor at `feet`, settled onto the ground.
    PlayerRig standing(const glm::vec3& feet = {0.0f, 0.0f, 0.0f}) {
        // The player starts 0.1 m above the requested spot and falls onto the floor during the
        // run, so it never begins inside the ground.
        PlayerRig rig = player(feet + glm::vec3(0.0f, 0.1f, 0.0f));
        run(0.3);
        return rig;
    }
    // The object's origin is at the soles, not the middle of the capsule; the capsule's centre is
    // half its height above it.
    static glm::vec3 feet(const PlayerRig& rig) { return rig.object->transform().position(); }
    // World z becomes the second component, so (0, 1) means forward and (1, 0) means right in the
    // cases below.
    static glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }
};

// --- Movement

struct SpeedCase {
    const char* name;
    // Stick axes, positive to the right and forward; a length above 1 is allowed and must not add
    // speed.
    float moveX, moveY;
    bool sprint, crouch, prone;
    float expectedSpeed; // m/s with the default speeds
    glm::vec2 direction; // on the floor, the player facing +Z
};

class PlayerSpeedTest : public FpsPlayerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlayerSpeedTest, MovesAtTheSpeedOfItsStance) {
    const SpeedCase& c = GetParam();
    PlayerRig rig = standing();
    rig.input->crouchHold = c.crouch;
    rig.input->proneHold = c.prone;
    rig.input->sprintHold = c.sprint;
    rig.input->moveX = c.moveX;
    rig.input->moveY = c.moveY;
    run(0.2); // stance changes and the first step
    // Measured only from here, so the change of stance and the first step do not count towards the
    // one-second distance.
    const glm::vec3 from = feet(rig);
    run(1.0);
    // Exactly one second passes, so the distance in metres is also the speed in metres per second.
    const glm::vec2 moved = flat(feet(rig) - from);
    EXPECT_NEAR(glm::length(moved), c.expectedSpeed, c.expectedSpeed * 0.05f);
    // The dot product of two unit vectors: above 0.99 means within about 8 degrees of the expected
    // heading.
    EXPECT_GT(glm::dot(glm::normalize(moved), c.direction), 0.99f);
    EXPECT_TRUE(rig.player->grounded());
}

// Some rows set two things at once to fix which wins: sprint has no effect when moving backwards,
// and crouch beats sprint. The diagonal input (1, 1) has length 1.414 and would give 5.66 m/s if
// it were not limited to 4.
INSTANTIATE_TEST_SUITE_P(Stances, PlayerSpeedTest,
                         ::testing::Values(SpeedCase{"walk", 0, 1, false, false, false, 4.0f, {0, 1}},
                                           SpeedCase{"sprint", 0, 1, true, false, false, 7.0f, {0, 1}},
                                           SpeedCase{"sprintBackwardsWalks", 0, -1, true, false, false, 4.0f, {0, -1}},
                                           SpeedCase{"strafe", 1, 0, false, false, false, 4.0f, {1, 0}},
                                           SpeedCase{
                                               "diagonalNoFaster", 1, 1, false, false, false, 4.0f, {0.7071f, 0.7071f}},
                                           SpeedCase{"crouch", 0, 1, true, true, false, 2.0f, {0, 1}},
                                           SpeedCase{"prone", 0, 1, false, false, true, 1.0f, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FpsPlayerTest, WalksInTheDirectionItFaces) {
    PlayerRig rig = standing();
    rig.object->transform().setRotation(fromEuler({0.0f, 90.0f, 0.0f})); // facing +X
    rig.input->moveY = 1.0f;
    const glm::vec3 from = feet(rig);
    run(1.0);
    const glm::vec3 moved = feet(rig) - from;
    // One second at 4 m/s along the faced axis. Had the input been taken in world axes, the 4 m
    // would appear in z instead.
    EXPECT_NEAR(moved.x, 4.0f, 0.25f);
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);
}

TEST_F(FpsPlayerTest, ClimbsStairsOfQuarterMetreSteps) {
    // Six steps, 0.25 m high and 0.5 m deep, the first starting 1 m ahead; a landing at the top.
    for (int i = 0; i < 6; ++i) {
        const float top = 0.25f * static_cast<float>(i + 1);
        // Each box reaches from the floor to its top, centred at half that height: step 0 spans z
        // 1.0 to 1.5, step 5 spans 3.5 to 4.0 with its top at 1.5 m, where the landing begins.
        box("Step" + std::to_string(i), {0.0f, top * 0.5f, 1.25f + 0.5f * static_cast<float>(i)}, {3.0f, top, 0.5f});
    }
    box("Landing", {0.0f, 0.75f, 5.5f}, {3.0f, 1.5f, 3.0f});
    PlayerRig rig = standing();
    rig.input->moveY = 1.0f;
    // 1.6 s at 4 m/s is 6.4 m, which ends on the landing (z 4 to 7) if the stairs cost little
    // speed; a longer run would walk off its far edge.
    run(1.6);
    EXPECT_GT(feet(rig).z, 5.0f);
    EXPECT_LT(feet(rig).z, 7.0f);
    // The controller rests its skin width above the surface, so that gap is part of the expected
    // height.
    EXPECT_NEAR(feet(rig).y, 1.5f + rig.controller->skinWidth, 0.05f);
    EXPECT_TRUE(rig.player->grounded());
}

TEST_F(FpsPlayerTest, SlidesAlongAWallItWalksInto) {
    // A wall along Z just to the right; the player heads forward and into it.
    box("Wall", {1.0f, 1.5f, 5.0f}, {0.5f, 3.0f, 20.0f});
    PlayerRig rig = standing();
    rig.input->moveX = 0.7071f;
    rig.input->moveY = 0.7071f;
    run(1.5);
    // The wall's near face is at 1.0 - 0.25 = 0.75 m, and the capsule's axis stays a radius away
    // from it.
    EXPECT_LT(feet(rig).x, 0.75f - rig.controller->radius + 0.01f) << "stays out of the wall";
    EXPECT_GT(feet(rig).x, 0.75f - rig.controller->radius - rig.controller->skinWidth - 0.05f) << "against it";
    // The forward part is 4 * 0.7071 = 2.83 m/s, about 4.2 m in 1.5 s, so 3 m leaves room for some
    // friction at the wall.
    EXPECT_GT(feet(rig).z, 3.0f) << "keeps going along it at the forward part of its speed, not stuck";
}

TEST_F(FpsPlayerTest, CrouchLowersTheCapsuleAndAceilingKeepsItDown) {
    // A low roof 3 m ahead: its underside 1.4 m up, lower than standing (1.8 m) and higher than a crouch.
    box("Roof", {0.0f, 1.9f, 4.0f}, {4.0f, 1.0f, 2.0f});
    PlayerRig rig = standing();
    const float standingEye = rig.camera->transform().localPosition().y;

    rig.input->crouchHold = true;
    run(0.5);
    EXPECT_EQ(rig.player->stance(), FpsStance::Crouching);
    EXPECT_FLOAT_EQ(rig.controller->height, rig.player->crouchHeight);
    // Shrinking the capsule about its middle would lift the soles off the floor, so the centre has
    // to drop to half the new height together with it.
    EXPECT_NEAR(rig.controller->center.y, rig.player->crouchHeight * 0.5f, 1e-4f) << "the feet stay where they were";
    // The eye goes down by as much as the capsule loses: with a 1.2 m crouch that is 1.8 - 1.2 =
    // 0.6 m.
    EXPECT_NEAR(rig.camera->transform().localPosition().y, standingEye - (1.8f - rig.player->crouchHeight), 0.02f);

    // Crouch-walk under the roof, let go of crouch there: it cannot stand up.
    rig.input->moveY = 1.0f;
    // Two seconds at the crouch speed of 2 m/s bring it 4 m ahead, the middle of the roof, which
    // covers z 3 to 5.
    run(2.0);
    rig.input->moveY = 0.0f;
    // The rest of the test means nothing unless the player really is under the roof, so this ends
    // the test if it is not.
    ASSERT_NEAR(feet(rig).z, 4.0f, 0.5f);
    rig.input->crouchHold = false;
    run(0.5);
    EXPECT_EQ(rig.player->stance(), FpsStance::Crouching);
    EXPECT_FLOAT_EQ(rig.controller->height, rig.player->crouchHeight);

    // Out the far side it stands up by itself.
    rig.input->moveY = 1.0f;
    // The crouch key is already up, so nothing but the free space overhead can trigger the rise.
    // It crouch-walks until it is clear of the roof edge at z = 5.
    run(1.5);
    rig.input->moveY = 0.0f;
    run(0.5);
    EXPECT_GT(feet(rig).z, 5.5f);
    EXPECT_EQ(rig.player->stance(), FpsStance::Standing);
    EXPECT_FLOAT_EQ(rig.controller->height, 1.8f);
    EXPECT_NEAR(rig.camera->transform().localPosition().y, standingEye, 0.02f);
}

TEST_F(FpsPlayerTest, WalksUnderALintelJustAboveItsHead) {
    // A door lintel 1.95 m up, lower than the head plus the controller's step lift.
    box("Lintel", {0.0f, 2.2f, 3.0f}, {4.0f, 0.5f, 0.3f});
    PlayerRig rig = standing();
    rig.input->moveY = 1.0f;
    run(1.5);
    // The lintel spans z 2.85 to 3.15 and 1.5 s of walking covers 6 m, so passing 5 m shows that
    // it was neither blocked nor slowed to a crouch.
    EXPECT_GT(feet(rig).z, 5.0f);
    EXPECT_EQ(rig.player->stance(), FpsStance::Standing);
}

TEST_F(FpsPlayerTest, ProneUnderACeilingRisesOnlyToACrouch) {
    PlayerRig rig = standing();
    rig.input->proneHold = true;
    run(0.3);
    ASSERT_EQ(rig.player->stance(), FpsStance::Prone);
    // A roof appears 1.4 m up: room for a crouch (1.2 m), not for standing.
    box("Roof", {0.0f, 1.9f, 0.0f}, {4.0f, 1.0f, 4.0f});
    // Letting go asks for standing at 1.8 m; with 1.4 m of room the player has to take the tallest
    // stance that fits, not stay prone.
    rig.input->proneHold = false;
    run(0.3);
    EXPECT_EQ(rig.player->stance(), FpsStance::Crouching);
}

TEST_F(FpsPlayerTest, JumpsToItsJumpHeightAndLands) {
    PlayerRig rig = standing();
    const float ground = feet(rig).y;
    rig.input->jumpPress = true;
    // The press lasts one step, like a real key press, so the flight that follows is a single
    // jump.
    world->step(kKitStep);
    rig.input->jumpPress = false;
    float peak = ground;
    for (int i = 0; i < 100; ++i) {
        world->step(kKitStep);
        // The highest sample is kept because steps rarely land exactly on the top of the arc,
        // which is also why the height is compared with a tolerance.
        peak = std::max(peak, feet(rig).y);
    }
    EXPECT_NEAR(peak - ground, rig.player->jumpHeight, 0.08f);
    EXPECT_NEAR(feet(rig).y, ground, 0.02f) << "back on the floor";
    EXPECT_TRUE(rig.player->grounded());
}

TEST_F(FpsPlayerTest, JumpsOnlyFromTheGroundAndNotCrouched) {
    PlayerRig rig = standing();
    const float ground = feet(rig).y;
    rig.input->crouchHold = true;
    run(0.2);
    rig.input->jumpPress = true;
    run(0.3);
    EXPECT_NEAR(feet(rig).y, ground, 0.02f) << "a crouching player does not jump";

    rig.input->crouchHold = false;
    rig.input->jumpPress = false;
    // Both keys are up during this run, giving the player time to stand before the next presses.
    run(0.3);
    // A press every frame: it jumps again each time it lands, never again in the air.
    rig.input->jumpPress = true;
    float peak = ground;
    for (int i = 0; i < 100; ++i) {
        world->step(kKitStep);
        peak = std::max(peak, feet(rig).y);
    }
    EXPECT_GT(peak - ground, rig.player->jumpHeight * 0.9f);
    // A second jump in mid-air would carry it well past one jump height, so this upper limit is
    // what rules it out.
    EXPECT_LT(peak - ground, rig.player->jumpHeight + 0.08f);
}

// --- Look

struct LookCase {
    const char* name;
    // Multiplies the look input before the pitch is limited: -10 at 2.5 turns the body -25
    // degrees, and -40 at 3.0 asks for 120 down and stops at 89.
    float sensitivity;
    bool invert;
    float lookX, lookY; // per frame, one frame
    float yaw, pitch;   // expected degrees afterwards (+ pitch looks down)
};

class PlayerLookTest : public FpsPlayerTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PlayerLookTest, TurnsTheBodyAndPitchesTheCamera) {
    const LookCase& c = GetParam();
    PlayerRig rig = standing();
    rig.player->lookSensitivity = c.sensitivity;
    rig.player->invertLook = c.invert;
    rig.input->lookX = c.lookX;
    rig.input->lookY = c.lookY;
    world->step(kKitStep);
    // Look input is an amount for one frame, so it is cleared before the second step; left set,
    // the 30 degree case would reach 60.
    rig.input->lookX = rig.input->lookY = 0.0f;
    world->step(kKitStep);

    // Euler angles can read 335 for a turn of -25, so the difference from 0 is taken as a signed
    // angle.
    EXPECT_NEAR(deltaAngle(0.0f, rig.object->transform().eulerAngles().y), c.yaw, 0.01f);
    EXPECT_NEAR(rig.player->pitch(), c.pitch, 0.01f);
    // The body stays upright; the pitch is the camera's.
    EXPECT_NEAR(rig.object->transform().up().y, 1.0f, 1e-4f);
    const glm::vec3 view = rig.camera->transform().forward();
    // The pitch is positive downwards, hence the minus sign: at -20 degrees the view's y is about
    // +0.34.
    EXPECT_NEAR(view.y, -std::sin(glm::radians(c.pitch)), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Look, PlayerLookTest,
                         ::testing::Values(LookCase{"right", 1.0f, false, 30.0f, 0.0f, 30.0f, 0.0f},
                                           LookCase{"leftSensitive", 2.5f, false, -10.0f, 0.0f, -25.0f, 0.0f},
                                           LookCase{"up", 1.0f, false, 0.0f, 20.0f, 0.0f, -20.0f},
                                           LookCase{"upInverted", 1.0f, true, 0.0f, 20.0f, 0.0f, 20.0f},
                                           LookCase{"clampedUp", 1.0f, false, 0.0f, 500.0f, 0.0f, -89.0f},
                                           LookCase{"clampedDownSensitive", 3.0f, false, 0.0f, -40.0f, 0.0f, 89.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FpsPlayerTest, LeaningRollsAndShiftsTheCameraButNotIntoAWall) {
    PlayerRig rig = standing();
    rig.input->leanRightHold = true;
    run(0.5);
    EXPECT_NEAR(rig.player->lean(), 1.0f, 1e-4f);
    EXPECT_NEAR(rig.camera->transform().localPosition().x, rig.player->leanDistance, 0.01f);
    // Leaning right rolls the camera clockwise, which is a negative angle about its z axis.
    EXPECT_NEAR(deltaAngle(0.0f, rig.camera->transform().localEulerAngles().z), -rig.player->leanAngle, 0.5f);

    rig.input->leanRightHold = false;
    rig.input->leanLeftHold = true;
    box("Wall", {-0.8f, 1.5f, 0.0f}, {0.2f, 3.0f, 4.0f}); // its face 0.7 m to the left of the eye
    // The lean has to cross from +1 to -1 here, twice the way of the first run.
    run(0.6);
    // The lean itself still reaches its full value; the wall limits only how far the camera is
    // shifted.
    EXPECT_NEAR(rig.player->lean(), -1.0f, 1e-4f);
    const float x = rig.camera->transform().localPosition().x;
    EXPECT_LT(x, 0.0f);
    EXPECT_GT(x, -0.7f + 0.1f) << "the camera stops short of the wall";
}

// --- Damage and death

TEST_F(FpsPlayerTest, DamageLowersHitPointsFlashesAndPointsAtTheAttacker) {
    PlayerRig rig = standing();
    GameObject& behind = world->createObject("Behind");
    behind.transform().setPosition({0.0f, 1.0f, -10.0f});
    GameObject& right = world->createObject("Right");
    right.transform().setPosition({8.0f, 1.0f, 0.0f});
    int damaged = 0;
    float lastAmount = 0.0f;
    // The event carries the damage as its argument, so a listener can read the size of the hit
    // without asking the player.
    rig.player->onDamaged.addListener([&](const Argument& a) {
        ++damaged;
        lastAmount = a.asFloat();
    });

    rig.player->applyDamage(10.0f, &behind.transform(), false);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 90.0f);
    EXPECT_EQ(damaged, 1);
    EXPECT_FLOAT_EQ(lastAmount, 10.0f);
    EXPECT_GT(rig.player->damageFlash(), 0.5f);
    // Straight behind may come out as +180 or -180, so only the size of the angle is compared.
    EXPECT_NEAR(std::abs(rig.player->damageDirection()), 180.0f, 1.0f);
    EXPECT_GT(rig.player->damageIndicator(), 0.9f);
    // The canvas image the interface draws shows the flash.
    const Image* flash = rig.object->transform().find("DamageHud/DamageFlash")->gameObject().getComponent<Image>();
    ASSERT_NE(flash, nullptr);
    EXPECT_GT(flash->color.a, 0.1f);

    rig.player->applyDamage(5.0f, &right.transform(), false);
    EXPECT_NEAR(rig.player->damageDirection(), 90.0f, 1.0f);
    // Turning to face the attacker brings the indicator ahead.
    rig.input->lookX = 90.0f;
    world->step(kKitStep);
    rig.input->lookX = 0.0f;
    world->step(kKitStep);
    // The angle is relative to where the player faces now, not where it faced when hit: 90 to the
    // right less a 90 degree turn leaves 0.
    EXPECT_NEAR(rig.player->damageDirection(), 0.0f, 1.0f);

    // The indicator outlasts or equals the flash, so once its time is over both are expected to be
    // exactly zero.
    run(FpsPlayer::kIndicatorSeconds + 0.1);
    EXPECT_FLOAT_EQ(rig.player->damageFlash(), 0.0f);
    EXPECT_FLOAT_EQ(rig.player->damageIndicator(), 0.0f);
    EXPECT_FLOAT_EQ(flash->color.a, 0.0f);
    // 100 - 10 - 5, with nothing healed while time ran.
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 85.0f);
}

TEST_F(FpsPlayerTest, HitsFromSeveralSidesShowAMarkerEachAtTheScreensEdge) {
    PlayerRig rig = standing();
    const auto attacker = [&](const char* name, glm::vec3 at) -> Transform& {
        GameObject& o = world->createObject(name);
        o.transform().setPosition(at);
        return o.transform();
    };
    Transform& behind = attacker("Behind", {0.0f, 1.0f, -10.0f});
    Transform& right = attacker("Right", {8.0f, 1.0f, 0.0f});
    Transform& nearlyRight = attacker("Nearly Right", {8.0f, 1.0f, 1.5f}); // about 11 degrees off
    Transform& aheadLeft = attacker("Ahead Left", {-5.0f, 1.0f, 5.0f});
    rig.player->applyDamage(5.0f, &behind, false);
    rig.player->applyDamage(5.0f, &right, false);
    rig.player->applyDamage(5.0f, &nearlyRight, false);
    rig.player->applyDamage(5.0f, &aheadLeft, false);
    world->step(kKitStep);

    const glm::vec2 screen = UiEventSystem::of(*world).screenSize();
    struct Shown {
        float direction;
        glm::vec2 centre; // pixels, y up
    };
    // Collects the markers in use. The markers exist as children of the player's canvas whether or
    // not they are lit, so an alpha of zero is what marks one as free.
    const auto shown = [&] {
        std::vector<Shown> out;
        for (int i = 0; i < FpsPlayer::kDamageMarkers; ++i) {
            const Transform* t = rig.object->transform().find("DamageHud/DamageMarker" + std::to_string(i));
            EXPECT_NE(t, nullptr) << i;
            if (!t) continue;
            const Image& image = *t->gameObject().getComponent<Image>();
            if (image.color.a <= 0.0f) continue;
            EXPECT_EQ(image.sprite, "DamageArc");
            out.push_back({image.rotation, t->gameObject().getComponent<RectTransform>()->screenRect().center()});
        }
        // Sorting by angle makes the checks independent of which marker slot a hit was given.
        std::ranges::sort(out, {}, &Shown::direction);
        return out;
    };
    std::vector<Shown> markers = shown();
    ASSERT_EQ(markers.size(), 3u) << "the two hits from the right share a marker";
    EXPECT_NEAR(markers[0].direction, -45.0f, 1.0f);
    // The angle of the second hit, atan(1.5 / 8) = 10.6 degrees short of due right, replaces the
    // 90 of the first.
    EXPECT_NEAR(markers[1].direction, 90.0f - 10.6f, 1.0f) << "renewed by the later hit";
    EXPECT_NEAR(std::abs(markers[2].direction), 180.0f, 1.0f);
    // Each sits out by the screen's edge on its own side, turned to point there.
    EXPECT_LT(markers[0].centre.x, screen.x * 0.3f);
    EXPECT_GT(markers[0].centre.y, screen.y * 0.7f);
    EXPECT_GT(markers[1].centre.x, screen.x * 0.9f);
    EXPECT_LT(markers[2].centre.y, screen.y * 0.2f);

    // Turning right by 90 degrees brings the right-hand one to the top, the one behind to the left.
    rig.input->lookX = 90.0f;
    world->step(kKitStep);
    world->step(kKitStep);
    markers = shown();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_NEAR(markers[0].direction, -135.0f, 1.0f);
    EXPECT_NEAR(markers[1].direction, -10.6f, 1.0f);
    EXPECT_GT(markers[1].centre.y, screen.y * 0.8f);
    EXPECT_NEAR(markers[2].direction, 90.0f, 1.0f);

    // More sides than markers: the newest takes the faintest, the oldest hit's.
    run(0.5);
    rig.player->applyDamage(5.0f, &attacker("Ahead Right", {7.0f, 1.0f, -7.0f}), false); // 45 after the turn
    rig.player->applyDamage(5.0f, &attacker("Left", {0.0f, 1.0f, 10.0f}), false);
    world->step(kKitStep);
    markers = shown();
    // Three lit markers and two new sides make five, one more than is shown. The hit from behind
    // was the first of all and is the one missing from the expected list.
    ASSERT_EQ(markers.size(), 4u);
    const float expected[] = {-135.0f, -90.0f, -10.6f, 45.0f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(markers[i].direction, expected[i], 1.0f) << i;

    run(FpsPlayer::kIndicatorSeconds + 0.1);
    EXPECT_TRUE(shown().empty()) << "they fade out";
}

// A banner beside the view narrows the interface: the markers keep to the part left, on the screen.
TEST_F(FpsPlayerTest, HitMarkersStayOnTheScreenBesideABanner) {
    PlayerRig rig = standing();
    AdService& ads = AdService::of(*world);
    // The banner needs something to show before it has a rectangle, which is read from it just
    // below.
    ads.setFill(AdFill::Placeholders);
    ads.showBigBanner(BannerPosition::Left);
    const glm::vec2 screen = UiEventSystem::of(*world).screenSize();
    const float bannerRight = ads.bigBannerRect(screen)->max.x;
    // One hit from each of the four sides, so the markers are pushed towards all edges of the
    // remaining area. At 1 point each the player stays alive.
    for (const glm::vec3 at : {glm::vec3(8, 1, 0), glm::vec3(-8, 1, 0), glm::vec3(0, 1, 8), glm::vec3(0, 1, -8)}) {
        GameObject& attacker = world->createObject("Attacker");
        attacker.transform().setPosition(at);
        rig.player->applyDamage(1.0f, &attacker.transform(), false);
    }
    world->step(kKitStep);
    for (int i = 0; i < FpsPlayer::kDamageMarkers; ++i) {
        const Transform* t = rig.object->transform().find("DamageHud/DamageMarker" + std::to_string(i));
        ASSERT_NE(t, nullptr) << i;
        const glm::vec2 centre = t->gameObject().getComponent<RectTransform>()->screenRect().center();
        // The centre has to clear the banner's right edge; being merely on the screen would still
        // allow a marker to be hidden behind the banner.
        EXPECT_GT(centre.x, bannerRight) << i;
        EXPECT_LT(centre.x, screen.x) << i;
        EXPECT_GT(centre.y, 0.0f) << i;
        EXPECT_LT(centre.y, screen.y) << i;
    }
}

TEST_F(FpsPlayerTest, DiesOnceAndStopsTakingDamage) {
    PlayerRig rig = standing();
    int deaths = 0;
    int damaged = 0;
    rig.player->onDeath.addListener([&] { ++deaths; });
    rig.player->onDamaged.addListener([&] { ++damaged; });

    // The player has no attacker here: a null source is allowed, as for damage that comes from
    // nowhere in particular.
    rig.player->applyDamage(0.0f, nullptr, false);
    rig.player->applyDamage(-5.0f, nullptr, false);
    EXPECT_EQ(damaged, 0) << "no damage is no hit";
    rig.player->applyDamage(60.0f, nullptr, true);
    EXPECT_FALSE(rig.player->dead());
    EXPECT_FLOAT_EQ(rig.player->damageFlash(), 1.0f) << "a melee hit flashes in full";
    // 40 points are left after the first hit, so this one overshoots by 20; the hit points have to
    // stop at 0 and not go negative.
    rig.player->applyDamage(60.0f, nullptr, false);
    EXPECT_TRUE(rig.player->dead());
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 0.0f);
    EXPECT_EQ(deaths, 1);
    rig.player->applyDamage(10.0f, nullptr, false);
    rig.player->applyDamage(1000.0f, nullptr, true);
    EXPECT_EQ(deaths, 1);
    // The killing hit still counts as damage, and the two after death do not: neither event may
    // fire again.
    EXPECT_EQ(damaged, 2);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 0.0f);

    // The dead neither walk nor look; the view sinks to the ground.
    const glm::vec3 at = feet(rig);
    rig.input->moveY = 1.0f;
    rig.input->lookX = 10.0f;
    // Long enough for the camera to sink, while the body itself must stay exactly where it died.
    run(1.5);
    EXPECT_NEAR(glm::length(feet(rig) - at), 0.0f, 1e-3f);
    EXPECT_NEAR(deltaAngle(0.0f, rig.object->transform().eulerAngles().y), 0.0f, 1e-3f);
    EXPECT_LT(rig.camera->transform().localPosition().y, 0.5f);
}

TEST_F(FpsPlayerTest, OperationsLevelContentBinds) {
    // Has to run before the lookup, which finds the type and its operations by name in the shared
    // registry.
    registerKitPlayerTypes(TypeRegistry::global());
    PlayerRig rig = standing();
    const TypeInfo* type = TypeRegistry::global().find("FpsPlayer");
    ASSERT_NE(type, nullptr);
    const OperationInfo* damage = type->operation("applyDamage");
    ASSERT_NE(damage, nullptr);
    // Content can pass just one number through this operation, with no attacker and no melee flag.
    EXPECT_EQ(damage->argument(), ArgumentKind::Float);
    damage->invoke(*rig.player, Argument(25.0f));
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 75.0f);

    // The fade from black runs in real time, paused game or not.
    const OperationInfo* fade = type->operation("fadeIn");
    ASSERT_NE(fade, nullptr);
    // A tiny scale stands for a paused game, so a fade driven by scaled time would hardly move.
    world->time().setTimeScale(0.0000001f);
    fade->invoke(*rig.player, Argument(1.5f));
    // The screen is opaque as soon as the call returns, with no step between, so no frame of the
    // scene can show before the fade.
    EXPECT_NEAR(ScreenFader::of(*world).overlay().a, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(ScreenFader::of(*world).overlay())), 0.0f, 1e-4f) << "black";
    // Half of the 1.5 s fade, so half of the alpha; the 0.8 s after it go just past the end.
    run(0.75);
    EXPECT_NEAR(ScreenFader::of(*world).overlay().a, 0.5f, 0.05f);
    run(0.8);
    EXPECT_FLOAT_EQ(ScreenFader::of(*world).overlay().a, 0.0f);
}

struct FactorCase {
    const char* name;
    // Tells a missing entry from a stored 0; both are expected to leave the normal 100 points.
    bool stored;
    int factor;
    float expected;
};

class HealthFactorTest : public FpsPlayerTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(HealthFactorTest, MultipliesBothHitPointsAtAwake) {
    const FactorCase& c = GetParam();
    // The factor is read when the player awakes, so it has to be stored before the rig is created.
    if (c.stored) world->prefs().setInt("HealthmultiplyFactor", c.factor);
    PlayerRig rig = player();
    EXPECT_FLOAT_EQ(rig.player->hitPoints, c.expected);
    EXPECT_FLOAT_EQ(rig.player->maximumHitPoints, c.expected);
    // 150 points kill a player with 100 and leave one with 200 at 50, so the factor is shown to
    // matter in play and not just in the field.
    rig.player->applyDamage(150.0f, nullptr, false);
    EXPECT_EQ(rig.player->dead(), c.expected <= 150.0f);
}

INSTANTIATE_TEST_SUITE_P(Factors, HealthFactorTest,
                         ::testing::Values(FactorCase{"none", false, 0, 100.0f}, FactorCase{"one", true, 1, 100.0f},
                                           FactorCase{"double", true, 2, 200.0f},
                                           FactorCase{"zeroIsNotDeath", true, 0, 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Slow motion

TEST_F(FpsPlayerTest, SlowMotionScalesTimeAndStepTogetherForRealSeconds) {
    PlayerRig rig = standing();
    rig.player->startSlowMotion(1.0f);
    EXPECT_FLOAT_EQ(world->time().timeScale(), rig.player->bulletTimeScale);
    // The fixed step shrinks with the time scale, so physics still takes as many steps per real
    // second and slow motion does not look jerky.
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime(), kKitStep * rig.player->bulletTimeScale);

    // A walking player covers a slowed distance meanwhile.
    rig.input->moveY = 1.0f;
    const glm::vec3 from = feet(rig);
    run(0.9);
    EXPECT_TRUE(SlowMotion::of(*world).active());
    // Real seconds times walking speed times the scale: run counts unscaled time, while the player
    // moves in scaled time.
    EXPECT_NEAR(feet(rig).z - from.z, 0.9f * 4.0f * rig.player->bulletTimeScale, 0.15f);
    // 1.1 real seconds have passed in total, just over the 1.0 asked for. Counted in scaled time,
    // the effect would still be on.
    run(0.2);
    EXPECT_FALSE(SlowMotion::of(*world).active());
    EXPECT_FLOAT_EQ(world->time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime(), kKitStep);
}

TEST_F(FpsPlayerTest, SlowMotionLeavesATimeScaleSomeoneElseSet) {
    PlayerRig rig = standing();
    rig.player->startSlowMotion(0.5f);
    // The scale no longer holds the value that slow motion set, which is how it can tell that
    // another owner has taken over. Restoring 1 at the end would unpause the game.
    world->time().setTimeScale(0.0000001f); // the game pauses meanwhile
    run(1.0);
    EXPECT_FLOAT_EQ(world->time().timeScale(), 0.0000001f);
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime(), kKitStep) << "the step it set is still its own to restore";
}

TEST_F(FpsPlayerTest, BulletTimeTogglesOnItsPressAndEndsByItself) {
    PlayerRig rig = standing();
    rig.input->bulletTimePress = true;
    world->step(kKitStep);
    // The press is a toggle, so it must be down for one step only; a second step with it set would
    // switch the effect off again.
    rig.input->bulletTimePress = false;
    EXPECT_FLOAT_EQ(world->time().timeScale(), rig.player->bulletTimeScale);
    // Shorter than the effect's own length, otherwise it would have ended by itself and the next
    // press would start a new one.
    run(1.0);
    rig.input->bulletTimePress = true;
    world->step(kKitStep);
    rig.input->bulletTimePress = false;
    EXPECT_FLOAT_EQ(world->time().timeScale(), 1.0f) << "pressed again: over";

    rig.input->bulletTimePress = true;
    world->step(kKitStep);
    rig.input->bulletTimePress = false;
    // The third press gets the full length again; if the second already used up earlier were
    // counted, time would be back to normal by now.
    run(rig.player->bulletTimeSeconds - 0.2);
    EXPECT_LT(world->time().timeScale(), 1.0f);
    // Ends 0.1 s past the full length, without another press.
    run(0.3);
    EXPECT_FLOAT_EQ(world->time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(world->time().fixedDeltaTime(), kKitStep);
}

// --- Held still

enum class Hold { Disabled, Paused, Restarting };

class HeldPlayerTest : public FpsPlayerTest, public ::testing::WithParamInterface<Hold> {};

TEST_P(HeldPlayerTest, NeitherMovesNorLooks) {
    PlayerRig rig = standing();
    switch (GetParam()) {
    case Hold::Disabled: rig.player->setEnabled(false); break;
    case Hold::Paused: rig.player->paused = true; break;
    case Hold::Restarting: rig.player->restarting = true; break;
    }
    const glm::vec3 at = feet(rig);
    // Asks for walking, jumping, looking and crouching all at once, so that each kind of input is
    // shown to be ignored.
    rig.input->moveY = 1.0f;
    rig.input->jumpPress = true;
    rig.input->lookX = 20.0f;
    rig.input->lookY = 10.0f;
    rig.input->crouchHold = true;
    run(1.0);
    EXPECT_NEAR(glm::length(feet(rig) - at), 0.0f, 1e-4f);
    EXPECT_NEAR(deltaAngle(0.0f, rig.object->transform().eulerAngles().y), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.player->pitch(), 0.0f);
    EXPECT_EQ(rig.player->stance(), FpsStance::Standing);
    // The bob has to follow the body's real movement: the input still asks to walk, yet nothing
    // moves.
    EXPECT_NEAR(glm::length(rig.fpsCamera->bobOffset()), 0.0f, 1e-4f) << "no bob from a standing body";

    // Let go: it walks again.
    rig.player->setEnabled(true);
    rig.player->paused = rig.player->restarting = false;
    rig.input->jumpPress = false;
    rig.input->crouchHold = false;
    // The look is cleared before it walks, otherwise the player would turn and its path would no
    // longer run along z.
    rig.input->lookX = rig.input->lookY = 0.0f;
    run(0.5);
    // Half a second at 4 m/s is 2 m, so 1 m is a generous lower limit for getting under way.
    EXPECT_GT(feet(rig).z - at.z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldPlayerTest, ::testing::Values(Hold::Disabled, Hold::Paused, Hold::Restarting),
                         [](const auto& info) {
                             switch (info.param) {
                             case Hold::Disabled: return std::string("disabled");
                             case Hold::Paused: return std::string("paused");
                             case Hold::Restarting: return std::string("restarting");
                             }
                             // Needed because an enum can hold a value outside its named ones, so
                             // the switch alone does not return on all paths.
                             return std::string("unknown");
                         });

// Every one-frame flag of the record, as the schema lists them, is cleared; holds and axes stay.
TEST(FpsInputTest, ClearPressesClearsEveryOneFrameFlagAndOnlyThose) {
    registerKitPlayerTypes(TypeRegistry::global());
    World world;
    FpsInput& input = world.createObject("Player").addComponent<FpsInput>();
    const TypeInfo& type = *FpsInput::staticTypeInfo();
    // One-frame flags are told apart by name. usePressUp ends in neither suffix and has to be
    // listed by itself; a new one-frame flag must follow the naming or be added here.
    const auto oneFrame = [](const std::string& name) {
        return name.ends_with("Press") || name.ends_with("Down") || name == "usePressUp";
    };
    // Builds a record with each flag true and each other field 0.5, so a value that is cleared by
    // mistake is visible.
    nlohmann::json all = nlohmann::json::object();
    int flags = 0;
    for (const FieldInfo* field : type.fields()) {
        if (field->kind() == FieldKind::Bool) {
            all[field->name()] = true;
            ++flags;
        } else {
            all[field->name()] = 0.5f;
        }
    }
    // The count makes the test fail when a flag is added or removed, so that someone decides
    // whether clearPresses should handle it.
    EXPECT_EQ(flags, 44) << "the record's flags";
    std::vector<LoadError> errors;
    FieldRead read("test", errors);
    type.readFields(input, all, read);
    // If the values had not been read in, the flags would be false from the start and the check
    // for clearing would prove nothing.
    ASSERT_TRUE(errors.empty());

    input.clearPresses();
    const nlohmann::json after = type.writeFields(input);
    for (const FieldInfo* field : type.fields()) {
        const std::string& name = field->name();
        if (field->kind() == FieldKind::Bool) {
            // One-frame flags must now be false and held ones still true, which is the opposite of
            // oneFrame in both cases.
            EXPECT_EQ(after[name].get<bool>(), !oneFrame(name)) << name;
        } else {
            EXPECT_FLOAT_EQ(after[name].get<float>(), 0.5f) << name;
        }
    }
}

} // namespace
} // namespace df::test
