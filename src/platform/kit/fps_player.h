// The first-person player controller: walks, sprints, crouches, goes prone, leans, jumps and looks from the
// command record on its object, moving its character controller; takes damage (hit points, a red flash and
// hit markers at the screen's edge pointing to where the hits came from, drawn on a canvas of its own),
// dies once (putting its weapon away), and starts bullet time.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <array>
#include <span>

namespace df {

class CharacterController;
class FpsCamera;
class FpsInput;
class Image;
class RectTransform;

enum class FpsStance : std::uint8_t { Standing, Crouching, Prone };

// A hit marker: where a hit came from, fading out in real time.
struct DamageMarker {
    glm::vec3 source{0.0f}; // where the attacker stood when it hit (world)
    float direction = 0.0f; // degrees clockwise from the view's forward to the source (0 ahead, 90 right)
    float strength = 0.0f;  // 1 just after the hit, down to 0 over FpsPlayer::kIndicatorSeconds; 0 shows nothing
};

class FpsPlayer : public Behaviour {
    DF_TYPE(FpsPlayer)

public:
    static void describe(TypeBuilder<FpsPlayer>& type);

    // Hit points; both are multiplied at awake by the stored int "HealthmultiplyFactor" (default 1).
    float hitPoints = 100.0f;
    float maximumHitPoints = 100.0f;

    // Ground speeds, m/s.
    float walkSpeed = 4.0f;
    float sprintSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    float jumpHeight = 1.0f; // metres the feet rise at the top of a standing jump
    float gravity = 20.0f;   // m/s² pulling the player down (the player's own, not the physics world's)

    // Capsule heights (metres, ends included) while crouching and prone; standing is the controller's own
    // height at awake. The eye stays as far below the capsule's top as it is standing.
    float crouchHeight = 1.2f;
    float proneHeight = 0.8f;

    float lookSensitivity = 1.0f; // degrees turned per look unit of the command record
    bool invertLook = false;      // looking up turns the view down
    float leanAngle = 12.0f;      // camera roll at a full lean, degrees
    float leanDistance = 0.35f;   // camera offset sideways at a full lean, metres
    bool headBob = true;
    bool cameraSway = true;
    float bulletTimeScale = 0.3f;   // time scale of bullet time
    float bulletTimeSeconds = 5.0f; // real seconds bullet time lasts unless pressed again

    // While either is set the player neither moves nor looks (pause, and while the game restarts it).
    bool paused = false;
    bool restarting = false;

    Handle<GameObject> cameraObject; // the child holding the Camera and FpsCamera; found below at awake if empty
    Handle<GameObject> weaponObject; // the object with the WeaponInventory

    Event onDeath;   // raised once, when the hit points first reach zero
    Event onDamaged; // raised with the damage taken, for every hit while alive

    // Lowers the hit points by `amount`; `attacker` (may be null) shows a hit marker pointing to where it
    // stands; a melee hit flashes harder. Nothing happens once dead or for amounts of zero or less.
    void applyDamage(float amount, Transform* attacker, bool melee);
    void applyDamageAmount(float amount) { applyDamage(amount, nullptr, false); }
    bool dead() const { return m_dead; }

    // Covers the screen with `colour` and clears it over `seconds` of real time.
    void fadeIn(glm::vec4 colour, float seconds);
    void fadeInFromBlack(float seconds) { fadeIn(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), seconds); }
    // Puts the camera back at its rest pose and hands it this player's head bob and sway settings again
    // (after a pause or a cut scene moved it).
    void reapplyCameraSway();
    // Bullet time for `seconds` of real time at bulletTimeScale.
    void startSlowMotion(float seconds);

    // The red flash, 1 just after a hit fading to 0; where the last attacker stood, degrees clockwise from
    // the view's forward (0 ahead, 90 right, ±180 behind); and the strongest hit marker showing (0: none).
    float damageFlash() const { return m_flash; }
    float damageDirection() const { return m_damageDirection; }
    float damageIndicator() const;
    // Every marker slot; those with a strength above 0 show. Hits from within kMarkerMergeDegrees of a
    // showing marker renew it; a hit from elsewhere takes a free slot, or the faintest one.
    std::span<const DamageMarker> damageMarkers() const { return m_markers; }

    FpsStance stance() const { return m_stance; }
    float pitch() const { return m_pitch; }               // degrees, + looks down, within ±kMaxPitch
    float lean() const { return m_lean; }                 // -1 full left .. 1 full right
    float healthFactor() const { return m_healthFactor; } // the stored factor applied at awake
    bool grounded() const;
    FpsCamera* fpsCamera() const;

    static constexpr float kMaxPitch = 89.0f;
    static constexpr float kFlashSeconds = 0.6f;     // a full flash fades out in this much real time
    static constexpr float kIndicatorSeconds = 1.5f; // a hit marker shows this long (real time) after its hit
    static constexpr int kDamageMarkers = 4;         // hits from this many sides show at once
    static constexpr float kMarkerMergeDegrees = 30.0f;

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void look(FpsInput& input);
    void changeStance(const FpsInput& input);
    bool roomAbove(float fromHeight, float toHeight) const;
    void setCapsuleHeight(float height);
    // How much of the step offset fits under what is above the capsule just ahead (metres).
    float stepRoom(float stepOffset, const glm::vec3& horizontalMotion) const;
    void moveBody(const FpsInput& input, float dt);
    // leanTarget: -1 full left .. 1 full right, where the lean heads.
    void poseCamera(float leanTarget, float dt);
    void fadeDamage(float realDt);
    void markHit(const glm::vec3& source);
    void buildHud();
    void showHud();
    float capsuleHeightFor(FpsStance stance) const;

    CharacterController* m_controller = nullptr;
    Handle<FpsInput> m_input;
    Handle<Image> m_flashImage;
    std::array<Handle<Image>, kDamageMarkers> m_markerImages;

    FpsStance m_stance = FpsStance::Standing;
    float m_standingHeight = 1.8f;
    float m_feetOffset = 0.0f;             // capsule bottom above the object's origin at awake (metres)
    float m_eyeBelowTop = 0.2f;            // eye below the capsule's top (metres)
    glm::vec3 m_eyeRest{0.0f, 1.6f, 0.0f}; // the camera's local position standing
    float m_eyeHeight = 1.6f;              // the camera's height above the feet now (smoothed)
    float m_pitch = 0.0f;
    float m_lean = 0.0f;
    float m_verticalSpeed = 0.0f; // m/s, + up
    float m_healthFactor = 1.0f;
    bool m_dead = false;
    bool m_bulletTime = false;
    float m_deathTilt = 0.0f; // 0..1, the view sinking to the ground after death

    float m_flash = 0.0f;
    float m_damageDirection = 0.0f;
    std::array<DamageMarker, kDamageMarkers> m_markers{};
    int m_lastMarker = -1; // the slot of the latest hit with an attacker
};

} // namespace df
