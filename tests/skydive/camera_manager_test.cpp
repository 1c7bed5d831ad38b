// The follow camera rig on a real world: the states and how they switch, the default state, the eased pivot
// offset, distance and field of view, the look input with its yaw reset and tilt bounds, the held camera,
// smooth follow, the tick that drives the rig, and the obstacle rays against real colliders.
#include "skydive/camera_manager.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/input/input_map.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace df::test {
namespace {

// At the move speed of 5 that the tests below expect, one such frame eases by 5 / 60, a twelfth of
// the remaining way.
constexpr float kFrame = 1.0f / 60.0f;

// Both axes pass mouse motion through at scale 1, so a scripted move of 10 reaches the rig as x =
// 10. If the map does not parse, the failure is recorded and an empty map returned, which keeps
// the errored result from being dereferenced.
InputMap lookMap() {
    auto map = readInputMap(nlohmann::json::parse(R"({
      "buttons": [],
      "axes": [
        {"name": "Mouse X", "mouseMotion": "x", "motionScale": 1},
        {"name": "Mouse Y", "mouseMotion": "y", "motionScale": 1}
      ]
    })"),
                            "look map");
    EXPECT_TRUE(map.ok()) << describe(map.errors());
    return map.ok() ? *map : InputMap{};
}

// The tilt bounds here differ from those of the built default state (-5 and 60), and fields
// without a parameter keep what CameraState gives them.
CameraState state(std::string id, float fov = 40.0f, float z = -6.0f, UpdateType tick = UpdateType::PerFrame) {
    CameraState s;
    s.id = std::move(id);
    s.minAngle = -10.0f;
    s.maxAngle = 30.0f;
    s.cameraFov = fov;
    s.cameraZ = z;
    s.updateType = tick;
    return s;
}

// Measured about the up axis from world forward, so a heading along +x reads as 90 and a pitch
// does not count as yaw.
float yawOf(const Transform& t) { return signedAngle(kForward, t.forward(), kUp); }

// The rig as a scene has it: root (CameraManager) > pivot > holder (z -4) > main camera (60 degrees), and a
// target at the origin. Nothing runs until the first frame.
struct RigScene {
    // The look map goes in before the first frame reads input. The rig component may be added
    // before its pivot chain exists, because the chain is looked up only when the rig starts.
    explicit RigScene(std::uint64_t seed = 1) : world(WorldOptions{.fixedDeltaTime = 0.02f, .seed = seed}) {
        TouchInput::of(world).setMap(lookMap());
        target = &world.createObject("Target");
        root = &world.createObject("Rig");
        rig = &root->addComponent<CameraManager>();
        rig->target = *target;
        pivot = &world.createObject("Pivot", root);
        holder = &world.createObject("Holder", pivot);
        holder->transform().setLocalPosition({0.0f, 0.0f, -4.0f});
        GameObject& lens = world.createObject("Main Camera", holder);
        lens.setTag("MainCamera");
        camera = &lens.addComponent<Camera>();
        camera->fieldOfView = 60.0f;
    }

    // The size goes on the collider and the object is not scaled, so each face lies half a size
    // from the centre: a slab 0.5 deep centred at z -3.25 shows the pivot a face at z -3.
    GameObject& wall(const glm::vec3& centre, const glm::vec3& size, bool trigger = false, int layer = 0) {
        GameObject& o = world.createObject("Wall");
        o.transform().setPosition(centre);
        o.setLayer(layer);
        BoxCollider& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }

    void frames(int n, float delta = kFrame) { world.runFrames(n, delta); }

    // The pointers below refer to objects living in this world. Once a test destroys one of them,
    // its pointer must not be used again.
    World world;
    GameObject* target = nullptr;
    GameObject* root = nullptr;
    GameObject* pivot = nullptr;
    GameObject* holder = nullptr;
    Camera* camera = nullptr;
    CameraManager* rig = nullptr;
};

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Echo and captured lines are shared by the whole process, so lines left by an earlier
        // test would otherwise count in this test's log checks.
        log::setEcho(false);
        log::clearCaptured();
    }
    void TearDown() override { log::setEcho(true); }
};

TEST_F(CameraManagerTest, StartFindsTheChainAndBuildsTheDefaultState) {
    for (const bool addAsNormal : {false, true}) {
        SCOPED_TRACE(addAsNormal ? "addDefualtAsNormal" : "default kept apart");
        RigScene s;
        // Set before the first frame, and different from the rig's usual 60, so the built state is
        // shown to take its field of view from the camera.
        s.camera->fieldOfView = 50.0f;
        s.rig->addDefualtAsNormal = addAsNormal;
        s.rig->lockCursor = addAsNormal;
        s.rig->cameraStates = {state("Dive")};
        s.frames(1);

        EXPECT_EQ(s.rig->pivot.get(), s.pivot);
        EXPECT_EQ(s.rig->cameraTrans.get(), s.holder);
        const CameraState& made = s.rig->defualtState;
        EXPECT_EQ(made.id, "defualt");
        // The look test reads a lowest tilt of 5 in this state, so minAngle acts as the lower
        // limit with its sign reversed, while maxAngle is used as it stands.
        EXPECT_FLOAT_EQ(made.minAngle, -5.0f);
        EXPECT_FLOAT_EQ(made.maxAngle, 60.0f);
        EXPECT_FLOAT_EQ(made.cameraFov, 50.0f);
        EXPECT_FLOAT_EQ(made.cameraZ, -4.0f);
        EXPECT_EQ(made.updateType, UpdateType::PerFrame);
        EXPECT_EQ(s.rig->activeState.id, "defualt");
        EXPECT_EQ(s.rig->activeStateID, "defualt");

        // The built state is never listed as "defualt"; with the flag it is appended as "Normal".
        EXPECT_EQ(s.rig->GetState("defualt"), nullptr);
        ASSERT_EQ(s.rig->cameraStates.size(), addAsNormal ? 2u : 1u);
        // The extra state goes to the end of the list, so the positions of the listed states do
        // not shift.
        EXPECT_EQ(s.rig->cameraStates.front().id, "Dive");
        const CameraState* normal = s.rig->GetState("Normal");
        ASSERT_EQ(normal != nullptr, addAsNormal);
        if (normal) {
            EXPECT_FLOAT_EQ(normal->cameraFov, 50.0f);
            EXPECT_FLOAT_EQ(normal->cameraZ, -4.0f);
        }

        const TouchInput& input = TouchInput::of(s.world);
        EXPECT_EQ(input.pointerLocked(), addAsNormal) << "lockCursor";
        EXPECT_EQ(input.pointerVisible(), !addAsNormal) << "lockCursor";

        // The default is already active after the start, so the rig first moves to another state.
        // Without that, a refused change to "defualt" would look the same as a successful one.
        s.rig->ChangeState("Dive");
        s.rig->ChangeState("defualt");
        EXPECT_EQ(s.rig->activeStateID, "Dive") << "no listed state is called defualt";
    }
}

TEST_F(CameraManagerTest, PrefersTheMainCameraInItsOwnChainToAnEarlierOne) {
    World world(WorldOptions{.seed = 1});
    // The first-person player's camera, made first, tagged as the scene's main camera too.
    GameObject& level = world.createObject("Level");
    GameObject& player = world.createObject("Player", &level);
    GameObject& eye = world.createObject("Player Camera", &player);
    eye.setTag("MainCamera");
    eye.addComponent<Camera>();
    GameObject& root = world.createObject("Rig");
    CameraManager& rig = root.addComponent<CameraManager>();
    GameObject& pivot = world.createObject("Pivot", &root);
    GameObject& holder = world.createObject("Holder", &pivot);
    GameObject& lens = world.createObject("Main Camera", &holder);
    lens.setTag("MainCamera");
    lens.addComponent<Camera>();
    // A precondition of the test: the world's own answer is the player's camera. If it were the
    // rig's, the checks below would pass without showing that the rig prefers its own chain.
    ASSERT_EQ(Camera::main(world), eye.getComponent<Camera>());
    world.runFrames(1, kFrame);
    EXPECT_EQ(rig.pivot.get(), &pivot);
    EXPECT_EQ(rig.cameraTrans.get(), &holder);
}

TEST_F(CameraManagerTest, ChangeStateSwitchesOnlyToAnotherListedState) {
    RigScene s;
    CameraState firstDup = state("Dup", 20.0f);
    CameraState secondDup = state("Dup", 70.0f);
    // The two "Dup" states differ in field of view, 20 against 70, which is how the last check
    // tells them apart.
    s.rig->cameraStates = {state("Dive", 40.0f), state("Near", 30.0f), firstDup, secondDup};
    s.frames(1);
    CameraManager& rig = *s.rig;

    rig.ChangeState("Dive");
    EXPECT_EQ(rig.activeState.id, "Dive");
    EXPECT_EQ(rig.activeStateID, "Dive");
    EXPECT_FLOAT_EQ(rig.activeState.cameraFov, 40.0f);

    // Unknown, differently cased or already active ids change nothing.
    rig.activeState.cameraFov = 41.0f; // marks the active copy: a fresh copy of "Dive" would undo it
    for (const char* id : {"Nowhere", "dive", "", "Dive"}) {
        rig.ChangeState(id);
        EXPECT_EQ(rig.activeStateID, "Dive") << id;
        EXPECT_FLOAT_EQ(rig.activeState.cameraFov, 41.0f) << id;
    }

    // The three-argument form sets both flags even when the state stays.
    rig.ChangeState("Dive", true, true);
    EXPECT_TRUE(rig.isSmoothFollow);
    EXPECT_TRUE(rig.isController);
    EXPECT_FLOAT_EQ(rig.activeState.cameraFov, 41.0f);
    // The id is unknown, so no state changes, yet both flags are cleared: setting them does not
    // depend on finding the state.
    rig.ChangeState("Nowhere", false, false);
    EXPECT_FALSE(rig.isSmoothFollow);
    EXPECT_FALSE(rig.isController);

    // The two-argument form sets only the follow mode.
    rig.isController = true;
    // This time the id is found, so the state and the follow mode change together, while
    // isController keeps the value just given to it.
    rig.ChangeState("Near", true);
    EXPECT_TRUE(rig.isSmoothFollow);
    EXPECT_TRUE(rig.isController);
    EXPECT_EQ(rig.activeStateID, "Near");

    // Of two states with one id, the first is found.
    rig.ChangeState("Dup");
    EXPECT_FLOAT_EQ(rig.activeState.cameraFov, 20.0f);
}

TEST_F(CameraManagerTest, ActiveStateOrTheDefaultsDriveOffsetDistanceAndFieldOfView) {
    struct Case {
        const char* name;
        bool useDefaults;
        float fov;
        float expectedFov;
    };
    const Case cases[] = {
        {"own values", false, 35.0f, 35.0f},
        {"field of view 0 counts as 2", false, 0.0f, 2.0f},
        {"below 1 counts as 2", false, 0.5f, 2.0f},
        {"1 is kept", false, 1.0f, 1.0f},
        {"the default state's values", true, 0.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigScene s;
        // The distance of -6 and the offset below differ from the default's -4 and zero, so the
        // result shows which source was used.
        CameraState wide = state("Wide", c.fov, -6.0f);
        wide.pivotPosition = {0.5f, 1.0f, 0.25f};
        // One switch turns on all three flags. In the last case the state's own field of view of 0
        // would give 2, so reaching 60 proves that the default replaced it.
        wide.useDefualtPosition = wide.useDefualtCameraZ = wide.useDefualtFov = c.useDefaults;
        s.rig->cameraStates = {wide};
        s.frames(1);
        // Starting makes the built default active, so the state is chosen after the first frame.
        s.rig->ChangeState("Wide");
        s.frames(240); // 4 s: the ease (a twelfth of the way per frame) is done to well below 1e-3

        const glm::vec3 offset = c.useDefaults ? glm::vec3(0.0f) : wide.pivotPosition;
        EXPECT_NEAR(glm::length(s.pivot->transform().localPosition() - offset), 0.0f, 1e-3f);
        EXPECT_NEAR(s.holder->transform().localPosition().z, c.useDefaults ? -4.0f : -6.0f, 1e-3f);
        EXPECT_NEAR(s.camera->fieldOfView, c.expectedFov, 1e-3f);
    }
}

TEST_F(CameraManagerTest, FollowsTheTargetPointAtMoveSpeedPerSecond) {
    RigScene s;
    s.rig->targetPosOffset = {0.0f, 2.0f, 0.0f};
    s.rig->holdCamera = true;
    s.frames(1); // starts; the target point is the offset itself
    // The root is put at the target point's height, so the next move of the target leaves only x
    // to cover and y must hold still.
    s.root->transform().setPosition({0.0f, 2.0f, 0.0f});
    s.target->transform().setPosition({12.0f, 0.0f, 0.0f});
    s.frames(1);
    // The stored point is target plus offset, taken whole in one tick; only the root eases toward
    // it, hence the exact comparison.
    EXPECT_EQ(s.rig->targetPosition, glm::vec3(12.0f, 2.0f, 0.0f));
    // 12 units to go at 5 per second for 1/60 s makes 12 * 5 / 60 = 1 unit in this frame.
    EXPECT_NEAR(s.root->transform().position().x, 12.0f * 5.0f * kFrame, 1e-4f);
    EXPECT_NEAR(s.root->transform().position().y, 2.0f, 1e-5f);

    // Without a target the rig goes on easing toward the last point.
    s.world.destroy(*s.target);
    s.frames(300);
    EXPECT_EQ(s.rig->targetPosition, glm::vec3(12.0f, 2.0f, 0.0f));
    EXPECT_NEAR(glm::length(s.root->transform().position() - glm::vec3(12.0f, 2.0f, 0.0f)), 0.0f, 1e-3f);
}

TEST_F(CameraManagerTest, LookInputTurnsTheRootAndTiltsThePivotWithinTheStateBounds) {
    struct Case {
        const char* name;
        bool controller;
        float mouseX;
        float expectedYaw; // lookAngle after one tick
    };
    // The expected angle is the input times the speed of the mode: 10 * 1.5 = 15 for touch and 10
    // * 5.5 = 55 for the controller, with the rig's default speeds.
    for (const Case c : {Case{"touch", false, 10.0f, 15.0f}, Case{"controller", true, 10.0f, 55.0f}}) {
        SCOPED_TRACE(c.name);
        RigScene s;
        // With no smoothing the whole input counts in the tick it arrives, so a single frame gives
        // an exact angle.
        s.rig->turnSmooth = 0.0f;
        s.rig->isController = c.controller;
        s.frames(1);
        // Scripted input is keyed by frame number, and the frame about to run is the current count
        // plus one.
        TouchInput::of(s.world).script().moveMouse(s.world.time().frameCount() + 1, {c.mouseX, 0.0f});
        s.frames(1);
        EXPECT_FLOAT_EQ(s.rig->x, c.mouseX);
        EXPECT_FLOAT_EQ(s.rig->lookAngle, c.expectedYaw);
        // The root turns a twelfth of the way there in a 60 fps frame.
        EXPECT_NEAR(yawOf(s.root->transform()), c.expectedYaw * 5.0f * kFrame, 1e-3f);
    }

    // The default state keeps the tilt within 5 ... 60 degrees; the pivot carries it about its x axis.
    RigScene s;
    s.rig->turnSmooth = 0.0f;
    s.rig->turnSpeed = 1.0f;
    s.frames(1);
    // There was no input, so the tilt of 0 has been raised to the lower bound.
    EXPECT_FLOAT_EQ(s.rig->tiltAngle, 5.0f);
    s.rig->offsetY = -20.0f; // tilt -= speed * y
    s.frames(1);
    // 5 - 1 * (-20) = 25: a negative y tilts further, and the result lies inside the bounds.
    EXPECT_FLOAT_EQ(s.rig->tiltAngle, 25.0f);
    // The pivot shows the full tilt in the same tick, unlike the root's yaw, which eases.
    EXPECT_NEAR(angle(s.pivot->transform().localRotation(), angleAxis(25.0f, kRight)), 0.0f, 1e-2f);
    // The offset still counts in each tick, so without the bound the tilt would reach 25 + 5 * 20
    // = 125.
    s.frames(5);
    EXPECT_FLOAT_EQ(s.rig->tiltAngle, 60.0f);
    // 60 - 200 = -140, which the lower bound brings back to 5.
    s.rig->offsetY = 200.0f;
    s.frames(1);
    EXPECT_FLOAT_EQ(s.rig->tiltAngle, 5.0f);
    EXPECT_FLOAT_EQ(s.rig->offsetY, 200.0f) << "the rig's ticks never ease the offsets";
}

TEST_F(CameraManagerTest, LookSmoothingEasesTheInputOnlyWithAPositiveTime) {
    // The negative time must act like zero, passing the input straight through.
    for (const float smooth : {0.1f, 0.0f, -1.0f}) {
        SCOPED_TRACE(smooth);
        RigScene s;
        s.rig->turnSmooth = smooth;
        // Nothing eases this offset while the rig ticks, so it serves as a steady input of 4 for
        // the smoothing to approach.
        s.rig->offsetX = 4.0f;
        s.frames(1);
        if (smooth > 0.0f) {
            EXPECT_GT(s.rig->smoothX, 0.0f);
            EXPECT_LT(s.rig->smoothX, 4.0f);
            EXPECT_GT(s.rig->smoothXvelocity, 0.0f);
            // 60 frames are one second, ten times the smoothing time of 0.1, which leaves
            // practically nothing of the gap.
            s.frames(60);
            EXPECT_NEAR(s.rig->smoothX, 4.0f, 1e-3f);
            EXPECT_LE(s.rig->smoothX, 4.0f) << "critically damped: no overshoot";
        } else {
            EXPECT_FLOAT_EQ(s.rig->smoothX, 4.0f);
        }
    }
}

TEST_F(CameraManagerTest, YawPastAFullTurnResetsAndTurnsOnlyWhenPositive) {
    struct Case {
        const char* name;
        float start;
        float input;
        float yawAfter; // the root's yaw after the tick, from 90
    };
    // With a turn speed of 1 the sums are 359 + 2 = 361 and -359 - 2 = -361, each just past a full
    // turn. In the first case the root goes from 90 to 90 * (1 - 1/12) = 82.5 in the tick of the
    // reset.
    const Case cases[] = {
        {"past 360: back to 0, turning toward it at once", 359.0f, 2.0f, 90.0f * (1.0f - 5.0f * kFrame)},
        {"past -360: back to 0, no turn in that tick", -359.0f, -2.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigScene s;
        s.rig->turnSmooth = 0.0f;
        s.rig->turnSpeed = 1.0f;
        s.frames(1);
        s.rig->lookAngle = c.start;
        s.rig->offsetX = c.input;
        // Turned by hand after the start, so that a turn toward yaw 0 has 90 degrees to cover and
        // shows clearly.
        s.root->transform().setRotation(angleAxis(90.0f, kUp));
        s.frames(1);
        EXPECT_FLOAT_EQ(s.rig->lookAngle, 0.0f);
        EXPECT_NEAR(yawOf(s.root->transform()), c.yawAfter, 1e-2f);
        s.frames(1); // either way the next tick turns toward the new yaw
        // The angle begins again from 0 and takes one more input, giving 2 or -2.
        EXPECT_FLOAT_EQ(s.rig->lookAngle, c.input);
        EXPECT_LT(yawOf(s.root->transform()), c.yawAfter - 1.0f);
    }
}

TEST_F(CameraManagerTest, HeldCameraIgnoresLookButStillFollowsAndEases) {
    RigScene s;
    s.rig->holdCamera = true;
    s.rig->turnSmooth = 0.0f;
    // Both sources of look input are tried while the camera is held: these lasting offsets and the
    // scripted mouse move below.
    s.rig->offsetX = 5.0f;
    s.rig->offsetY = 5.0f;
    s.rig->cameraStates = {state("Far", 30.0f, -8.0f)};
    s.frames(1);
    s.rig->ChangeState("Far");
    s.target->transform().setPosition({10.0f, 0.0f, 0.0f});
    TouchInput::of(s.world).script().moveMouse(s.world.time().frameCount() + 1, {40.0f, 40.0f});
    s.frames(180);

    EXPECT_FLOAT_EQ(s.rig->lookAngle, 0.0f);
    // The tilt stays at 0, below the 5 that the default state would enforce, so holding skips the
    // bounds along with the input.
    EXPECT_FLOAT_EQ(s.rig->tiltAngle, 0.0f);
    EXPECT_NEAR(angle(s.root->transform().rotation(), kIdentityRotation), 0.0f, 1e-3f);
    EXPECT_NEAR(angle(s.pivot->transform().localRotation(), kIdentityRotation), 0.0f, 1e-3f);
    EXPECT_NEAR(s.root->transform().position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(s.holder->transform().localPosition().z, -8.0f, 1e-3f);
    EXPECT_NEAR(s.camera->fieldOfView, 30.0f, 1e-3f);
}

TEST_F(CameraManagerTest, SmoothFollowSitsOnTheTargetAndTurnsToItsLevelHeading) {
    RigScene s;
    s.rig->targetPosOffset = {0.0f, 3.0f, 0.0f}; // not used in this mode
    s.frames(1);
    // No listed state has this name, so the call only turns smooth follow on and the built default
    // stays active.
    s.rig->ChangeState("defualt", true);
    s.target->transform().setPosition({5.0f, 1.0f, 3.0f});
    // Facing +x and pitched down: only the level part of its forward counts.
    s.target->transform().setRotation(angleAxis(90.0f, kUp) * angleAxis(45.0f, kRight));
    s.frames(1);
    // An exact match after one tick: in this mode the position is set, not eased, and the offset
    // of 3 above is left out.
    EXPECT_EQ(s.root->transform().position(), glm::vec3(5.0f, 1.0f, 3.0f));
    // The pitch also arrives within the tick, at 10 degrees, and does not copy the target's 45.
    EXPECT_NEAR(angle(s.pivot->transform().localRotation(), angleAxis(10.0f, kRight)), 0.0f, 1e-2f);
    // Only the heading eases: 90 * 5 / 60 = 7.5 degrees in the first frame.
    EXPECT_NEAR(yawOf(s.root->transform()), 90.0f * 5.0f * kFrame, 1e-2f);
    s.frames(180);
    EXPECT_NEAR(yawOf(s.root->transform()), 90.0f, 1e-2f);

    // Without a target the tick does nothing at all, not even the easing.
    s.rig->cameraStates = {state("Narrow", 20.0f)};
    // The narrower field of view gives the rig an ease that is still under way, so a frozen value
    // below means that the tick really stopped.
    s.rig->ChangeState("Narrow", true);
    s.world.destroy(*s.target);
    // The values to compare are read one frame after the target is destroyed, so anything that
    // frame still does is not counted.
    s.frames(1);
    const glm::vec3 rootAt = s.root->transform().position();
    const float fov = s.camera->fieldOfView;
    s.frames(30);
    EXPECT_EQ(s.root->transform().position(), rootAt);
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, fov);
}

// Reads the rig root's position in its own per-frame step; made after the rig, so the engine steps it later.
class RootWatcher final : public Behaviour {
public:
    Transform* root = nullptr;
    glm::vec3 seen{0.0f};
    // The copy is taken during the per-frame step, so a move the rig makes after it in the same
    // frame shows as a difference from the final position.
    void update() override { seen = root->position(); }
};

TEST_F(CameraManagerTest, TheActiveStateNamesTheTickThatRunsTheRig) {
    RigScene s;
    s.rig->holdCamera = true;
    // The three states share the default's distance and field of view and differ only in their
    // tick, so the root's position is the one thing to watch.
    s.rig->cameraStates = {state("Frame", 60.0f, -4.0f, UpdateType::PerFrame),
                           state("After", 60.0f, -4.0f, UpdateType::AfterFrame),
                           state("Physics", 60.0f, -4.0f, UpdateType::PhysicsStep)};
    RootWatcher& watcher = s.world.createObject("Watcher").addComponent<RootWatcher>();
    watcher.root = &s.root->transform();
    s.frames(1);
    // Far enough away that the rig never arrives during the 36 frames below; a rig at its goal
    // would look like one that did not run.
    s.target->transform().setPosition({100.0f, 0.0f, 0.0f});

    // Frames of 5 ms against 20 ms physics steps: most frames take no step.
    const float delta = 0.005f;
    struct Tick {
        const char* id;
        bool movesInUpdate; // the watcher, stepped after the rig, already sees the move
        bool onlyWithAStep;
    };
    // The physics case also counts as moving in update: its steps run before the per-frame step of
    // the same frame, so the watcher sees the new position.
    for (const Tick t : {Tick{"Frame", true, false}, Tick{"After", false, false}, Tick{"Physics", true, true}}) {
        SCOPED_TRACE(t.id);
        s.rig->ChangeState(t.id);
        int moved = 0;
        int still = 0;
        // 12 frames of 5 ms make 60 ms, or about three physics steps of 20 ms, so the physics case
        // meets frames with a step and frames without.
        for (int i = 0; i < 12; ++i) {
            const glm::vec3 before = s.root->transform().position();
            const std::uint64_t stepsBefore = s.world.time().fixedStepCount();
            s.frames(1, delta);
            const glm::vec3 after = s.root->transform().position();
            const bool stepped = s.world.time().fixedStepCount() > stepsBefore;
            const bool shouldMove = !t.onlyWithAStep || stepped;
            // Compared exactly, since a frame whose tick does not run must leave the root
            // untouched.
            EXPECT_EQ(after != before, shouldMove) << "frame " << i << (stepped ? " with" : " without") << " a step";
            (shouldMove ? moved : still)++;
            if (shouldMove) {
                EXPECT_EQ(watcher.seen == after, t.movesInUpdate) << "frame " << i;
            }
            // In the physics tick the rig eases by the fixed step's time, not the frame's.
            if (t.onlyWithAStep && stepped && s.world.time().fixedStepCount() == stepsBefore + 1) {
                // A fixed step covers 0.02 * 5 = 0.1 of the remaining way; easing by the 5 ms
                // frame would cover only 0.025. Frames with more than one step are left out
                // because their eases compound.
                EXPECT_NEAR((after.x - before.x) / (100.0f - before.x), 0.02f * 5.0f, 1e-4f);
            }
        }
        EXPECT_GT(moved, 0);
        if (t.onlyWithAStep) {
            EXPECT_GT(still, 0);
        }
    }
}

TEST_F(CameraManagerTest, ObstacleRaysShortenTheCameraDistance) {
    struct Case {
        const char* name;
        glm::vec3 centre;
        glm::vec3 size;
        float expected; // CameraCollision(-4) with the pivot at the origin looking along +z
        bool trigger = false;
        int layer = 0;
    };
    const glm::vec3 slab{4.0f, 4.0f, 0.5f};
    // Half its width is 0.2, so centred 0.7 to the side its near face is 0.5 from the view line,
    // within a ray's reach of 1; at 1.3 the face is 1.1 away and missed. It is also short enough
    // along z to touch just one of the points, which lie 1 apart.
    const glm::vec3 post{0.4f, 0.4f, 0.4f};
    // A hit gives its distance behind the pivot divided by 1.5: the wall's face at 3 gives -3 /
    // 1.5 = -2, and so does a post beside the point 3 behind. Beside the pivot itself the distance
    // is 0, so the result is 0. Without a hit the wanted -4 comes back.
    const Case cases[] = {
        {"clear", {0.0f, 0.0f, 20.0f}, slab, -4.0f},
        {"wall 3 behind on the view line", {0.0f, 0.0f, -3.25f}, slab, -2.0f},
        {"wall beyond the camera", {0.0f, 0.0f, -5.25f}, slab, -4.0f},
        {"trigger volume on the view line", {0.0f, 0.0f, -3.25f}, slab, -4.0f, true},
        {"wall on a layer the mask leaves out", {0.0f, 0.0f, -3.25f}, slab, -4.0f, false, 5},
        {"right of the point 3 behind", {0.7f, 0.0f, -3.0f}, post, -2.0f},
        {"left of the point 3 behind", {-0.7f, 0.0f, -3.0f}, post, -2.0f},
        {"above the point 2 behind", {0.0f, 0.7f, -2.0f}, post, -2.0f / 1.5f},
        {"below the camera's own point", {0.0f, -0.7f, -4.0f}, post, -4.0f / 1.5f},
        {"beside the pivot only", {0.7f, 0.0f, 0.0f}, post, 0.0f},
        {"beside a point but further than 1 away", {1.3f, 0.0f, -3.0f}, post, -4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so obstacles do not add up.
        RigScene s;
        s.rig->holdCamera = true; // keeps the pivot level
        // Despite the field's name, a set bit means that the rays see that layer. Here all bits
        // but 5 are set, so only the wall on layer 5 goes unseen.
        s.rig->ignoreLayers = ~static_cast<std::int32_t>(1 << 5);
        s.wall(c.centre, c.size, c.trigger, c.layer);
        s.frames(1);
        EXPECT_NEAR(s.rig->CameraCollision(-4.0f), c.expected, 1e-4f);
    }

    // Obstacles beside two points: the last of the twenty rays that hits decides, not the first.
    RigScene s;
    s.rig->holdCamera = true;
    // Alone, this post beside the point 1 behind would give -1 / 1.5 = -0.67. The rays at the
    // point 3 behind come later, so the second post decides with -2, although it is further from
    // the pivot.
    s.wall({0.7f, 0.0f, -1.0f}, post);
    s.wall({0.0f, -0.7f, -3.0f}, post);
    s.frames(1);
    EXPECT_NEAR(s.rig->CameraCollision(-4.0f), -2.0f, 1e-4f);
}

TEST_F(CameraManagerTest, TheHolderEasesInFrontOfAWallBehindThePivot) {
    RigScene s;
    s.rig->holdCamera = true;
    s.wall({0.0f, 0.0f, -3.25f}, {4.0f, 4.0f, 0.5f});
    s.frames(240);
    // The wall's face is 3 behind the pivot, so the holder settles at -3 / 1.5 = -2 instead of the
    // wanted -4.
    EXPECT_NEAR(s.holder->transform().localPosition().z, -2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.rig->defualtState.cameraZ, -4.0f) << "the wanted distance is kept";
}

TEST_F(CameraManagerTest, WithoutAMainCameraTheRigStaysStill) {
    RigScene s;
    // Retagged before the first frame, because the start is when the rig looks for the camera. The
    // object and its Camera remain, so the missing tag alone stops the rig.
    s.camera->gameObject().setTag("Untagged");
    s.target->transform().setPosition({10.0f, 0.0f, 0.0f});
    s.frames(30);
    EXPECT_TRUE(log::contains("There is No Camera Taged as Main Camera"));
    EXPECT_EQ(s.root->transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(s.rig->pivot.get(), nullptr);
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, 60.0f);
}

TEST_F(CameraManagerTest, InstanceIsTheSceneRigOrNoneWithALogLine) {
    {
        // This world lives in its own block, so it is gone before the next one is made and the
        // call without a world then has just the rig's scene to look in.
        World empty;
        empty.createObject("Nothing");
        EXPECT_EQ(CameraManager::Instance(empty), nullptr);
        EXPECT_EQ(CameraManager::Instance(), nullptr);
        EXPECT_EQ(log::count("There Is No CameraManager In The Scene"), 2);
    }
    // The two lines logged for the empty world would otherwise fail the check that finding a rig
    // logs nothing.
    log::clearCaptured();
    RigScene s;
    // Asked before any frame has run: the rig can be found before it has started.
    EXPECT_EQ(CameraManager::Instance(s.world), s.rig);
    EXPECT_EQ(CameraManager::Instance(), s.rig);
    EXPECT_FALSE(log::contains("There Is No CameraManager In The Scene"));
    EXPECT_EQ(s.rig->forward(), s.root->transform().forward());
    EXPECT_EQ(s.rig->right(), s.root->transform().right());
    s.world.destroy(*s.root);
    s.frames(1);
    EXPECT_EQ(CameraManager::Instance(s.world), nullptr);
}

TEST_F(CameraManagerTest, OffsetsStayUntilHandleOffsetsEasesThem) {
    RigScene s;
    s.frames(1);
    // A hit goes straight into the vertical look offset.
    s.rig->OnHit(3.0f);
    s.frames(10);
    EXPECT_FLOAT_EQ(s.rig->offsetY, 3.0f);
    s.rig->HandleOffsets(); // the last frame's time: a fifth of the way per call at 60 fps
    // 12 / 60 = 0.2 of the offset goes in one call, so 3 becomes 2.4.
    EXPECT_NEAR(s.rig->offsetY, 3.0f * (1.0f - 12.0f * kFrame), 1e-5f);
    EXPECT_FLOAT_EQ(s.rig->offsetX, 0.0f);
}

} // namespace
} // namespace df::test
