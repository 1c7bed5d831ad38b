// The follow camera's and the shake's fields, and the operations that level events bind.
#include "platform/engine/engine_types.h"
#include "platform/engine/schema.h"
#include "platform/graphics/graphics_types.h"
#include "skydive/camera_manager.h"
#include "skydive/shaker.h"
#include "skydive/skydive_types.h"

namespace df {

namespace {

// Describes the camera rig, its state record and the shake to the type registry, so that scenes
// can fill their fields and events can call their operations by name. registerCameraTypes is the
// way in: it adds the engine and graphics types, then the CameraState record, then the two
// components. The strings are the names scene data uses, so their spelling, "Defualt" included,
// has to stay as it is.
void registerCameraRecords(TypeRegistry& registry) {
    // CameraState is a plain value held inside CameraManager, not a component on an object, so it
    // is registered as a record with its fields listed in place.
    registry.record<CameraState>("CameraState", [](TypeBuilder<CameraState>& type) {
        type.field("id", &CameraState::id)
            .field("minAngle", &CameraState::minAngle)
            .field("maxAngle", &CameraState::maxAngle)
            .field("useDefualtPosition", &CameraState::useDefualtPosition)
            .field("pivotPosition", &CameraState::pivotPosition)
            .field("useDefualtCameraZ", &CameraState::useDefualtCameraZ)
            .field("cameraZ", &CameraState::cameraZ)
            .field("useDefualtFov", &CameraState::useDefualtFov)
            .field("cameraFov", &CameraState::cameraFov)
            .enumField("updateType", &CameraState::updateType,
                       {{"PerFrame", UpdateType::PerFrame},
                        {"AfterFrame", UpdateType::AfterFrame},
                        {"PhysicsStep", UpdateType::PhysicsStep}});
    });
}

} // namespace

// The list mixes settings with running values such as lookAngle and smoothX. When start() finds
// the camera chain it overwrites pivot, cameraTrans, activeState, activeStateID and defualtState,
// so anything a scene puts there lasts only until then. ChangeState has three overloads, and the
// cast picks the one that takes just an id, leaving the follow and controller flags alone.
void CameraManager::describe(TypeBuilder<CameraManager>& type) {
    using Self = CameraManager;
    type.field("holdCamera", &Self::holdCamera)
        .field("addDefualtAsNormal", &Self::addDefualtAsNormal)
        .field("target", &Self::target)
        .field("activeStateID", &Self::activeStateID)
        .field("moveSpeed", &Self::moveSpeed)
        .field("turnSpeed", &Self::turnSpeed)
        .field("turnSpeedController", &Self::turnSpeedController)
        .field("turnSmooth", &Self::turnSmooth)
        .field("isController", &Self::isController)
        .field("isSmoothFollow", &Self::isSmoothFollow)
        .field("lockCursor", &Self::lockCursor)
        .field("pivot", &Self::pivot)
        .field("cameraTrans", &Self::cameraTrans)
        .field("ignoreLayers", &Self::ignoreLayers)
        .field("targetPosition", &Self::targetPosition)
        .field("targetPosOffset", &Self::targetPosOffset)
        .field("x", &Self::x)
        .field("y", &Self::y)
        .field("lookAngle", &Self::lookAngle)
        .field("tiltAngle", &Self::tiltAngle)
        .field("offsetY", &Self::offsetY)
        .field("offsetX", &Self::offsetX)
        .field("smoothX", &Self::smoothX)
        .field("smoothY", &Self::smoothY)
        .field("smoothXvelocity", &Self::smoothXvelocity)
        .field("smoothYvelocity", &Self::smoothYvelocity)
        .field("cameraStates", &Self::cameraStates)
        .field("activeState", &Self::activeState)
        .field("defualtState", &Self::defualtState)
        .op("ChangeState", static_cast<void (Self::*)(const std::string&)>(&Self::ChangeState))
        .op("OnHit", &Self::OnHit)
        .op("HandleOffsets", &Self::HandleOffsets);
}

// StartShake is cast to its form without arguments, which is the one that events bind.
void Shaker::describe(TypeBuilder<Shaker>& type) {
    type.field("camTransform", &Shaker::camTransform)
        .field("shakeDuration", &Shaker::shakeDuration)
        .field("shakeSpeed", &Shaker::shakeSpeed)
        .field("shakeAmount", &Shaker::shakeAmount)
        .field("time", &Shaker::time)
        .field("startShake", &Shaker::startShake)
        .field("targetShakeAmount", &Shaker::targetShakeAmount)
        .field("shakeVelocity", &Shaker::shakeVelocity)
        .field("basePosition", &Shaker::basePosition)
        .op("StartShake", static_cast<void (Shaker::*)()>(&Shaker::StartShake));
}

void registerCameraTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerGraphicsTypes(registry);
    // Registered ahead of CameraManager, whose cameraStates, activeState and defualtState fields
    // are of this record type.
    registerCameraRecords(registry);
    registry.component<CameraManager>("CameraManager");
    registry.component<Shaker>("Shaker");
}

} // namespace df
