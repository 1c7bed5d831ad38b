// The follow camera and the shake as a scene file gives them: every field set from the file (the states as
// records with their ids, the tick by name), and the operations that level events bind.
#include "app/type_registration.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/graphics/camera.h"
#include "skydive/camera_manager.h"
#include "skydive/shaker.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace df::test {
namespace {

// Most numbers differ from the rig's defaults, such as a move speed of 7 instead of 5, so a field
// that was not read would show. The target is written as "@diver" to refer to the object with that
// id, and the tick is given once by name and once by number.
constexpr const char* kScene = R"({
  "objects": [
    { "@id": "diver", "name": "Diver", "position": [0, 50, 0] },
    {
      "name": "Camera Rig",
      "components": [
        {
          "type": "CameraManager", "target": "@diver", "targetPosOffset": [0, 1.5, 0],
          "holdCamera": true, "addDefualtAsNormal": true, "moveSpeed": 7, "turnSpeed": 2, "turnSpeedController": 6,
          "turnSmooth": 0.2, "isController": true, "ignoreLayers": 255,
          "cameraStates": [
            { "id": "Dive", "minAngle": 10, "maxAngle": 40, "cameraZ": -9, "cameraFov": 75,
              "useDefualtPosition": true, "pivotPosition": [0, 2, 0], "updateType": "PhysicsStep" },
            { "id": "Land", "cameraFov": 50, "updateType": 1 }
          ]
        }
      ],
      "children": [
        { "name": "Pivot", "children": [
          { "name": "Holder", "position": [0, 0, -5], "components": [ { "type": "Shaker", "shakeAmount": 0.4,
              "shakeDuration": 0.25, "shakeSpeed": 6 } ],
            "children": [ { "name": "Main Camera", "tag": "MainCamera",
                            "components": [ { "type": "Camera", "fieldOfView": 55 } ] } ] }
        ] }
      ]
    }
  ]
})";

class CameraSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        // The types must be registered before the scene loads, because the file names its
        // components by type.
        app::registerAllTypes(TypeRegistry::global());
        std::filesystem::create_directories(dir / "scenes");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the library reads it. The file's name without its extension is the name the test loads.
        std::ofstream(dir / "scenes" / "Rig.json") << kScene;
    }
    void TearDown() override { log::setEcho(true); }

    TempDir dir{"camera-scene"};
};

TEST_F(CameraSceneTest, FileSetsTheFieldsAndEventsReachTheOperations) {
    // Declared before the world that uses its resolver, so it is destroyed after it.
    AssetLibrary library(dir.path());
    World world(WorldOptions{.seed = 1, .sceneResolver = library.resolver()});
    ASSERT_TRUE(world.loadSceneNow("Rig")) << describe(library.scene("Rig").errors());
    // The fields come from loading, but the pivot, the default state and its "Normal" copy exist
    // only once the rig has started, which takes a frame.
    world.runFrames(1, 1.0f / 60.0f);

    CameraManager* rig = CameraManager::Instance(world);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->target.get(), world.find("Diver"));
    EXPECT_EQ(rig->targetPosOffset, glm::vec3(0.0f, 1.5f, 0.0f));
    EXPECT_TRUE(rig->holdCamera);
    EXPECT_FLOAT_EQ(rig->moveSpeed, 7.0f);
    EXPECT_FLOAT_EQ(rig->turnSpeed, 2.0f);
    EXPECT_FLOAT_EQ(rig->turnSpeedController, 6.0f);
    EXPECT_FLOAT_EQ(rig->turnSmooth, 0.2f);
    EXPECT_TRUE(rig->isController);
    EXPECT_EQ(rig->ignoreLayers, 255);
    ASSERT_EQ(rig->cameraStates.size(), 3u); // the file's two, and the default as "Normal"
    const CameraState& dive = rig->cameraStates[0];
    EXPECT_EQ(dive.id, "Dive");
    EXPECT_FLOAT_EQ(dive.minAngle, 10.0f);
    EXPECT_FLOAT_EQ(dive.maxAngle, 40.0f);
    EXPECT_FLOAT_EQ(dive.cameraZ, -9.0f);
    EXPECT_FLOAT_EQ(dive.cameraFov, 75.0f);
    EXPECT_TRUE(dive.useDefualtPosition);
    EXPECT_EQ(dive.pivotPosition, glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(dive.updateType, UpdateType::PhysicsStep);
    // The file gives this tick as the number 1, where the state before it uses a name.
    EXPECT_EQ(rig->cameraStates[1].updateType, UpdateType::AfterFrame);
    EXPECT_EQ(rig->cameraStates[2].id, "Normal");
    // These two come from the Camera component and the holder's position in the file, not from a
    // listed state.
    EXPECT_FLOAT_EQ(rig->defualtState.cameraFov, 55.0f);
    EXPECT_FLOAT_EQ(rig->defualtState.cameraZ, -5.0f);
    EXPECT_EQ(rig->pivot.get(), world.find("Camera Rig/Pivot"));

    Shaker* shaker = Shaker::Instance(world);
    ASSERT_NE(shaker, nullptr);
    EXPECT_FLOAT_EQ(shaker->shakeAmount, 0.4f);
    EXPECT_FLOAT_EQ(shaker->shakeDuration, 0.25f);
    EXPECT_FLOAT_EQ(shaker->shakeSpeed, 6.0f);
    // The file does not set this field and the shaker sits on the holder, so the shaker itself
    // found the camera below it.
    EXPECT_EQ(shaker->camTransform.get(), world.find("Camera Rig/Pivot/Holder/Main Camera"));

    const TypeInfo* rigType = TypeRegistry::global().find("CameraManager");
    const TypeInfo* shakerType = TypeRegistry::global().find("Shaker");
    ASSERT_NE(rigType, nullptr);
    ASSERT_NE(shakerType, nullptr);
    // Level events reach a component through operations looked up by name, so a missing or renamed
    // registration gives null here.
    const OperationInfo* change = rigType->operation("ChangeState");
    const OperationInfo* hit = rigType->operation("OnHit");
    const OperationInfo* offsets = rigType->operation("HandleOffsets");
    const OperationInfo* shake = shakerType->operation("StartShake");
    ASSERT_TRUE(change && hit && offsets && shake);

    // The file turned isController on, so a form that also set the flags to false would be noticed
    // below.
    change->invoke(*rig, Argument("Dive"));
    EXPECT_EQ(rig->activeStateID, "Dive");
    EXPECT_TRUE(rig->isController) << "the one-string form leaves the flags alone";
    hit->invoke(*rig, Argument(2.0f));
    EXPECT_FLOAT_EQ(rig->offsetY, 2.0f);
    offsets->invoke(*rig);
    // Just a decrease is checked here; at 60 frames a second one call takes a fifth off, so 2
    // becomes about 1.6.
    EXPECT_LT(rig->offsetY, 2.0f);
    // Starting a shake loads the file's duration into time and its amount into the target. No
    // frame runs before the checks, so the values are still the full 0.25 and 0.4.
    shake->invoke(*shaker);
    EXPECT_TRUE(shaker->startShake);
    EXPECT_FLOAT_EQ(shaker->time, 0.25f);
    EXPECT_FLOAT_EQ(shaker->targetShakeAmount, 0.4f);
}

} // namespace
} // namespace df::test
