// CameraManager: the follow camera rig, its states, the look input and the wall avoidance.
#include "skydive/camera_manager.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/input/touch_input.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// Moves the camera rig once per tick, in whichever engine callback the active state names. start()
// finds the camera, its holder and the pivot, and builds the default state; until that succeeds
// each tick does nothing. HandleAll then places and turns the root, either from the look input or
// from the target's heading, and FixedPosition eases the pivot offset, distance and field of view,
// with CameraCollision shortening the distance. Most easing uses a rate times the tick's time as
// its lerp factor, so a rate of 5 at 60 ticks a second closes about a twelfth of the gap each
// tick.
constexpr float kEaseRate = 5.0f;        // per second: pivot offset, distance, field of view, yaw
constexpr float kOffsetEaseRate = 12.0f; // per second: the look offsets of HandleOffsets
constexpr float kSmoothFollowTilt = 10.0f;
constexpr float kCollisionDivisor = 1.5f;
constexpr float kSideRayLength = 1.0f;
constexpr int kLineSamples = 5;
constexpr float kSampleStep = 0.25f; // fraction of the camera distance between samples

// A rig already marked for destruction counts as absent, so another can take its place.
bool usable(const CameraManager* rig) { return rig && !rig->gameObject().destroyPending(); }

// The main camera the rig drives: its own when one of its descendants is a main camera (a scene may also hold
// the first-person player's, whose parents the rig must never move), else the scene's.
Camera* mainCameraFor(const CameraManager& rig) {
    for (Camera* own : rig.gameObject().getComponentsInChildren<Camera>()) {
        if (own->enabled() && own->gameObject().compareTag("MainCamera")) return own;
    }
    return Camera::main(rig.world());
}

} // namespace

CameraManager* CameraManager::Instance() {
    if (CameraManager* live = s_instance.get(); usable(live)) return live;
    log::info("There Is No CameraManager In The Scene");
    return nullptr;
}

CameraManager* CameraManager::Instance(World& world) {
    // A stored rig that belongs to another world is passed over, and this world is searched
    // instead.
    if (CameraManager* live = s_instance.get(); usable(live) && &live->world() == &world) return live;
    for (CameraManager* found : world.findObjectsOfType<CameraManager>()) {
        if (found->gameObject().destroyPending()) continue;
        // Storing the find also lets the overload without a world return it.
        s_instance = found;
        return found;
    }
    log::info("There Is No CameraManager In The Scene");
    return nullptr;
}

CameraState* CameraManager::GetState(const std::string& id) {
    for (CameraState& state : cameraStates) {
        // The pointer leads into the vector, so adding a state later can leave it dangling.
        if (state.id == id) return &state;
    }
    return nullptr;
}

void CameraManager::ChangeState(const std::string& id) {
    if (activeState.id == id) return;
    if (const CameraState* state = GetState(id)) {
        // This is a copy: later edits to the entry in cameraStates do not reach the rig until the
        // state is entered again.
        activeState = *state;
        activeStateID = activeState.id;
    }
}

void CameraManager::ChangeState(const std::string& id, bool doSmoothCam) {
    isSmoothFollow = doSmoothCam;
    ChangeState(id);
}

void CameraManager::ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller) {
    isSmoothFollow = doSmoothCam;
    isController = iscontroller;
    ChangeState(id);
}

void CameraManager::OnHit(float vale) { offsetY = vale; }

void CameraManager::HandleOffsets() {
    // At 60 ticks a second t is 0.2, so an offset of 1 falls to 0.8, then to 0.64.
    const float t = world().time().deltaTime() * kOffsetEaseRate;
    if (offsetX != 0.0f) offsetX = lerp(offsetX, 0.0f, t);
    if (offsetY != 0.0f) offsetY = lerp(offsetY, 0.0f, t);
}

glm::vec3 CameraManager::forward() const { return transform().forward(); }

glm::vec3 CameraManager::right() const { return transform().right(); }

void CameraManager::awake() {
    // Stored at once so that callers starting in the same frame find the rig without a world to search.
    if (!usable(s_instance.get())) s_instance = this;
}

void CameraManager::start() {
    Camera* main = mainCameraFor(*this);
    if (!main) {
        log::error("There is No Camera Taged as Main Camera");
        return;
    }
    // The rig needs camera, holder and pivot as three nested objects, because each carries a
    // different part of the motion. Returning early leaves m_ready false.
    Transform* holder = main->transform().parent();
    Transform* pivotTransform = holder ? holder->parent() : nullptr;
    if (!pivotTransform) {
        log::error("CameraManager on '" + gameObject().name() + "': the main camera '" + main->gameObject().name() +
                   "' needs a parent (the camera holder) under a pivot; the rig stays still");
        return;
    }
    m_camera = main;
    cameraTrans = &holder->gameObject();
    pivot = &pivotTransform->gameObject();

    CameraState made;
    made.id = "defualt";
    // The clamp negates this value, so -5 sets the lowest tilt to +5 and the default range is 5 to
    // 60 degrees.
    made.minAngle = -5.0f;
    made.maxAngle = 60.0f;
    made.cameraFov = main->fieldOfView;
    // The distance and field of view come from the camera as the scene placed it, so the default
    // state keeps that framing.
    made.cameraZ = holder->localPosition().z;
    made.useDefualtPosition = false;
    made.useDefualtCameraZ = false;
    made.useDefualtFov = false;
    made.pivotPosition = glm::vec3(0.0f);
    made.updateType = UpdateType::PerFrame;
    defualtState = made;

    if (addDefualtAsNormal) {
        cameraStates.push_back(defualtState);
        // Only the copy in the list is renamed. The active state keeps the id "defualt", so
        // ChangeState("Normal") still counts as a change.
        cameraStates.back().id = "Normal";
    }
    activeState = defualtState;
    activeStateID = activeState.id;

    if (lockCursor) {
        TouchInput& input = TouchInput::of(world());
        input.setPointerLocked(true);
        input.setPointerVisible(false);
    }
    m_ready = true;
}

void CameraManager::update() { tick(UpdateType::PerFrame); }

void CameraManager::lateUpdate() { tick(UpdateType::AfterFrame); }

void CameraManager::fixedUpdate() { tick(UpdateType::PhysicsStep); }

void CameraManager::onDestroy() {
    // Another rig may be the stored one, and it must stay stored when this one goes.
    if (s_instance.get() == this) s_instance.reset();
}

void CameraManager::tick(UpdateType type) {
    if (m_ready && activeState.updateType == type) HandleAll();
}

void CameraManager::HandleAll() {
    // HandleAll is public, so it repeats the check that tick makes.
    if (!m_ready) return;
    GameObject* followed = target.get();
    // Without a target the last targetPosition stays, and CameraFollow goes on easing toward it.
    if (followed) targetPosition = followed->transform().position() + targetPosOffset;

    if (isSmoothFollow) {
        if (!followed) return; // nothing to follow
        glm::vec3 heading = followed->transform().forward();
        // Flattening keeps the target's pitch out of the rig's yaw. A target facing straight up or
        // down leaves no length to divide by, so kForward stands in.
        heading.y = 0.0f;
        const float length = glm::length(heading);
        heading = length > 0.0f ? heading / length : kForward;
        if (GameObject* pivotObject = pivot.get())
            pivotObject->transform().setLocalRotation(angleAxis(kSmoothFollowTilt, kRight));
        Transform& root = transform();
        // In this mode the root sits exactly on the target, without targetPosOffset or easing;
        // only the turn lags behind.
        root.setPosition(followed->transform().position());
        root.setRotation(slerp(root.rotation(), lookRotation(heading), world().time().deltaTime() * kEaseRate));
    } else {
        CameraFollow();
        if (!holdCamera) HandleRotation();
    }
    FixedPosition();
}

void CameraManager::CameraFollow() {
    Transform& root = transform();
    root.setPosition(lerp(root.position(), targetPosition, world().time().deltaTime() * moveSpeed));
}

void CameraManager::HandleRotation() {
    const TouchInput& input = TouchInput::of(world());
    const float dt = world().time().deltaTime();
    x = input.getAxis("Mouse X") + offsetX;
    y = input.getAxis("Mouse Y") + offsetY;
    const float speed = isController ? turnSpeedController : turnSpeed;

    if (turnSmooth > 0.0f) {
        // smoothDamp keeps its speed between ticks in the velocity members, so they must persist
        // along with the smoothed values.
        smoothX = smoothDamp(smoothX, x, smoothXvelocity, turnSmooth, dt);
        smoothY = smoothDamp(smoothY, y, smoothYvelocity, turnSmooth, dt);
    } else {
        smoothX = x;
        smoothY = y;
    }

    // Input is not scaled by the tick's time: with turnSpeed 1.5, a smoothed input of 2 adds 3
    // degrees.
    lookAngle += speed * smoothX;
    bool turn = true;
    // Past a full turn the yaw restarts at 0 and the excess is dropped. As 360 and 0 are the same
    // heading, the slerp's goal hardly moves.
    if (lookAngle > 360.0f) {
        lookAngle = 0.0f;
    } else if (lookAngle < -360.0f) {
        lookAngle = 0.0f;
        turn = false; // the yaw catches up from the next tick on
    }
    if (turn) {
        Transform& root = transform();
        root.setRotation(slerp(root.rotation(), angleAxis(lookAngle, kUp), dt * kEaseRate));
    }

    tiltAngle -= speed * smoothY;
    // The clamped value is stored, so pushing on against a limit builds up nothing that must be
    // undone before the tilt can move back.
    tiltAngle = std::min(std::max(tiltAngle, -activeState.minAngle), activeState.maxAngle);
    if (GameObject* pivotObject = pivot.get()) pivotObject->transform().setLocalRotation(angleAxis(tiltAngle, kRight));
}

void CameraManager::FixedPosition() {
    const float t = world().time().deltaTime() * kEaseRate;
    GameObject* pivotObject = pivot.get();
    GameObject* holder = cameraTrans.get();
    if (!pivotObject || !holder) return;

    const CameraState& positionFrom = activeState.useDefualtPosition ? defualtState : activeState;
    Transform& pivotTransform = pivotObject->transform();
    pivotTransform.setLocalPosition(lerp(pivotTransform.localPosition(), positionFrom.pivotPosition, t));

    const CameraState& distanceFrom = activeState.useDefualtCameraZ ? defualtState : activeState;
    const float z = CameraCollision(distanceFrom.cameraZ);
    Transform& holderTransform = holder->transform();
    // Only z is replaced; the holder keeps its own x and y.
    glm::vec3 local = holderTransform.localPosition();
    local.z = lerp(local.z, z, t);
    holderTransform.setLocalPosition(local);

    const CameraState& fovFrom = activeState.useDefualtFov ? defualtState : activeState;
    // A state whose cameraFov was left at 0 eases to 2 degrees instead of closing the view
    // completely.
    const float fov = fovFrom.cameraFov < 1.0f ? 2.0f : fovFrom.cameraFov;
    if (Camera* camera = m_camera.get()) camera->fieldOfView = lerp(camera->fieldOfView, fov, t);
}

float CameraManager::CameraCollision(float targetZ) {
    float actualZ = targetZ;
    GameObject* pivotObject = pivot.get();
    if (!pivotObject) return actualZ;
    const Transform& pivotTransform = pivotObject->transform();
    const glm::vec3 origin = pivotTransform.position();
    const glm::vec3 back = -pivotTransform.forward();
    const float length = std::abs(targetZ);
    const LayerMask mask = static_cast<LayerMask>(ignoreLayers);
    PhysicsWorld& physics = PhysicsWorld::of(world());

    // The view line first: a wall on it pulls the camera in front of the wall.
    if (const auto hit = physics.raycast(origin, back, length, mask, QueryTriggers::Ignore)) {
        // The camera stops two thirds of the way to the hit: a wall 3 m behind the pivot gives a
        // local z of -2.
        return -glm::distance(origin, hit->point) / kCollisionDivisor;
    }

    // Then short rays to the sides of points along the line; the furthest point with something beside it wins.
    const GameObject* holder = cameraTrans.get();
    const Transform& sides = holder ? holder->transform() : pivotTransform;
    const glm::vec3 directions[] = {sides.right(), -sides.right(), sides.up(), -sides.up()};
    // For a wanted z of -4 the samples lie 0, 1, 2, 3 and 4 m behind the pivot. Later hits
    // overwrite earlier ones, so something beside the 1 m and 3 m samples gives -2, from the 3 m
    // one.
    for (int i = 0; i < kLineSamples; ++i) {
        const glm::vec3 sample = origin + back * (static_cast<float>(i) * (length * kSampleStep));
        for (const glm::vec3& side : directions) {
            if (physics.raycast(sample, side, kSideRayLength, mask))
                actualZ = -glm::distance(origin, sample) / kCollisionDivisor;
        }
    }
    return actualZ;
}

} // namespace df
