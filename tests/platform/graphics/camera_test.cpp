// The camera: which one is main, its matrices against hand-worked values, and the screen round trip.
#include "platform/graphics/camera.h"

#include "platform/engine/math.h"
#include "platform/engine/transform.h"

#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

namespace df {
namespace {

// Checks how the main camera is chosen and how world points, matrices and pixels relate. The
// selection test builds up one world step by step, so each expectation rests on the objects made
// before it. The matrix test compares with small matrices written out by hand, in a frame where
// forward is +Z and depth runs from -1 to 1. The screen test goes from pixel to ray and back to
// pixel, which ties screenPointToRay to worldToScreen.
TEST(CameraMain, IsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    World world;
    EXPECT_EQ(Camera::main(world), nullptr) << "no camera at all";

    GameObject& untagged = world.createObject("Untagged camera");
    untagged.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), nullptr) << "a camera needs the tag";

    // Created before the other tagged objects on purpose: it is passed over while inactive, and
    // takes first place at the end of the test.
    GameObject& inactive = world.createObject("Inactive");
    inactive.setTag("MainCamera");
    inactive.addComponent<Camera>();
    inactive.setActive(false);

    GameObject& first = world.createObject("First");
    first.setTag("MainCamera");
    Camera& disabled = first.addComponent<Camera>();
    disabled.setEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr) << "inactive object and disabled camera both skipped";

    // A second camera on the same object, so the search must look past the disabled one rather
    // than stop at an object's first camera.
    Camera& second = first.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &second) << "the enabled one of the object's cameras";

    GameObject& later = world.createObject("Later");
    later.setTag("MainCamera");
    later.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &second) << "the first in creation order wins";

    // Being the earliest tagged object, it wins as soon as it is active, so the answer has to
    // follow the present state and not an earlier result.
    inactive.setActive(true);
    EXPECT_EQ(Camera::main(world), inactive.getComponent<Camera>());
}

// glm indexes the column first, so a failure message reads [column][row].
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
}

TEST(CameraMatrices, MatchHandWorkedValues) {
    World world;
    GameObject& object = world.createObject("Camera");
    Camera& camera = object.addComponent<Camera>();
    // These values keep the matrix entries small: the planes at 1 and 3 give a depth row of 2 and
    // -3.
    camera.fieldOfView = 90.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 3.0f;

    // fov 90: cot(45) = 1. Depth: (f+n)/(f-n) = 2, -2fn/(f-n) = -3; w takes +z (forward is +Z).
    const glm::mat4 projection = glm::transpose(glm::mat4(0.5f, 0, 0, 0, //
                                                          0, 1, 0, 0,    //
                                                          0, 0, 2, -3,   //
                                                          0, 0, 1, 0));
    // The aspect divides only the x scale, 1 / 2 = 0.5; the y scale stays 1. The transpose above
    // lets the literal be laid out in rows, since glm's constructor takes columns.
    expectMatrixNear(camera.projectionMatrix(2.0f), projection, "projection, aspect 2");

    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 euler;
        glm::mat4 view; // rows as written
    };
    // The last column holds the camera's position carried into view space and negated. In the last
    // case the third row is (0, -1, 0, 5), so the world origin, five below the camera, gets z = 5,
    // straight ahead.
    const Case cases[] = {
        {"at the origin", {0, 0, 0}, {0, 0, 0}, glm::mat4(1.0f)},
        {"moved", {1, 2, 3}, {0, 0, 0}, glm::transpose(glm::mat4(1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1))},
        // Yaw +90 turns forward to +X: a world point on +X lies straight ahead (+Z in view space).
        {"yawed right", {0, 0, 0}, {0, 90, 0}, glm::transpose(glm::mat4(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1))},
        // Pitch +90 looks down: a world point below is ahead.
        {"looking down", {0, 5, 0}, {90, 0, 0}, glm::transpose(glm::mat4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 5, 0, 0, 0, 1))},
    };
    for (const Case& c : cases) {
        // Both position and rotation are set for every case, so nothing carries over from the one
        // before.
        object.transform().setPosition(c.position);
        object.transform().setRotation(fromEuler(c.euler));
        expectMatrixNear(camera.viewMatrix(), c.view, c.what);
    }

    // Points on the near and far planes straight ahead land at depth -1 and +1.
    object.transform().setPosition({0, 0, 0});
    object.transform().setRotation(kIdentityRotation);
    const glm::vec4 nearPoint = camera.projectionMatrix(1.0f) * glm::vec4(0, 0, 1, 1);
    const glm::vec4 farPoint = camera.projectionMatrix(1.0f) * glm::vec4(0, 0, 3, 1);
    // The division by w matters: the near point gives (2 * 1 - 3) / 1 = -1, and the far point (2 *
    // 3 - 3) / 3 = 1.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
}

TEST(CameraScreen, WorldToScreenAndScreenPointToRayAgree) {
    World world;
    GameObject& object = world.createObject("Camera");
    object.transform().setPosition({3, 1.7f, -4});
    // Pitch and yaw together with an uneven position, so that a swapped axis or sign cannot cancel
    // out.
    object.transform().setRotation(fromEuler({12, 30, 0}));
    Camera& camera = object.addComponent<Camera>();
    const glm::vec2 screen(1280, 720);

    const glm::vec3 centre = camera.worldToScreen(object.transform().position() + object.transform().forward() * 10.0f, screen);
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    // z is the distance along the camera's forward axis in world units, not a depth between -1 and
    // 1.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);

    // Up in the world is up on the screen (y grows upwards) and right is right.
    const glm::vec3 upRight = camera.worldToScreen(
        object.transform().position() + object.transform().forward() * 10.0f + object.transform().up() + object.transform().right(),
        screen);
    EXPECT_GT(upRight.x, 640.0f);
    EXPECT_GT(upRight.y, 360.0f);

    // Two opposite corners, the centre, and points off the centre, one with fractions of a pixel.
    const glm::vec2 pixels[] = {{0, 0}, {1280, 720}, {100, 650}, {640, 360}, {1000.5f, 20.25f}};
    for (const glm::vec2 pixel : pixels) {
        const Ray ray = camera.screenPointToRay(pixel, screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const glm::vec3 onNear = camera.worldToScreen(ray.origin, screen);
        EXPECT_NEAR(onNear.z, camera.nearClipPlane, 1e-4f) << "the ray starts on the near plane";
        // Points along one ray must all land on the pixel it came from. The margin of 0.05 pixel
        // leaves room for float rounding out at 400 units.
        for (const float distance : {1.0f, 25.0f, 400.0f}) {
            const glm::vec3 back = camera.worldToScreen(ray.origin + ray.direction * distance, screen);
            EXPECT_NEAR(back.x, pixel.x, 0.05f) << distance;
            EXPECT_NEAR(back.y, pixel.y, 0.05f) << distance;
        }
    }
    // The sign of z is what tells a point behind the camera from one in front.
    EXPECT_LT(camera.worldToScreen(object.transform().position() - object.transform().forward(), screen).z, 0.0f)
        << "behind the camera";
}

} // namespace
} // namespace df
