// The kit camera: found through the main camera, bullet tracers handed to the tracer system, head bob
// and sway while walking, the field-of-view zoom in real time, and the pose put back after a pause.
#include "kit_scene.h"
#include "platform/engine/math.h"

#include <cmath>

namespace df::test {
namespace {

// Steps a small scene with a player rig and checks what the first-person camera does to its
// transform, its field of view and the tracer system. Tests mostly begin with standing(), which
// drops the player 0.1 m and lets it settle so the fall does not disturb later readings. They then
// set the rig's input or call the camera directly, run the world and compare. Bob, sway and timed
// zooms need steps to build up or die away, hence the runs before the checks.
class FpsCameraTest : public KitScene {
protected:
    PlayerRig standing() {
        PlayerRig rig = player({0.0f, 0.1f, 0.0f});
        run(0.3);
        return rig;
    }
    TracerSystem& tracers() { return *world->system<TracerSystem>(); }
};

TEST_F(FpsCameraTest, MainIsTheControllerOnTheMainCamera) {
    EXPECT_EQ(FpsCamera::main(*world), nullptr);
    PlayerRig rig = standing();
    EXPECT_EQ(FpsCamera::main(*world), rig.fpsCamera);
    // The tag is looked up on each call, not remembered: the same camera is no longer found once
    // it loses its tag.
    rig.camera->setTag("Untagged");
    EXPECT_EQ(FpsCamera::main(*world), nullptr);
}

TEST_F(FpsCameraTest, BulletTracerReachesTheTracerSystem) {
    standing();
    FpsCamera* camera = FpsCamera::main(*world);
    ASSERT_NE(camera, nullptr);
    const glm::vec3 start(1.0f, 1.5f, 0.0f);

    // The direction has length 2, so a tracer that kept it as given would show z = 2 below.
    camera->bulletTracer({0.0f, 0.0f, 2.0f}, start, 12.0f, 0.0f, true);
    ASSERT_EQ(tracers().tracers().size(), 1u);
    const Tracer player = tracers().tracers()[0];
    EXPECT_NEAR(glm::length(player.start - start), 0.0f, 1e-5f);
    EXPECT_NEAR(player.direction.z, 1.0f, 1e-5f) << "normalised";
    EXPECT_FLOAT_EQ(player.maxDistance, 12.0f);
    EXPECT_FLOAT_EQ(player.speed, camera->tracerSpeed);
    EXPECT_GE(player.lifetime * player.speed, 12.0f) << "lives long enough to reach the hit";

    // An enemy's shot with the default distance: slower, and as far as the default.
    tracers().clear();
    camera->bulletTracer({1.0f, 0.0f, 0.0f}, start, -3.0f, 0.0f, false);
    ASSERT_EQ(tracers().tracers().size(), 1u);
    EXPECT_FLOAT_EQ(tracers().tracers()[0].maxDistance, camera->defaultTracerDistance);
    EXPECT_LT(tracers().tracers()[0].speed, camera->tracerSpeed);

    // Under water for the first 4 of 10 m: the streak starts at the surface; all of it under water: none.
    tracers().clear();
    // The water is cut from the front of the path: the start moves from z = 0 to 4, and 10 - 4 = 6
    // m are left to fly.
    camera->bulletTracer({0.0f, 0.0f, 1.0f}, start, 10.0f, 4.0f, true);
    ASSERT_EQ(tracers().tracers().size(), 1u);
    EXPECT_NEAR(tracers().tracers()[0].start.z, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(tracers().tracers()[0].maxDistance, 6.0f);
    // A 3 m shot ends inside its 4 m of water, and a zero direction has no heading, so neither
    // adds to the one tracer already there.
    camera->bulletTracer({0.0f, 0.0f, 1.0f}, start, 3.0f, 4.0f, true);
    camera->bulletTracer({0.0f, 0.0f, 0.0f}, start, 10.0f, 0.0f, true);
    EXPECT_EQ(tracers().tracers().size(), 1u);

    // It flies and is gone.
    run(1.0);
    EXPECT_TRUE(tracers().tracers().empty());
}

TEST_F(FpsCameraTest, BobsWhileWalkingAndSettlesWhenStill) {
    PlayerRig rig = standing();
    rig.input->moveY = 1.0f;
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 100; ++i) {
        world->step(kKitStep);
        const float y = rig.camera->transform().localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // A swing of amplitude a spans 2a from bottom to top; the limits of a and 2.5a accept that and
    // reject a flat or a doubled bob.
    EXPECT_GT(highest - lowest, rig.fpsCamera->bobAmplitude);
    EXPECT_LT(highest - lowest, 2.5f * rig.fpsCamera->bobAmplitude);

    rig.input->moveY = 0.0f;
    run(1.0);
    EXPECT_NEAR(rig.camera->transform().localPosition().y, kKitEyeHeight, 1e-3f);

    // With head bob off it walks level.
    rig.player->headBob = false;
    rig.input->moveY = 1.0f;
    run(0.5);
    // Checked at each step, since a single reading could catch a bob just as it crosses the rest
    // height.
    for (int i = 0; i < 50; ++i) {
        world->step(kKitStep);
        EXPECT_NEAR(rig.camera->transform().localPosition().y, kKitEyeHeight, 1e-3f);
    }
}

TEST_F(FpsCameraTest, SwayRollsAgainstAStrafeUnlessTurnedOff) {
    PlayerRig rig = standing();
    rig.input->moveX = 1.0f;
    run(1.0);
    EXPECT_NEAR(rig.fpsCamera->swayAngle(), -rig.fpsCamera->swayRoll, 0.2f);
    EXPECT_NEAR(deltaAngle(0.0f, rig.camera->transform().localEulerAngles().z), -rig.fpsCamera->swayRoll, 0.2f);

    rig.player->cameraSway = false;
    run(1.0);
    EXPECT_NEAR(rig.fpsCamera->swayAngle(), 0.0f, 0.05f);
}

TEST_F(FpsCameraTest, ReapplyingTheSwayPutsTheCameraAtRest) {
    PlayerRig rig = standing();
    rig.input->moveX = 1.0f;
    run(0.7);
    // There must be a pose to undo, or the checks below would pass without testing anything.
    ASSERT_GT(glm::length(rig.fpsCamera->bobOffset()) + std::abs(rig.fpsCamera->swayAngle()), 0.01f);
    rig.input->moveX = 0.0f;
    rig.player->setEnabled(false);
    rig.player->cameraSway = false;
    rig.player->reapplyCameraSway();
    EXPECT_FALSE(rig.fpsCamera->sway);
    // It gets one step only, so the pose has to snap back rather than ease back.
    world->step(kKitStep);
    EXPECT_NEAR(glm::length(rig.camera->transform().localPosition() - glm::vec3(0.0f, kKitEyeHeight, 0.0f)), 0.0f,
                1e-4f);
    EXPECT_NEAR(rig.fpsCamera->swayAngle(), 0.0f, 1e-4f);
}

TEST_F(FpsCameraTest, ZoomsOverRealTimeAndBack) {
    PlayerRig rig = standing();
    const float rest = rig.cameraComponent->fieldOfView;
    EXPECT_FLOAT_EQ(rig.fpsCamera->restFieldOfView(), rest);
    world->time().setTimeScale(0.1f); // zoom keeps its pace in slow motion
    rig.fpsCamera->setZoom(20.0f, 0.2f);
    EXPECT_TRUE(rig.fpsCamera->zoomed());
    // run counts unscaled seconds, so this is half of the 0.2 s zoom; on scaled time only 0.01 s
    // would have passed.
    run(0.1);
    const float halfway = rig.cameraComponent->fieldOfView;
    EXPECT_LT(halfway, rest - 10.0f);
    EXPECT_GT(halfway, 30.0f);
    run(0.2);
    EXPECT_FLOAT_EQ(rig.cameraComponent->fieldOfView, 20.0f);

    // A target of 0 means the rest view, and a duration of 0 applies it inside the call, before
    // any step.
    rig.fpsCamera->setZoom(0.0f, 0.0f);
    EXPECT_FALSE(rig.fpsCamera->zoomed());
    EXPECT_FLOAT_EQ(rig.cameraComponent->fieldOfView, rest);

    rig.cameraComponent->fieldOfView = 45.0f;
    run(0.1);
    EXPECT_FLOAT_EQ(rig.cameraComponent->fieldOfView, 45.0f) << "a field of view set elsewhere stays";
}

} // namespace
} // namespace df::test
