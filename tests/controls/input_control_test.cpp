// InputControl on the real touch-input kit, driven by its scripted source through the shipped input map:
// the start-up walk, the direction buttons, the stick dead zones and the look curve at two frame rates,
// sprint, the one-frame press flags and the direction pad, the look permission, the restarting gate, the
// schema, and the kit's player walking from the record.
#include "controls/input_control.h"

#include "controls/controls_types.h"
#include "mission/gameplay_script_handler.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/kit_scene.h"
#include "progress/my_game_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kStep = test::kKitStep; // 50 frames a second unless a test says otherwise

// A headless kit world with a floor, the touch-input kit reading assets/input.json from a script, and the
// player object: a character controller, InputControl and, unless left out, the kit's FpsPlayer. The
// mission controller, bare of its dialogs and levels, is there unless left out.
struct ControlScene {
    explicit ControlScene(bool withPlayer = true, bool withMission = true) {
        log::setEcho(false);
        log::clearCaptured();
        world = test::makeKitWorld();
        MyGameConstants::bindStore(&world->prefs()); // the mission controller keeps the player's progress there
        input = &TouchInput::of(*world);
        EXPECT_TRUE(input->loadMap(std::filesystem::path(DF_SOURCE_DIR) / "assets" / "input.json"));
        script = &input->script();
        test::makeBox(*world, "Floor", {0.0f, -0.5f, 0.0f}, {test::kKitFloorSize, 1.0f, test::kKitFloorSize});

        world->beginBatch();
        object = &world->createObject("Player");
        object->setTag("Player");
        auto& controller = object->addComponent<CharacterController>();
        controller.radius = 0.4f;
        controller.height = 1.8f;
        controller.center = {0.0f, 0.9f, 0.0f};
        control = &object->addComponent<InputControl>();
        if (withPlayer) player = &object->addComponent<FpsPlayer>();
        if (withMission) mission = &world->createObject("Mission").addComponent<Gameplay_Script_Handler>();
        world->endBatch();
    }
    ~ControlScene() {
        world.reset();
        MyGameConstants::bindStore(nullptr);
        log::setEcho(true);
    }

    // The player reads each look delta once and clears it from the record; a paused player reads nothing, so
    // the tests of the mapping alone see the record as the mapping left it.
    void holdPlayer() { player->paused = true; }

    std::uint64_t next() const { return world->time().frameCount() + 1; }
    void frames(int n, float dt = kStep) { world->runFrames(n, dt); }
    // Past the one scaled second of forced forward movement at a time scale of 1.
    void pastStartupWalk() { world->runSeconds(1.1, kStep); }

    std::unique_ptr<World> world;
    TouchInput* input = nullptr;
    ScriptedInput* script = nullptr;
    GameObject* object = nullptr;
    InputControl* control = nullptr;
    FpsPlayer* player = nullptr;
    Gameplay_Script_Handler* mission = nullptr;
};

TEST(InputControl, ReadsFullForwardForOneScaledSecondAfterStartUnlessBackIsHeld) {
    const struct {
        float timeScale;
        bool holdBack;
        float walkMoveY; // moveY during the walk
        bool walkSprint;
    } cases[] = {
        {1.0f, false, 1.0f, true},
        {0.5f, false, 1.0f, true},
        {1.0f, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << (c.holdBack ? ", Back held" : ""));
        ControlScene scene;
        scene.world->time().setTimeScale(c.timeScale);
        if (c.holdBack) scene.script->pressKey(1, "s");
        const float step = kStep / c.timeScale; // real seconds per 0.02 s of game time

        scene.frames(45, step); // 0.9 s of game time
        EXPECT_FLOAT_EQ(scene.control->moveInput.y, 1.0f);
        EXPECT_FLOAT_EQ(scene.control->moveY, c.walkMoveY);
        EXPECT_EQ(scene.control->sprintHold, c.walkSprint);

        scene.frames(10, step); // 1.1 s
        if (c.holdBack) {
            EXPECT_FLOAT_EQ(scene.control->moveY, -1.0f);
        } else {
            EXPECT_FLOAT_EQ(scene.control->moveInput.y, 0.0f);
            EXPECT_FLOAT_EQ(scene.control->moveY, 0.0f);
            EXPECT_FALSE(scene.control->sprintHold);
        }
    }
}

TEST(InputControl, TheKitPlayerSprintsForwardFromTheRecordDuringTheWalkAndStopsAfter) {
    ControlScene scene;
    scene.world->runSeconds(0.5, kStep);
    const glm::vec3 during = scene.object->transform().position();
    EXPECT_GT(during.z, 0.8f * 0.5f * scene.player->sprintSpeed) << "the walk is read, and as a sprint";
    EXPECT_NEAR(during.x, 0.0f, 0.01f);

    scene.world->runSeconds(0.7, kStep);
    const glm::vec3 after = scene.object->transform().position();
    scene.world->runSeconds(0.5, kStep);
    EXPECT_NEAR(scene.object->transform().position().z, after.z, 0.01f);
}

// After the walk: the direction buttons (from the gamepad's pad, which leaves the move stick alone) and
// the move stick through the dead zone, added and clamped, and the sprint thresholds on the result.
TEST(InputControl, DirectionButtonsAndTheMoveStickMakeClampedMovementAndSprint) {
    const struct {
        const char* what;
        std::vector<std::string> pad; // gamepad buttons held
        glm::vec2 stick;
        float moveXButton, moveYButton;
        glm::vec2 moveInput;
        float moveX, moveY;
        bool sprint;
    } cases[] = {
        {"Left and Right", {"dpleft", "dpright"}, {0.0f, 0.0f}, 0, 0, {0, 0}, 0, 0, false},
        {"Left alone", {"dpleft"}, {0.0f, 0.0f}, -1, 0, {0, 0}, -1, 0, true},
        {"Forward and the stick fully forward", {"dpup"}, {0.0f, 1.0f}, 0, 1, {0, 1}, 0, 1, true},
        {"Forward and Back", {"dpup", "dpdown"}, {0.0f, 0.0f}, 0, 0, {0, 0}, 0, 0, false},
        {"Back against the stick at 0.6", {"dpdown"}, {0.0f, 0.6f}, 0, -1, {0, 0.5f}, 0, -0.5f, false},
        {"stick at 0.19", {}, {0.0f, 0.19f}, 0, 0, {0, 0}, 0, 0, false},
        {"stick at 0.6 ahead", {}, {0.0f, 0.6f}, 0, 0, {0, 0.5f}, 0, 0.5f, false},
        {"stick at 0.6 right", {}, {0.6f, 0.0f}, 0, 0, {0.5f, 0}, 0.5f, 0, false},
        {"walking backwards at 0.9", {}, {0.0f, -0.92f}, 0, 0, {0, -0.9f}, 0, -0.9f, true},
        {"forward at 0.875", {}, {0.0f, 0.9f}, 0, 0, {0, 0.875f}, 0, 0.875f, true},
        {"forward at 0.8", {}, {0.0f, 0.84f}, 0, 0, {0, 0.8f}, 0, 0.8f, false},
        {"sideways at 0.9", {}, {0.92f, 0.0f}, 0, 0, {0.9f, 0}, 0.9f, 0, false},
        {"sideways left at 0.9", {}, {-0.92f, 0.0f}, 0, 0, {-0.9f, 0}, -0.9f, 0, false},
        {"sideways left at 0.96", {}, {-0.968f, 0.0f}, 0, 0, {-0.96f, 0}, -0.96f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlScene scene;
        scene.pastStartupWalk();
        const auto at = scene.next();
        for (const std::string& button : c.pad) scene.script->pressGamepadButton(at, button);
        scene.script->setGamepadAxis(at, "leftx", c.stick.x).setGamepadAxis(at, "lefty", c.stick.y);
        scene.frames(1);

        const InputControl& ic = *scene.control;
        EXPECT_FLOAT_EQ(ic.moveXButton, c.moveXButton);
        EXPECT_FLOAT_EQ(ic.moveYButton, c.moveYButton);
        EXPECT_NEAR(ic.moveInput.x, c.moveInput.x, 1e-5f);
        EXPECT_NEAR(ic.moveInput.y, c.moveInput.y, 1e-5f);
        EXPECT_NEAR(ic.moveX, c.moveX, 1e-5f);
        EXPECT_NEAR(ic.moveY, c.moveY, 1e-5f);
        EXPECT_EQ(ic.sprintHold, c.sprint);
    }
}

// The look stick: v·|v| scaled to the frame rate, then the dead zone on the curved value (0.4 passes the
// input map's dead zone but curves to 0.16, inside ours).
TEST(InputControl, TheLookStickIsCurvedToTheFrameRateThenDeadZoned) {
    const struct {
        float fps;
        glm::vec2 stick;
        float accelerated; // AccelerateInput(stick.x or, when x is 0, stick.y)
        glm::vec2 look;
    } cases[] = {
        {60, {0.5f, 0.0f}, 0.25f, {0.0625f, 0.0f}},    // (0.25 - 0.2) / 0.8
        {60, {-0.5f, 0.0f}, -0.25f, {-0.0625f, 0.0f}}, // the curve keeps the sign
        {60, {1.0f, 0.0f}, 1.0f, {1.0f, 0.0f}},        // full deflection stays 1
        {60, {0.0f, -1.0f}, -1.0f, {0.0f, -1.0f}},     // the vertical axis
        {60, {0.4f, 0.0f}, 0.16f, {0.0f, 0.0f}},       // curved into the dead zone
        {30, {1.0f, 0.0f}, 2.0f, {2.25f, 0.0f}},       // twice the frame time, twice the turn before the dead zone
        {30, {0.5f, 0.0f}, 0.5f, {0.375f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, stick (" << c.stick.x << ", " << c.stick.y << ")");
        ControlScene scene;
        scene.holdPlayer();
        scene.script->setGamepadAxis(1, "rightx", c.stick.x).setGamepadAxis(1, "righty", c.stick.y);
        scene.frames(10, 1.0f / c.fps);

        const InputControl& ic = *scene.control;
        EXPECT_NEAR(ic.AccelerateInput(c.stick.x != 0.0f ? c.stick.x : c.stick.y), c.accelerated, 1e-4f);
        EXPECT_NEAR(ic.lookInput.x, c.look.x, 1e-4f);
        EXPECT_NEAR(ic.lookInput.y, c.look.y, 1e-4f);
        EXPECT_NEAR(ic.lookX, c.look.x, 1e-4f) << "no swipe: the look delta is the stick's";
        EXPECT_NEAR(ic.lookY, c.look.y, 1e-4f);
    }
}

// The swipe look delta (mouse motion, 0.1 look units a pixel in the map) and the stick add up.
TEST(InputControl, SwipeAndLookStickAddUpInTheLookDelta) {
    ControlScene scene;
    scene.holdPlayer();
    const auto at = scene.next();
    scene.script->setGamepadAxis(at, "rightx", 1.0f).moveMouse(at + 9, {30.0f, -20.0f});
    scene.frames(10, 1.0f / 60.0f);
    EXPECT_NEAR(scene.control->lookX, 3.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(scene.control->lookY, -2.0f, 1e-4f);
    scene.frames(1, 1.0f / 60.0f);
    EXPECT_NEAR(scene.control->lookX, 1.0f, 1e-4f) << "a delta of one frame, not a position";
    EXPECT_NEAR(scene.control->lookY, 0.0f, 1e-4f);
}

TEST(InputControl, LookHoldsItsLastValuesWhileTheMissionControllerForbidsIt) {
    ControlScene scene;
    scene.holdPlayer();
    scene.script->moveMouse(scene.next(), {30.0f, 20.0f});
    scene.frames(1);
    ASSERT_NEAR(scene.control->lookX, 3.0f, 1e-4f);

    scene.mission->allowMouseInput = false;
    scene.script->moveMouse(scene.next(), {100.0f, -40.0f}).setGamepadAxis(scene.next(), "rightx", 1.0f);
    scene.frames(3);
    EXPECT_NEAR(scene.control->lookX, 3.0f, 1e-4f);
    EXPECT_NEAR(scene.control->lookY, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(scene.control->moveY, 1.0f) << "only look is held back";

    scene.mission->allowMouseInput = true;
    scene.script->setGamepadAxis(scene.next(), "rightx", 0.0f);
    scene.frames(1);
    EXPECT_NEAR(scene.control->lookX, 0.0f, 1e-4f);
    EXPECT_NEAR(scene.control->lookY, 0.0f, 1e-4f);
}

TEST(InputControl, WithoutAMissionControllerLookIsNeverWrittenAndTheRestWorks) {
    ControlScene scene(true, false);
    ASSERT_EQ(Gameplay_Script_Handler::gsh, nullptr);
    scene.script->moveMouse(scene.next(), {50.0f, 50.0f}).pressKey(scene.next(), "c");
    scene.script->setGamepadAxis(scene.next(), "rightx", 1.0f);
    scene.frames(3);
    EXPECT_FLOAT_EQ(scene.control->lookX, 0.0f);
    EXPECT_FLOAT_EQ(scene.control->lookY, 0.0f);
    EXPECT_NEAR(scene.control->lookInput.x, 1.25f, 1e-4f) << "full deflection at 50 fps";
    EXPECT_TRUE(scene.control->crouchHold);
    EXPECT_FLOAT_EQ(scene.control->moveY, 1.0f);
}

TEST(InputControl, WithSwipeDisabledOnlyASwipeOnBothAxesUpdatesLook) {
    ControlScene scene;
    scene.holdPlayer();
    scene.control->SwipeEnabled = false;
    const struct {
        glm::vec2 pixels;
        glm::vec2 look; // after the frame
    } frames[] = {
        {{30.0f, 20.0f}, {3.0f, 2.0f}},
        {{50.0f, 0.0f}, {3.0f, 2.0f}}, // a purely horizontal swipe
        {{0.0f, 0.0f}, {3.0f, 2.0f}},
        {{-10.0f, 40.0f}, {-1.0f, 4.0f}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "swipe (" << f.pixels.x << ", " << f.pixels.y << ")");
        scene.script->moveMouse(scene.next(), f.pixels);
        scene.frames(1);
        EXPECT_NEAR(scene.control->lookX, f.look.x, 1e-4f);
        EXPECT_NEAR(scene.control->lookY, f.look.y, 1e-4f);
    }
}

// A look value the mapping leaves in place (look not allowed, a one-axis swipe with swiping off) must not
// keep turning the player: the player takes each delta once.
TEST(InputControl, ALookValueLeftOnTheRecordTurnsThePlayerOnce) {
    ControlScene scene;
    scene.control->SwipeEnabled = false;
    scene.script->moveMouse(scene.next(), {30.0f, 20.0f});
    scene.frames(1);
    const float turned = scene.object->transform().eulerAngles().y;
    EXPECT_NEAR(deltaAngle(0.0f, turned), 3.0f * scene.player->lookSensitivity, 1e-3f);
    scene.script->moveMouse(scene.next(), {50.0f, 0.0f}); // one axis only: the mapping leaves look alone
    scene.frames(5);
    EXPECT_NEAR(scene.object->transform().eulerAngles().y, turned, 1e-3f);
    scene.mission->allowMouseInput = false;
    scene.frames(5);
    EXPECT_NEAR(scene.object->transform().eulerAngles().y, turned, 1e-3f);
}

TEST(InputControl, UseIsPressedInItsFirstFrameHeldThroughoutAndUpInTheFrameOfRelease) {
    ControlScene scene;
    scene.frames(2);
    const auto at = scene.next();
    scene.script->pressKey(at, "f").releaseKey(at + 3, "f");
    const struct {
        bool press, hold, up;
    } expected[] = {
        {true, true, false}, {false, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        scene.frames(1);
        EXPECT_EQ(scene.control->usePress, expected[i].press);
        EXPECT_EQ(scene.control->useHold, expected[i].hold);
        EXPECT_EQ(scene.control->usePressUp, expected[i].up);
    }
}

// Every went-down control feeds its own flag, true in the press frame only and nowhere else.
TEST(InputControl, EachPressFlagIsTrueInThePressFrameOfItsOwnControlOnly) {
    struct Case {
        const char* key; // a key, or "mouse0"/"mouse1"
        bool FpsInput::*flag;
    };
    const Case cases[] = {
        {"mouse0", &FpsInput::firePress},
        {"mouse1", &FpsInput::zoomPress},
        {"r", &FpsInput::reloadPress},
        {"b", &FpsInput::fireModePress},
        {"space", &FpsInput::jumpPress},
        {"f", &FpsInput::usePress},
        {"v", &FpsInput::toggleCameraDown},
        {"k", &FpsInput::deadzonePress},
        {"x", &FpsInput::meleePress},
        {"l", &FpsInput::flashlightPress},
        {"h", &FpsInput::holsterPress},
        {"t", &FpsInput::dropPress},
        {"left shift", &FpsInput::bulletTimePress},
        {"f1", &FpsInput::helpPress},
        {"tab", &FpsInput::menuPress},
        {"p", &FpsInput::pausePress},
        {"]", &FpsInput::selectNextPress},
        {"[", &FpsInput::selectPrevPress},
        {"n", &FpsInput::selectGrenPress},
        {"1", &FpsInput::selectWeap1Press},
        {"2", &FpsInput::selectWeap2Press},
        {"3", &FpsInput::selectWeap3Press},
        {"4", &FpsInput::selectWeap4Press},
        {"5", &FpsInput::selectWeap5Press},
        {"6", &FpsInput::selectWeap6Press},
        {"7", &FpsInput::selectWeap7Press},
        {"8", &FpsInput::selectWeap8Press},
        {"9", &FpsInput::selectWeap9Press},
        {"0", &FpsInput::selectWeap0Press},
    };
    ControlScene scene;
    scene.frames(1);
    const InputControl& ic = *scene.control;
    auto pressed = [&] {
        std::vector<std::string> on;
        for (const Case& c : cases)
            if (ic.*c.flag) on.emplace_back(c.key);
        return on;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        const auto at = scene.next();
        if (key.starts_with("mouse")) {
            const int button = key.back() - '0';
            scene.script->pressMouse(at, button).releaseMouse(at + 2, button);
        } else {
            scene.script->pressKey(at, key).releaseKey(at + 2, key);
        }
        scene.frames(1);
        EXPECT_EQ(pressed(), std::vector<std::string>{key});
        scene.frames(1);
        EXPECT_TRUE(pressed().empty()) << "still held, no longer pressed";
        scene.frames(1);
    }
}

// Every held control feeds its own flag while down, the triggers past 0.1 count as Fire and Zoom, and the
// wheel is this frame's notches.
TEST(InputControl, EachHoldFlagFollowsItsOwnControlAndTheTriggersCountAsFireAndZoom) {
    struct Case {
        const char* what;
        const char* key;     // a key, "mouse0"/"mouse1", or empty
        const char* trigger; // a gamepad trigger, or empty
        float travel;
        bool InputControl::*flag; // null: no hold at all
    };
    const Case cases[] = {
        {"Fire", "mouse0", "", 0, &InputControl::fireHold},
        {"Zoom", "mouse1", "", 0, &InputControl::zoomHold},
        {"right trigger at 0.2", "", "righttrigger", 0.2f, &InputControl::fireHold},
        {"right trigger at 0.05", "", "righttrigger", 0.05f, nullptr},
        {"left trigger at 0.5", "", "lefttrigger", 0.5f, &InputControl::zoomHold},
        {"Jump", "space", "", 0, &InputControl::jumpHold},
        {"Crouch", "c", "", 0, &InputControl::crouchHold},
        {"Prone", "z", "", 0, &InputControl::proneHold},
        {"Lean Left", "q", "", 0, &InputControl::leanLeftHold},
        {"Lean Right", "e", "", 0, &InputControl::leanRightHold},
        {"Use", "f", "", 0, &InputControl::useHold},
        {"Toggle Camera", "v", "", 0, &InputControl::toggleCameraHold},
        {"Throw Grenade", "g", "", 0, &InputControl::grenadeHold},
        {"Left", "a", "", 0, &InputControl::leftHold},
        {"Right", "d", "", 0, &InputControl::rightHold},
        {"Forward", "w", "", 0, &InputControl::forwardHold},
        {"Back", "s", "", 0, &InputControl::backHold},
    };
    ControlScene scene;
    scene.frames(1);
    const InputControl& ic = *scene.control;
    // A flag by the first case that names it.
    auto nameOf = [&](bool InputControl::*flag) -> std::string {
        for (const Case& c : cases)
            if (c.flag == flag) return c.what;
        return {};
    };
    auto held = [&] {
        std::vector<std::string> on;
        for (const Case& c : cases)
            if (c.flag && ic.*c.flag && nameOf(c.flag) == c.what) on.emplace_back(c.what);
        return on;
    };
    auto heldName = [&](const Case& c) {
        return c.flag ? std::vector<std::string>{nameOf(c.flag)} : std::vector<std::string>{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = c.key;
        const auto at = scene.next();
        if (key.starts_with("mouse")) {
            const int button = key.back() - '0';
            scene.script->pressMouse(at, button).releaseMouse(at + 2, button);
        } else if (!key.empty()) {
            scene.script->pressKey(at, key).releaseKey(at + 2, key);
        } else {
            scene.script->setGamepadAxis(at, c.trigger, c.travel).setGamepadAxis(at + 2, c.trigger, 0.0f);
        }
        for (int frame = 0; frame < 2; ++frame) {
            scene.frames(1);
            EXPECT_EQ(held(), heldName(c)) << "frame " << frame;
        }
        scene.frames(1);
        EXPECT_TRUE(held().empty()) << "released";
    }

    scene.script->scroll(scene.next(), 2.0f);
    scene.frames(1);
    EXPECT_NEAR(ic.mouseWheel, 0.2f, 1e-5f);
    scene.frames(1);
    EXPECT_FLOAT_EQ(ic.mouseWheel, 0.0f);
}

TEST(InputControl, TheDirectionPadIsPressedInTheFirstFrameOfADirectionAndHeldThroughIt) {
    ControlScene scene;
    scene.frames(1);
    const auto at = scene.next();
    scene.script->pressGamepadButton(at, "dpright").releaseGamepadButton(at + 3, "dpright");
    const struct { bool press, hold; } right[] = {{true, true}, {false, true}, {false, true}, {false, false}};
    for (std::size_t i = 0; i < std::size(right); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        scene.frames(1);
        EXPECT_EQ(scene.control->xboxDpadRightPress, right[i].press);
        EXPECT_EQ(scene.control->xboxDpadRightHold, right[i].hold);
        EXPECT_FALSE(scene.control->xboxDpadLeftHold);
        EXPECT_FALSE(scene.control->xboxDpadLeftPress);
    }
}

// Turning the pad straight to the other side clears the first side's latch, so coming back presses it
// again; the side turned away from keeps its press flag until the pad reads it or the centre again.
TEST(InputControl, TurningTheDirectionPadOverPressesEachSideAgain) {
    ControlScene scene;
    scene.frames(1);
    const std::uint64_t at = scene.next();
    scene.script->pressGamepadButton(at, "dpup")
        .releaseGamepadButton(at + 2, "dpup")
        .pressGamepadButton(at + 2, "dpdown")
        .releaseGamepadButton(at + 3, "dpdown")
        .pressGamepadButton(at + 3, "dpup")
        .releaseGamepadButton(at + 4, "dpup");
    const struct {
        bool upPress, upHold, downPress, downHold;
    } expected[] = {
        {true, true, false, false}, {false, true, false, false},  {false, false, true, true},
        {true, true, true, false},  {false, false, false, false},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        scene.frames(1);
        EXPECT_EQ(scene.control->xboxDpadUpPress, expected[i].upPress);
        EXPECT_EQ(scene.control->xboxDpadUpHold, expected[i].upHold);
        EXPECT_EQ(scene.control->xboxDpadDownPress, expected[i].downPress);
        EXPECT_EQ(scene.control->xboxDpadDownHold, expected[i].downHold);
    }
}

TEST(InputControl, WhileThePlayerRestartsOnlyFireHoldIsClearedAndTheRecordKeepsTheRest) {
    ControlScene scene;
    scene.pastStartupWalk();
    const auto at = scene.next();
    scene.script->pressMouse(at, 0).pressKey(at, "c").pressKey(at, "w");
    scene.frames(5);
    ASSERT_TRUE(scene.control->fireHold);
    ASSERT_TRUE(scene.control->crouchHold);
    const float moveY = scene.control->moveY;
    ASSERT_GT(moveY, 0.0f);

    scene.player->restarting = true;
    scene.script->releaseKey(scene.next(), "c").releaseKey(scene.next(), "w").pressKey(scene.next() + 1, "r");
    scene.frames(2); // Reload goes down in the second
    EXPECT_FALSE(scene.control->fireHold) << "Fire is still held";
    EXPECT_TRUE(scene.control->crouchHold);
    EXPECT_FLOAT_EQ(scene.control->moveY, moveY);
    EXPECT_FALSE(scene.control->reloadPress);

    scene.player->restarting = false;
    scene.frames(1);
    EXPECT_TRUE(scene.control->fireHold);
    EXPECT_FALSE(scene.control->crouchHold);
}

TEST(InputControl, WithoutAPlayerControllerNothingButFireHoldIsWritten) {
    ControlScene scene(false, true);
    scene.control->fireHold = true;
    log::clearCaptured();
    scene.script->pressMouse(scene.next(), 0).pressKey(scene.next(), "c").moveMouse(scene.next(), {30.0f, 20.0f});
    scene.frames(3);
    EXPECT_FALSE(scene.control->PlayerComponent);
    EXPECT_FALSE(scene.control->fireHold);
    EXPECT_FALSE(scene.control->crouchHold);
    EXPECT_FLOAT_EQ(scene.control->moveY, 0.0f) << "not even the start-up walk";
    EXPECT_FLOAT_EQ(scene.control->lookX, 0.0f);
    EXPECT_TRUE(log::captured().empty()) << "nothing is reported";
}

TEST(InputControl, FilesSetItsOwnFieldsAndTheCommandRecordsThroughOneType) {
    TypeRegistry& registry = TypeRegistry::global();
    registerControlsTypes(registry);
    const TypeInfo* type = registry.find("InputControl");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->base(), FpsInput::staticTypeInfo());

    ControlScene scene;
    const nlohmann::json values = {{"deadzone", 0.3}, {"SwipeEnabled", false}, {"lookSensitivity", 2.0}};
    std::vector<LoadError> errors;
    FieldCheck check("Level.json", errors);
    type->checkFields(values, check);
    ASSERT_EQ(errors.size(), 1u) << "lookSensitivity belongs to the player, not the record";
    EXPECT_NE(errors[0].message().find("lookSensitivity"), std::string::npos);

    FieldRead read("Level.json", errors);
    errors.clear();
    type->readFields(*scene.control, {{"deadzone", 0.3}, {"SwipeEnabled", false}, {"moveX", 0.5}}, read);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(scene.control->deadzone, 0.3f);
    EXPECT_FALSE(scene.control->SwipeEnabled);
    EXPECT_FLOAT_EQ(scene.control->moveX, 0.5f);
    const nlohmann::json written = type->writeFields(*scene.control);
    EXPECT_TRUE(written.contains("fireHold"));
    EXPECT_TRUE(written.contains("xboxDpadDownPress"));
    EXPECT_FALSE(written.contains("chapie"));

    // The dead zone read from the file is the one the move stick goes through.
    scene.pastStartupWalk();
    scene.script->setGamepadAxis(scene.next(), "lefty", 0.65f);
    scene.frames(1);
    EXPECT_NEAR(scene.control->moveInput.y, (0.65f - 0.3f) / 0.7f, 1e-5f);
}

} // namespace
} // namespace df
