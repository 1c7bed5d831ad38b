// SkyDiver: steers the player's falling body from the moment the aeroplane lets it go until it lands. In
// free fall (dive) the move stick pushes the body forward and turns it toward the camera's view; under the
// open parachute the stick tilts the visible diver model and pushes the canopy forward. The parachute
// opens by itself when the ground comes within diveGroundDis below the body, and touchdown (ground within
// parachuteGroundDis) completes the mission unless the diver is inside the destination volume, whose own
// handler completes it. Physics moves the body through its ConstantForce; this only sets the forces and the
// heading. EnemySkyDiver falls and opens its parachute by the same rule, without input, camera, shake or
// completion.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/physics/layers.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace df {

class Animator;
class CameraManager;
class ConstantForce;
class ParticleSystem;

enum class DiveState : std::int32_t { dive = 0, parachute = 1 };

class SkyDiver : public Behaviour {
    DF_TYPE(SkyDiver)

public:
    static void describe(TypeBuilder<SkyDiver>& type);

    // Every layer but 8, 9 and 10: the ground ray passes through what those hold.
    static constexpr LayerMask kGroundLayers = ~layerMask({8, 9, 10});

    float diveGroundDis = 50.0f;           // ground ray in free fall, world units
    float parachuteGroundDis = 5.0f;       // ground ray under the canopy
    Handle<ParticleSystem> cloudParticles; // stopped when the parachute opens
    Handle<GameObject> Parachute;          // the canopy, shown when it opens
    Handle<GameObject> diver;              // the visible diver model, tilted under the canopy
    Handle<Animator> anim;                 // the body's own animator
    float x = 0.0f;                        // move stick of this frame
    float y = 0.0f;
    Handle<CameraManager> camHandler; // empty until SetCamera runs
    Handle<ConstantForce> constForce;
    // What the ground ray can hit, bit n for layer n; signed as files write it (-1793 for kGroundLayers).
    std::int32_t ignoreGroundCheckLayers = static_cast<std::int32_t>(kGroundLayers);
    DiveState curSate = DiveState::dive;
    glm::vec3 movement{0.0f};     // heading the body turns toward
    glm::vec3 baseRotation{0.0f}; // the diver model's local Euler angles when the parachute opened
    bool diveGroundCheck = false;
    bool parachuteGroundCheck = false;
    float moveAmount = 0.0f;                       // forward input of free fall, 0 … 1
    std::vector<Handle<GameObject>> LandingChars;  // one diver model per character
    std::vector<Handle<GameObject>> ParachuteList; // one parachute per character

    // Shows the stored character's diver model and parachute, and lets the body's animator drive it.
    void LandingCharOn();
    // Takes the camera rig and puts it in its "Dive" state.
    void SetCamera();
    void HandleInput();
    void HandleDiveMovement();
    void HandleParachuteMovement();
    void HandleRotation();
    // groundCheck ← whether ground lies within dis below the body.
    void HandleGround(bool& groundCheck, float dis);
    Routine OpenParachute();
    Routine LevelCompleteScenario();

    void awake() override;
    void start() override;
    void update() override;

protected:
    // The frame step; the enemy divers replace it.
    virtual void frameStep();
    // Free fall meets the ground ray: the trigger "Para", the parachute state, the model's angles kept and
    // the canopy shown.
    void openChute();

private:
    Routine delayedSetCamera();
};

class EnemySkyDiver : public SkyDiver {
    DF_TYPE(EnemySkyDiver)

public:
    static void describe(TypeBuilder<EnemySkyDiver>& type);

protected:
    void frameStep() override;
};

} // namespace df
