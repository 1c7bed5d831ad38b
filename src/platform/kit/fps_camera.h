// The kit's camera controller, on the main camera under the player: poses the camera from the rest pose
// the player hands it each frame plus head bob and sway, zooms the field of view, and draws bullet tracers.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

namespace df {

class Camera;

class FpsCamera : public Behaviour {
    DF_TYPE(FpsCamera)

public:
    static void describe(TypeBuilder<FpsCamera>& type);

    // The controller on the object of Camera::main, or null.
    static FpsCamera* main(World& world);

    bool bob = true;
    bool sway = true;
    float bobAmplitude = 0.05f;  // metres up and down at a full stride
    float bobStride = 1.8f;      // metres walked per bob cycle (two steps)
    float swayRoll = 2.0f;       // degrees of roll at full strafe speed
    float swaySmoothing = 0.12f; // seconds the sway takes to follow

    // Tracers as the player's weapons fire them and as others' shots show to the player.
    float tracerSpeed = 300.0f;          // m/s
    float tracerLength = 3.0f;           // metres of streak
    float defaultTracerDistance = 60.0f; // metres flown when a shot gives a negative distance

    // The pose the camera returns to without bob and sway: local position, pitch (degrees, + down) and
    // roll (degrees, + rolls the view's top to the left). The player sets it every frame.
    void setRestPose(const glm::vec3& localPosition, float pitch, float roll);
    // How the body moved this frame, for bob and sway: its velocity in its own frame (m/s), the speed at
    // which the bob reaches its full amplitude, and whether it stands on the ground.
    void setMotion(const glm::vec3& localVelocity, float fullBobSpeed, bool grounded);
    // Bob and sway back to nothing at once.
    void resetMotion();
    // The motion the last setMotion handed in: the view model bobs and dips from it too.
    glm::vec3 motionVelocity() const { return m_localVelocity; }
    float fullBobSpeed() const { return m_fullBobSpeed; }
    bool motionGrounded() const { return m_grounded; }
    glm::vec3 bobOffset() const { return m_bobOffset; }
    float swayAngle() const { return m_swayRoll; }

    // Narrows (or widens) the field of view to `fieldOfView` degrees over `seconds` of real time; a field
    // of view of zero or less returns to the rest one.
    void setZoom(float fieldOfView, float seconds);
    float restFieldOfView() const { return m_restFov; }
    bool zoomed() const { return m_zoomTarget != m_restFov; }

    // A tracer from `start` along `direction` that stops after `distance` metres (the shot's hit; negative:
    // defaultTracerDistance). The first `underwaterDistance` metres run under water, where no streak shows.
    // Shots from others fly slower, so that the player sees them coming.
    void bulletTracer(glm::vec3 direction, glm::vec3 start, float distance, float underwaterDistance, bool fromPlayer);

    void awake() override;
    void lateUpdate() override;

private:
    Camera* camera() const;

    glm::vec3 m_restPosition{0.0f};
    float m_restPitch = 0.0f;
    float m_restRoll = 0.0f;

    glm::vec3 m_localVelocity{0.0f};
    float m_fullBobSpeed = 4.0f;
    bool m_grounded = true;
    float m_bobPhase = 0.0f;  // radians
    float m_bobWeight = 0.0f; // 0..1, eases the bob in and out
    glm::vec3 m_bobOffset{0.0f};
    float m_swayRoll = 0.0f;
    float m_swayVelocity = 0.0f;

    float m_restFov = 60.0f;
    float m_zoomFrom = 60.0f;
    float m_zoomTarget = 60.0f;
    float m_zoomSeconds = 0.0f;
    float m_zoomElapsed = 0.0f;
    bool m_zooming = false;
};

} // namespace df
