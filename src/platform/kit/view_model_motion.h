// How the view model moves in the hands: breathing, the bob of walking and running, the dip of a landing,
// the lag behind a turn, the kick of each round, the raise to the sights and the lowering of a switch.
// Plain state advanced once a frame; the weapon applies the pose to its view model's root.
#pragma once

#include "platform/kit/weapon_view_model.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace df {

class Random;

// What moves the view model this frame.
struct ViewModelInput {
    float dt = 0.0f;                // game seconds since the last frame
    glm::vec3 localVelocity{0.0f};  // the body's velocity in its own frame (m/s)
    float walkSpeed = 4.0f;         // m/s at which the bob has its walking size; faster is running
    bool grounded = true;
    glm::quat view{1.0f, 0.0f, 0.0f, 0.0f}; // the camera's world rotation
    bool aiming = false;            // raised to the sights
    float aimSeconds = 0.15f;       // how long the raise takes
    float lowered = 0.0f;           // 0 in the hands .. 1 out of sight below the view (a switch)
    float restPitch = 0.0f;         // degrees the muzzle dips from the hip (none at the sights)
};

class ViewModelMotion {
public:
    static constexpr float kBobStride = 1.6f;    // metres walked per bob cycle (two steps)
    static constexpr float kBobSide = 0.01f;     // metres side to side at walking speed
    static constexpr float kBobDrop = 0.007f;    // metres down at each step at walking speed
    static constexpr float kBobEase = 0.2f;      // seconds the bob takes to fade in or out
    static constexpr float kMaxLagDegrees = 5.0f; // the most the gun trails a turn

    // Back to rest at once, the view taken as it is now.
    void reset(const glm::quat& view);
    // A round: kicks back and up by the tuning's kick and `recoilDegrees` more, with a little sideways jitter.
    void kick(const ViewModelTuning& tuning, float recoilDegrees, Random& random);
    void update(const ViewModelInput& in);

    // The root's pose from these motions: the rest (or aim) position plus the offsets, and the turn.
    glm::vec3 position(const ViewModelTuning& tuning) const;
    glm::quat rotation() const;

    glm::vec3 bobOffset() const { return m_bob; } // the walking bob alone (metres); zero standing still
    float bobWeight() const { return m_bobWeight; }
    float kickAmount() const { return m_kick; } // 1 straight after a round, down to 0 at rest
    float aim() const { return m_aim; }         // 0 from the hip .. 1 at the sights
    float landingDip() const { return m_dip; }  // metres, negative while dipping
    glm::vec2 lag() const { return m_lag; }     // degrees of yaw and pitch the gun trails the view by

private:
    float m_time = 0.0f;
    float m_bobPhase = 0.0f;
    float m_bobWeight = 0.0f; // 0 standing .. 1 walking .. more running
    float m_run = 0.0f;       // 0 .. 1, the gun tipped in for a sprint
    glm::vec3 m_bob{0.0f};
    float m_dip = 0.0f;
    float m_dipVelocity = 0.0f;
    float m_fallSpeed = 0.0f; // m/s, the fastest fall since leaving the ground
    bool m_wasGrounded = true;
    glm::quat m_lastView{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_haveView = false;
    glm::vec2 m_lag{0.0f};
    glm::vec2 m_lagVelocity{0.0f};
    float m_kick = 0.0f;
    float m_kickBack = 0.0f;  // metres at a full kick
    float m_kickUp = 0.0f;    // degrees at a full kick
    float m_kickSide = 0.0f;  // degrees of yaw at a full kick
    float m_recovery = 9.0f;
    bool m_swing = false;
    float m_aim = 0.0f;
    float m_lowered = 0.0f;
    float m_restPitch = 0.0f;
};

} // namespace df
