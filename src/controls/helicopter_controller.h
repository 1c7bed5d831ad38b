// HelicopterController: the helicopter's flight model. The control panel's command flags become an engine
// force, lift that fades with height, a floating force, yaw and forward thrust on the craft's rigid body;
// the engine force sets the rotors' spin and the engine sound's pitch. HeliRotorController spins a rotor
// about one of its local axes.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <vector>

namespace df {

class AudioSource;
class ControlPanel;
class Rigidbody;
enum class PressedKeyCode : int;

// The local axis a rotor spins about.
enum class Axis : int { X = 0, Y = 1, Z = 2 };

class HeliRotorController final : public Behaviour {
    DF_TYPE(HeliRotorController)

public:
    static void describe(TypeBuilder<HeliRotorController>& type);

    // The fastest a rotor spins (degrees per second).
    static constexpr float kMaxRotarSpeed = 3000.0f;

    Axis RotateAxis = Axis::X;
    float rotateDegree = 0.0f;      // the current angle about RotateAxis (degrees, 0 … 360)
    glm::vec3 OriginalRotate{0.0f}; // the rotor's local Euler angles when it starts (degrees)

    float RotarSpeed() const { return m_rotarSpeed; }
    // Clamped to 0 … kMaxRotarSpeed; anything that is not a number stops the rotor.
    void setRotarSpeed(float degreesPerSecond);

    void start() override;
    void update() override;

private:
    float m_rotarSpeed = 0.0f; // degrees per second
};

class HelicopterController final : public Behaviour {
    DF_TYPE(HelicopterController)

public:
    static void describe(TypeBuilder<HelicopterController>& type);

    // Where the speed-up command stops raising the engine force, and its step per command.
    static constexpr float kMaxEngineForce = 50.0f;
    static constexpr float kEngineForceStep = 0.5f;
    // In the air the rotors and the sound never show an engine force below kAirborneShownForce when the
    // force is under kAirborneShownBelow.
    static constexpr float kAirborneShownBelow = 10.0f;
    static constexpr float kAirborneShownForce = 15.0f;
    // Rotor rates per unit of shown engine force (degrees per second), and the sound's pitch curve.
    static constexpr float kMainRotorRate = 80.0f;
    static constexpr float kTailRotorRate = 40.0f;
    static constexpr float kPitchDivisor = 40.0f;
    static constexpr float kMaxPitch = 1.2f;

    Handle<AudioSource> HelicopterSound;   // the engine sound
    Handle<df::ControlPanel> ControlPanel; // the panel whose flags and announcements fly the craft
    Handle<Rigidbody> HelicopterModel;     // the craft's body; every force and torque acts on it
    Handle<HeliRotorController> MainRotorController;
    Handle<HeliRotorController> SubRotorController;
    float TurnForce = 3.0f;            // yaw strength of the sideways command, and its smoothing rate
    float ForwardForce = 10.0f;        // forward thrust per unit of forward command and of mass
    float EffectiveHeight = 100.0f;    // world height at which the lift has faded out completely
    float turnTiltForcePercent = 1.5f; // shapes the yaw of the sideways command
    float turnForcePercent = 1.3f;     // strength of the direct turn commands
    bool isBlast = false;              // the craft is wrecked: no force or torque is applied to it
    bool isStart = false;              // the engine sound has been started
    glm::vec2 hMove{0.0f};             // smoothed commands: x sideways (−1 … 1), y forward (−1 … 1)
    float hTurn = 0.0f;                // the smoothed yaw
    bool IsOnGround = false;           // the craft stands on the ground
    float floatStrength = 0.0f;        // strength of the floating force
    float speed = 0.0f;                // how fast held movement commands move hMove, per second

    float EngineForce() const { return m_engineForce; }
    // Sets the rotors' spin and the sound's pitch from the force as shown (at least kAirborneShownForce
    // in the air), starts the sound on the first change and stops it when the shown force is 0 or less.
    void setEngineForce(float force);

    // The command step: the panel raises it once per physics step with zero or one code. The codes' values
    // are not read; every panel flag that is set applies once per code.
    void OnKeyPressed(const std::vector<PressedKeyCode>& codes);

    // The lift factor at world height y: 1 on the ground plane, fading to 0 at EffectiveHeight.
    float liftFactor(float y) const;
    // The yaw the sideways command x asks for, before smoothing.
    float turnFor(float x) const;

    void start() override;
    void fixedUpdate() override; // the flight step

private:
    void liftProcess(Rigidbody& body, bool speedUp, bool speedDown);
    void moveProcess(Rigidbody& body, bool forward, float step);

    float m_engineForce = 0.0f;
};

} // namespace df
