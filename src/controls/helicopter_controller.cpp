// HelicopterController: the engine force, the command step and the flight step; HeliRotorController's spin.
#include "controls/helicopter_controller.h"

#include "controls/control_panel.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// One unit back towards 0 per second of `step`, whichever side the value is on.
float decay(float value, float step) {
    if (value > 0.0f) return -step;
    if (value < 0.0f) return step;
    return 0.0f;
}

} // namespace

// --- Rotor

void HeliRotorController::setRotarSpeed(float degreesPerSecond) {
    // A NaN fails the comparison and becomes 0. At a shown force of 50 the main rotor asks for 50
    // * 80 = 4000 and is held at 3000.
    m_rotarSpeed = degreesPerSecond > 0.0f ? std::min(degreesPerSecond, kMaxRotarSpeed) : 0.0f;
}

void HeliRotorController::start() { OriginalRotate = transform().localEulerAngles(); }

void HeliRotorController::update() {
    rotateDegree = std::fmod(rotateDegree + m_rotarSpeed * world().time().deltaTime(), 360.0f);
    // The angles kept by start() are the base in every frame, so the other two axes hold their
    // rest pose. The spin angle replaces the rest angle on its own axis instead of adding to it.
    glm::vec3 euler = OriginalRotate;
    switch (RotateAxis) {
    case Axis::Y: euler.y = rotateDegree; break;
    case Axis::Z: euler.z = rotateDegree; break;
    default: euler.x = rotateDegree; break;
    }
    transform().setLocalRotation(fromEuler(euler));
}

// --- Engine force

void HelicopterController::setEngineForce(float force) {
    // An airborne force of 5 is shown as 15: 1200 degrees per second on the main rotor, 600 on the
    // tail and a pitch of 0.375. The unaltered force is what gets stored, because lift is worked
    // out from it.
    const float shown = (force < kAirborneShownBelow && !IsOnGround) ? kAirborneShownForce : force;
    if (HeliRotorController* main = MainRotorController.get()) main->setRotarSpeed(shown * kMainRotorRate);
    if (HeliRotorController* tail = SubRotorController.get()) tail->setRotarSpeed(shown * kTailRotorRate);
    AudioSource* sound = HelicopterSound.get();
    if (!isStart) {
        if (sound) sound->play();
        isStart = true;
    }
    // This check comes after the start above, so a call with force 0 on the ground ends with the
    // sound stopped and isStart false, and the next positive force starts it again.
    if (shown <= 0.0f) {
        if (sound) sound->stop();
        isStart = false;
    }
    if (sound) sound->setPitch(std::clamp(shown / kPitchDivisor, 0.0f, kMaxPitch));
    m_engineForce = force;
}

// --- Command step

void HelicopterController::OnKeyPressed(const std::vector<PressedKeyCode>& codes) {
    const float step = world().time().fixedDeltaTime();
    // Decay is the default change and a movement command below replaces it, so an empty code list
    // lets hMove drift back towards 0.
    float dy = decay(hMove.y, step);
    float dx = decay(hMove.x, step);
    const df::ControlPanel* panel = ControlPanel.get();
    // A wrecked craft takes no turn torque either; the commands' bookkeeping goes on.
    Rigidbody* body = isBlast ? nullptr : HelicopterModel.get();
    if (panel) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (panel->IsSpeedup && m_engineForce < kMaxEngineForce)
                setEngineForce(std::min(m_engineForce + kEngineForceStep, kMaxEngineForce));
            if (panel->IsSpeedDown) {
                setEngineForce(m_engineForce - kEngineForceStep);
                // In the air the force cannot settle below one step: 0.5 falls to 0 and is put
                // back to 0.5. On the ground the same command leaves 0.
                if (m_engineForce < kEngineForceStep) setEngineForce(IsOnGround ? 0.0f : kEngineForceStep);
            }
            // On the ground the movement and turn commands do nothing, nor do any flags after them.
            if (panel->IsForward) {
                // The break leaves the whole loop over the codes, but the hMove update after it
                // still runs with the decay.
                if (IsOnGround) break;
                dy = step * speed;
            }
            if (panel->IsBack) {
                if (IsOnGround) break;
                dy = -step * speed;
            }
            if (panel->IsLeft) {
                if (IsOnGround) break;
                dx = -step * speed;
            }
            if (panel->IsRight) {
                if (IsOnGround) break;
                dx = step * speed;
            }
            if (panel->IsTurnRight) {
                if (IsOnGround) break;
                // hMove.y is still the previous step's value here. With the default 1.3 the torque
                // is 1.3 times the mass at no forward command and 0.3 times at a full one.
                if (body) body->addRelativeTorque({0.0f, (turnForcePercent - std::abs(hMove.y)) * body->mass, 0.0f});
            }
            if (panel->IsTurnLeft) {
                if (IsOnGround) break;
                if (body) body->addRelativeTorque({0.0f, -(turnForcePercent - std::abs(hMove.y)) * body->mass, 0.0f});
            }
        }
    }
    hMove.x = std::clamp(hMove.x + dx, -1.0f, 1.0f);
    hMove.y = std::clamp(hMove.y + dy, -1.0f, 1.0f);
}

// --- Flight step

float HelicopterController::liftFactor(float y) const {
    // A fade height of 0 or less (or not a number) leaves no band to fade over: full lift below it, none
    // from it up.
    if (!(EffectiveHeight > 0.0f)) return y < EffectiveHeight ? 1.0f : 0.0f;
    return 1.0f - std::clamp(y / EffectiveHeight, 0.0f, 1.0f);
}

float HelicopterController::turnFor(float x) const {
    // A negative x gives a blend weight of 0 and passes straight through, so with the defaults -1
    // yields -3. For +1 the weight is 1 and the result is 3 * (1.5 - 1) = 1.5.
    return TurnForce * lerp(x, x * (turnTiltForcePercent - std::abs(x)), std::max(0.0f, x));
}

void HelicopterController::start() {
    if (df::ControlPanel* panel = ControlPanel.get()) {
        // The listener holds a handle, not a raw this pointer, and looks it up on each call, so an
        // announcement after the controller is gone does nothing.
        Handle<HelicopterController> self(this);
        panel->KeyPressed.addListener([self](const std::vector<PressedKeyCode>& codes) {
            if (HelicopterController* controller = self.get()) controller->OnKeyPressed(codes);
        });
    } else {
        log::warning("helicopter controller on \"" + gameObject().name() + "\": no ControlPanel to take commands from");
    }
    if (!HelicopterModel.get())
        log::warning("helicopter controller on \"" + gameObject().name() + "\": no HelicopterModel body to fly");
}

void HelicopterController::fixedUpdate() {
    if (isBlast) return;
    Rigidbody* body = HelicopterModel.get();
    if (!body) return;
    const df::ControlPanel* panel = ControlPanel.get();
    const bool speedUp = panel && panel->IsSpeedup;
    const bool speedDown = panel && panel->IsSpeedDown;
    const bool forward = panel && panel->IsForward;
    const float step = world().time().fixedDeltaTime();
    // The floating force acts only in the air with no speed command. On the ground with neither
    // flag set, liftProcess() adds nothing.
    if (speedUp || speedDown || IsOnGround)
        liftProcess(*body, speedUp, speedDown);
    else
        body->addForce({0.0f, step * floatStrength, 0.0f});
    moveProcess(*body, forward, step);
}

void HelicopterController::liftProcess(Rigidbody& body, bool speedUp, bool speedDown) {
    // Scaling by mass makes the acceleration independent of it: force 20 at height 50 of 100 gives
    // 10 * mass. With both commands set the two forces cancel.
    const float lift = m_engineForce * liftFactor(body.position().y) * body.mass;
    if (speedUp) body.addRelativeForce({0.0f, lift, 0.0f});
    if (speedDown) body.addRelativeForce({0.0f, -lift, 0.0f});
}

void HelicopterController::moveProcess(Rigidbody& body, bool forward, float step) {
    const float mass = body.mass;
    // This adds to the floating force from fixedUpdate(), so flying forward with no speed command
    // totals three times step * floatStrength.
    if (forward && !IsOnGround) body.addForce({0.0f, 2.0f * step * floatStrength, 0.0f});
    // TurnForce sets both the target and the rate: at the default 3 and a step of 0.02 s, each
    // step closes 6% of the gap.
    hTurn = lerp(hTurn, turnFor(hMove.x), step * TurnForce);
    body.addRelativeTorque({0.0f, hTurn * mass, 0.0f});
    // Backward commands give no thrust.
    body.addRelativeForce({0.0f, 0.0f, std::max(0.0f, hMove.y * ForwardForce * mass)});
}

} // namespace df
