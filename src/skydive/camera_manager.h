// CameraManager: the third-person camera rig of a scene, driven by named CameraStates. The rig is a chain of
// four objects: the rig root (this component; follows the target, carries the yaw), the pivot (tilt, and the
// state's pivot offset), the camera holder (its local z is the camera distance) and the main camera. It
// follows the target, turns with the look input, keeps the camera out of walls, and eases the pivot offset,
// the distance and the field of view toward the active state's values.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace df {

class Camera;
class Transform;
class World;

// The engine tick in which the rig runs.
enum class UpdateType : std::int32_t { PerFrame = 0, AfterFrame = 1, PhysicsStep = 2 };

// One named set of rig parameters.
struct CameraState {
    std::string id;                  // found by exact, case-sensitive comparison
    float minAngle = 0.0f;           // lower tilt bound, negated: tilt is clamped to −minAngle … maxAngle
    float maxAngle = 0.0f;           // upper tilt bound, degrees
    bool useDefualtPosition = false; // pivot offset from the default state
    glm::vec3 pivotPosition{0.0f};   // local position the pivot eases toward
    bool useDefualtCameraZ = false;  // camera distance from the default state
    float cameraZ = 0.0f;            // local z the camera holder eases toward, before obstacles shorten it
    bool useDefualtFov = false;      // field of view from the default state
    float cameraFov = 0.0f;          // degrees; below 1 counts as 2
    UpdateType updateType = UpdateType::PerFrame;
};

class CameraManager : public Behaviour {
    DF_TYPE(CameraManager)

public:
    static void describe(TypeBuilder<CameraManager>& type);

    bool holdCamera = false;          // look input is not applied (follow and easing go on)
    bool addDefualtAsNormal = false;  // at start the default state joins cameraStates as "Normal"
    Handle<GameObject> target;        // what the rig follows
    std::string activeStateID;        // id of activeState
    float moveSpeed = 5.0f;           // follow rate: the lerp factor per second
    float turnSpeed = 1.5f;           // degrees of yaw and tilt per unit of look input
    float turnSpeedController = 5.5f; // the same while isController is set
    float turnSmooth = 0.1f;          // smoothing time of the look input, seconds; 0 or less: none
    bool isController = false;
    bool isSmoothFollow = false;    // follow the target's heading instead of the look input
    bool lockCursor = false;        // lock and hide the pointer at start
    Handle<GameObject> pivot;       // found at start: the main camera's grandparent
    Handle<GameObject> cameraTrans; // found at start: the main camera's parent
    std::int32_t ignoreLayers = -1; // layer mask of what the obstacle rays hit (bit n: layer n); -1 all
    glm::vec3 targetPosition{0.0f}; // target position + targetPosOffset, refreshed every tick
    glm::vec3 targetPosOffset{0.0f};
    float x = 0.0f; // look input of this tick, offsets included
    float y = 0.0f;
    float lookAngle = 0.0f; // accumulated yaw, degrees
    float tiltAngle = 0.0f; // accumulated tilt, degrees
    float offsetY = 0.0f;   // extra look input added every tick
    float offsetX = 0.0f;
    float smoothX = 0.0f;
    float smoothY = 0.0f;
    float smoothXvelocity = 0.0f;
    float smoothYvelocity = 0.0f;
    std::vector<CameraState> cameraStates;
    CameraState activeState;
    CameraState defualtState; // built at start

    // The scene's rig: the one stored (the first rig to wake stores itself), else the first found in the
    // world's scene; none, with the log line "There Is No CameraManager In The Scene", when there is none.
    // Without a world only the stored rig can be found.
    static CameraManager* Instance(World& world);
    static CameraManager* Instance();

    // The first state of cameraStates with this id, or null.
    CameraState* GetState(const std::string& id);
    // Switches to the state with this id; the active id, or one no state has, changes nothing.
    void ChangeState(const std::string& id);
    void ChangeState(const std::string& id, bool doSmoothCam);
    // Sets both flags even when the state does not change.
    void ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller);
    // For scene events: offsetY ← vale.
    void OnHit(float vale);
    // For scene events: each non-zero offset eases toward 0.
    void HandleOffsets();

    // The rig root's directions, which the sky-diver steers by.
    glm::vec3 forward() const;
    glm::vec3 right() const;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;
    void onDestroy() override;

    // One tick of the whole rig (HandleAll): follow, look, and the eased offset, distance and field of view.
    void HandleAll();
    // The camera distance the obstacles leave for a wanted local z (negative behind the pivot).
    float CameraCollision(float targetZ);

private:
    void CameraFollow();
    void HandleRotation();
    void FixedPosition();
    // Runs HandleAll when the active state names this tick; false until start has found the camera.
    void tick(UpdateType type);

    bool m_ready = false;    // start found the main camera and built the default state
    Handle<Camera> m_camera; // the main camera found at start
    static inline Handle<CameraManager> s_instance;
};

} // namespace df
