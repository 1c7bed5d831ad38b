// The first-person player controller: stance, movement, look, damage and its hit markers, death and bullet
// time.
#include "platform/kit/fps_player.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/graphics/screen_fader.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/slow_motion.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace df {

namespace {

constexpr float kGroundPress = 2.0f;            // m/s pressed into the ground while standing on it, to follow it down
constexpr float kEyeSpeed = 3.0f;               // m/s the eye rises or sinks to a new stance
constexpr float kLeanSeconds = 0.2f;            // from upright to a full lean
constexpr float kLeanClearance = 0.15f;         // metres kept between a leaning camera and a wall
constexpr float kDeathSeconds = 1.0f;           // the view takes this long to sink after death
constexpr float kDeathEyeHeight = 0.3f;         // metres above the feet the view ends at
constexpr float kDeathRoll = 35.0f;             // degrees the view rolls as it falls
constexpr float kHeadroomShrink = 0.95f;        // headroom probes are a little thinner than the capsule
constexpr float kFlashAlpha = 0.45f;            // the flash's opacity at full strength
constexpr float kMarkerAlpha = 0.9f;            // a hit marker's opacity until it is half faded
constexpr glm::vec2 kMarkerSize{150.0f, 44.0f}; // canvas units, the arc lying flat across the top of the screen
// Canvas units from the screen's edges in to a marker's centre: markers run round an ellipse this far inside
// them, so each sits by the edge on the side its hit came from, clear of the bars along the top and bottom
// of a heads-up display.
constexpr glm::vec2 kMarkerInset{64.0f, 125.0f};
constexpr glm::vec4 kMarkerColour{1.0f, 0.12f, 0.08f, 0.0f};
// The draw order of the player's canvas (the flash and the markers): above a game's heads-up display
// (canvases up to 4), below its dialogs (from 10 up).
constexpr int kHudSortOrder = 5;
const char* const kHudName = "DamageHud";

std::string markerName(int slot) { return "DamageMarker" + std::to_string(slot); }

} // namespace

void FpsPlayer::awake() {
    m_controller = gameObject().getComponent<CharacterController>();
    if (!m_controller)
        log::warning("FpsPlayer on \"" + gameObject().name() + "\" has no CharacterController: it cannot move");
    m_input = gameObject().getComponent<FpsInput>();

    const int factor = world().prefs().getInt("HealthmultiplyFactor", 1);
    m_healthFactor = static_cast<float>(std::max(factor, 1));
    hitPoints *= m_healthFactor;
    maximumHitPoints *= m_healthFactor;

    if (!cameraObject) {
        if (FpsCamera* found = gameObject().getComponentInChildren<FpsCamera>(true)) cameraObject = found->gameObject();
    }
    if (m_controller) {
        m_standingHeight = m_controller->height;
        m_feetOffset = m_controller->center.y - m_standingHeight * 0.5f;
    }
    if (GameObject* camera = cameraObject.get()) {
        const Transform& t = camera->transform();
        m_eyeRest = t.localPosition();
        m_pitch = std::clamp(deltaAngle(0.0f, t.localEulerAngles().x), -kMaxPitch, kMaxPitch);
    }
    m_eyeHeight = m_eyeRest.y;
    m_eyeBelowTop = m_feetOffset + m_standingHeight - m_eyeRest.y;
    if (FpsCamera* cam = fpsCamera()) {
        cam->bob = headBob;
        cam->sway = cameraSway;
    }
    buildHud();
}

FpsCamera* FpsPlayer::fpsCamera() const {
    GameObject* camera = cameraObject.get();
    return camera ? camera->getComponent<FpsCamera>() : nullptr;
}

bool FpsPlayer::grounded() const { return m_controller && m_controller->isGrounded(); }

void FpsPlayer::update() {
    const Time& time = world().time();
    fadeDamage(time.unscaledDeltaTime());

    const float dt = time.deltaTime();
    if (m_dead) {
        m_deathTilt = std::min(m_deathTilt + dt / kDeathSeconds, 1.0f);
        poseCamera(0.0f, 0.0f);
        return;
    }
    FpsInput* input = m_input.get();
    if (paused || restarting || !input || dt <= 0.0f) {
        if (FpsCamera* cam = fpsCamera()) cam->setMotion(glm::vec3(0.0f), walkSpeed, grounded());
        return;
    }

    if (input->bulletTimePress) {
        SlowMotion& slow = SlowMotion::of(world());
        if (slow.active()) {
            slow.stop();
        } else {
            slow.start(bulletTimeScale, bulletTimeSeconds);
        }
    }
    look(*input);
    changeStance(*input);
    moveBody(*input, dt);
    float lean = 0.0f;
    if (input->leanRightHold) lean += 1.0f;
    if (input->leanLeftHold) lean -= 1.0f;
    poseCamera(lean, dt);
}

void FpsPlayer::onDisable() {
    if (FpsCamera* cam = fpsCamera()) cam->setMotion(glm::vec3(0.0f), walkSpeed, grounded());
}

void FpsPlayer::look(FpsInput& input) {
    if (input.lookX != 0.0f) {
        const float yaw = transform().eulerAngles().y + input.lookX * lookSensitivity;
        transform().setRotation(fromEuler(glm::vec3(0.0f, yaw, 0.0f)));
    }
    // Looking up is a negative pitch in this frame.
    const float up = input.lookY * lookSensitivity * (invertLook ? -1.0f : 1.0f);
    m_pitch = std::clamp(m_pitch - up, -kMaxPitch, kMaxPitch);
    // A look delta turns the view once: it is taken off the record as it is applied, so a writer that leaves
    // the look untouched in a frame (look not allowed, a swipe on one axis only) does not keep the view turning.
    input.lookX = input.lookY = 0.0f;
}

float FpsPlayer::capsuleHeightFor(FpsStance stance) const {
    switch (stance) {
    case FpsStance::Crouching: return std::min(crouchHeight, m_standingHeight);
    case FpsStance::Prone: return std::min(proneHeight, m_standingHeight);
    case FpsStance::Standing: break;
    }
    return m_standingHeight;
}

void FpsPlayer::changeStance(const FpsInput& input) {
    if (!m_controller) return;
    const FpsStance want = input.proneHold    ? FpsStance::Prone
                           : input.crouchHold ? FpsStance::Crouching
                                              : FpsStance::Standing;
    if (want == m_stance) return;
    const float now = capsuleHeightFor(m_stance);
    const float wanted = capsuleHeightFor(want);
    if (wanted <= now || roomAbove(now, wanted)) {
        m_stance = want;
    } else if (m_stance == FpsStance::Prone && want == FpsStance::Standing &&
               roomAbove(now, capsuleHeightFor(FpsStance::Crouching))) {
        // No room to stand up from prone: get as far as a crouch.
        m_stance = FpsStance::Crouching;
    } else {
        return;
    }
    setCapsuleHeight(capsuleHeightFor(m_stance));
}

bool FpsPlayer::roomAbove(float fromHeight, float toHeight) const {
    PhysicsWorld& physics = PhysicsWorld::of(world());
    const float radius = std::min(m_controller->radius, fromHeight * 0.5f);
    const float probe = radius * kHeadroomShrink;
    const glm::vec3 feet = transform().position() + glm::vec3(0.0f, m_feetOffset, 0.0f);
    const glm::vec3 from = feet + glm::vec3(0.0f, fromHeight - radius, 0.0f);
    const float rise = toHeight - fromHeight + m_controller->skinWidth;
    if (physics.sphereCast(from, probe, kUp, rise)) return false;
    // The cast misses what the probe starts in: a ceiling already touching the head.
    const glm::vec3 top = feet + glm::vec3(0.0f, toHeight - radius, 0.0f);
    for (const Collider* c : physics.overlapSphere(top, probe, kDefaultRaycastLayers)) {
        if (c != m_controller) return false;
    }
    return true;
}

float FpsPlayer::stepRoom(float stepOffset, const glm::vec3& horizontalMotion) const {
    const float distance = glm::length(horizontalMotion);
    if (stepOffset <= 0.0f || distance < kEpsilon) return stepOffset;
    // The controller lifts by its step offset before it slides forward: under a ceiling just ahead (a low
    // door frame, a crawl space) the lifted capsule would meet the ceiling's face and stop dead.
    const float height = m_controller->height;
    const float radius = std::min(m_controller->radius, height * 0.5f);
    const glm::vec3 ahead = transform().position() + horizontalMotion * ((radius + distance) / distance);
    const glm::vec3 head = ahead + glm::vec3(0.0f, m_feetOffset + height - radius, 0.0f);
    const float skin = m_controller->skinWidth;
    const auto hit =
        PhysicsWorld::of(world()).sphereCast(head, radius * kHeadroomShrink, kUp, stepOffset + 2.0f * skin);
    return hit ? std::clamp(hit->distance - 2.0f * skin, 0.0f, stepOffset) : stepOffset;
}

void FpsPlayer::setCapsuleHeight(float height) {
    m_controller->setHeight(height);
    m_controller->setCenter(glm::vec3(m_controller->center.x, m_feetOffset + height * 0.5f, m_controller->center.z));
}

void FpsPlayer::moveBody(const FpsInput& input, float dt) {
    if (!m_controller) return;
    glm::vec2 stick(std::clamp(input.moveX, -1.0f, 1.0f), std::clamp(input.moveY, -1.0f, 1.0f));
    if (glm::length(stick) > 1.0f) stick = glm::normalize(stick);

    float speed = walkSpeed;
    if (m_stance == FpsStance::Crouching)
        speed = crouchSpeed;
    else if (m_stance == FpsStance::Prone)
        speed = proneSpeed;
    else if (input.sprintHold && stick.y > 0.0f)
        speed = sprintSpeed;

    const Transform& t = transform();
    const glm::vec3 forward = glm::normalize(projectOnPlane(t.forward(), kUp) + glm::vec3(0.0f, 0.0f, 1e-6f));
    const glm::vec3 right = glm::vec3(forward.z, 0.0f, -forward.x);
    const glm::vec3 horizontal = (right * stick.x + forward * stick.y) * speed;

    const bool wasGrounded = m_controller->isGrounded();
    if (wasGrounded && m_verticalSpeed <= 0.0f) m_verticalSpeed = -kGroundPress;
    if (input.jumpPress && wasGrounded && m_stance == FpsStance::Standing)
        m_verticalSpeed = std::sqrt(2.0f * std::max(gravity, 0.0f) * std::max(jumpHeight, 0.0f));
    m_verticalSpeed -= gravity * dt;

    const glm::vec3 motion = (horizontal + kUp * m_verticalSpeed) * dt;
    const float stepOffset = m_controller->stepOffset;
    m_controller->stepOffset = stepRoom(stepOffset, horizontal * dt);
    const CollisionFlags flags = m_controller->move(motion);
    m_controller->stepOffset = stepOffset;
    if (any(flags & CollisionFlags::Above) && m_verticalSpeed > 0.0f) m_verticalSpeed = 0.0f;
}

void FpsPlayer::poseCamera(float leanTarget, float dt) {
    GameObject* camera = cameraObject.get();
    if (!camera) return;

    const float eyeTarget = m_dead ? lerp(m_eyeRest.y, kDeathEyeHeight, m_deathTilt)
                                   : m_feetOffset + capsuleHeightFor(m_stance) - m_eyeBelowTop;
    m_eyeHeight = m_dead ? eyeTarget : moveTowards(m_eyeHeight, eyeTarget, kEyeSpeed * dt);

    if (m_dead || m_stance == FpsStance::Prone) leanTarget = 0.0f;
    m_lean = moveTowards(m_lean, leanTarget, dt / kLeanSeconds);
    float offset = m_lean * leanDistance;
    if (offset != 0.0f) {
        // A wall beside the head cuts the lean short rather than letting the camera into it.
        const Transform& t = transform();
        const glm::vec3 eye = t.transformPoint(glm::vec3(m_eyeRest.x, m_eyeHeight, m_eyeRest.z));
        const glm::vec3 side = t.right() * (offset > 0.0f ? 1.0f : -1.0f);
        const float reach = std::abs(offset) + kLeanClearance;
        if (const auto hit = PhysicsWorld::of(world()).raycast(eye, side, reach))
            offset = std::copysign(std::max(hit->distance - kLeanClearance, 0.0f), offset);
    }

    const glm::vec3 rest(m_eyeRest.x + offset, m_eyeHeight, m_eyeRest.z);
    // Leaning right rolls the view's top to the right, a negative roll in this frame.
    const float roll = m_dead ? kDeathRoll * m_deathTilt : -m_lean * leanAngle;
    if (FpsCamera* cam = fpsCamera()) {
        cam->bob = headBob;
        cam->sway = cameraSway;
        cam->setRestPose(rest, m_pitch, roll);
        const glm::vec3 velocity = m_controller && !m_dead ? m_controller->velocity() : glm::vec3(0.0f);
        cam->setMotion(transform().inverseTransformDirection(velocity), walkSpeed, grounded());
    } else {
        camera->transform().setLocalPosition(rest);
        camera->transform().setLocalRotation(fromEuler(glm::vec3(m_pitch, 0.0f, roll)));
    }
}

void FpsPlayer::applyDamage(float amount, Transform* attacker, bool melee) {
    if (m_dead || !(amount > 0.0f)) return;
    hitPoints = std::max(hitPoints - amount, 0.0f);
    const float strength = melee ? 1.0f : std::clamp(0.5f + amount / 20.0f, 0.5f, 1.0f);
    m_flash = std::max(m_flash, strength);
    if (attacker) markHit(attacker->position());
    fadeDamage(0.0f);
    onDamaged.invoke(Argument(amount));
    if (hitPoints <= 0.0f && !m_dead) {
        m_dead = true;
        if (FpsCamera* cam = fpsCamera()) cam->resetMotion();
        // The dead hold nothing: the gun leaves the view as the view sinks.
        if (GameObject* holder = weaponObject.get()) {
            if (auto* inventory = holder->getComponent<WeaponInventory>()) inventory->setHolstered(true);
        }
        onDeath.invoke();
    }
}

float FpsPlayer::damageIndicator() const {
    float strongest = 0.0f;
    for (const DamageMarker& m : m_markers) strongest = std::max(strongest, m.strength);
    return strongest;
}

void FpsPlayer::markHit(const glm::vec3& source) {
    int slot = -1;
    const glm::vec3 to = projectOnPlane(source - transform().position(), kUp);
    const float direction = glm::length(to) > kEpsilon
                                ? signedAngle(projectOnPlane(transform().forward(), kUp), to, kUp)
                                : m_damageDirection;
    for (int i = 0; i < kDamageMarkers && slot < 0; ++i) {
        const DamageMarker& m = m_markers[static_cast<std::size_t>(i)];
        if (m.strength > 0.0f && std::abs(deltaAngle(m.direction, direction)) <= kMarkerMergeDegrees) slot = i;
    }
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < kDamageMarkers; ++i) {
            if (m_markers[static_cast<std::size_t>(i)].strength < m_markers[static_cast<std::size_t>(slot)].strength)
                slot = i;
        }
    }
    m_markers[static_cast<std::size_t>(slot)] = DamageMarker{source, direction, 1.0f};
    m_lastMarker = slot;
}

void FpsPlayer::fadeDamage(float realDt) {
    m_flash = std::max(m_flash - realDt / kFlashSeconds, 0.0f);
    // Each marker keeps pointing at where its hit came from while the player turns or walks.
    const Transform& t = transform();
    const glm::vec3 forward = projectOnPlane(t.forward(), kUp);
    for (DamageMarker& m : m_markers) {
        m.strength = std::max(m.strength - realDt / kIndicatorSeconds, 0.0f);
        const glm::vec3 to = projectOnPlane(m.source - t.position(), kUp);
        if (glm::length(to) > kEpsilon) m.direction = signedAngle(forward, to, kUp);
    }
    if (m_lastMarker >= 0) m_damageDirection = m_markers[static_cast<std::size_t>(m_lastMarker)].direction;
    showHud();
}

void FpsPlayer::fadeIn(glm::vec4 colour, float seconds) { ScreenFader::of(world()).fadeIn(colour, seconds); }

void FpsPlayer::reapplyCameraSway() {
    FpsCamera* cam = fpsCamera();
    if (!cam) return;
    cam->bob = headBob;
    cam->sway = cameraSway;
    cam->resetMotion();
    const glm::vec3 rest(m_eyeRest.x, m_eyeHeight, m_eyeRest.z);
    cam->setRestPose(rest, m_pitch, m_dead ? kDeathRoll * m_deathTilt : -m_lean * leanAngle);
}

void FpsPlayer::startSlowMotion(float seconds) { SlowMotion::of(world()).start(bulletTimeScale, seconds); }

void FpsPlayer::buildHud() {
    // A clone of a player that already built its HUD brings it along: take that one.
    GameObject* hud = nullptr;
    for (Transform* child : transform().children()) {
        if (child->gameObject().name() == kHudName) hud = &child->gameObject();
    }
    if (!hud) {
        hud = &world().createObject(kHudName, &gameObject());
        hud->addComponent<Canvas>().sortOrder = kHudSortOrder;

        GameObject& flash = world().createObject("DamageFlash", hud);
        auto& flashRect = flash.addComponent<RectTransform>();
        flashRect.anchorMin = glm::vec2(0.0f);
        flashRect.anchorMax = glm::vec2(1.0f);
        flashRect.sizeDelta = glm::vec2(0.0f);
        flash.addComponent<Image>().color = glm::vec4(0.8f, 0.0f, 0.0f, 0.0f);

        for (int i = 0; i < kDamageMarkers; ++i) {
            GameObject& marker = world().createObject(markerName(i), hud);
            marker.addComponent<RectTransform>().sizeDelta = kMarkerSize;
            auto& image = marker.addComponent<Image>();
            image.sprite = "DamageArc";
            image.color = kMarkerColour;
        }
    }
    if (Transform* flash = hud->transform().find("DamageFlash"))
        m_flashImage = flash->gameObject().getComponent<Image>();
    for (int i = 0; i < kDamageMarkers; ++i) {
        if (Transform* marker = hud->transform().find(markerName(i)))
            m_markerImages[static_cast<std::size_t>(i)] = marker->gameObject().getComponent<Image>();
    }
    showHud();
}

void FpsPlayer::showHud() {
    if (Image* flash = m_flashImage.get()) flash->color.a = kFlashAlpha * m_flash;
    // The markers share the player's canvas: its layout is measured once, not for each of them.
    const Canvas* measured = nullptr;
    glm::vec2 reach{0.0f};
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        Image* image = m_markerImages[i].get();
        if (!image) continue;
        const DamageMarker& m = m_markers[i];
        image->color.a = std::min(m.strength * 2.0f, 1.0f) * kMarkerAlpha;
        image->rotation = m.direction;
        auto* rect = image->gameObject().getComponent<RectTransform>();
        const Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (!canvas) continue;
        if (canvas != measured) {
            measured = canvas;
            reach = glm::max(canvas->layoutRect().size() * 0.5f - kMarkerInset, glm::vec2(0.0f));
        }
        // Clockwise from the top of the screen, as the direction is clockwise from the view's forward.
        const float radians = glm::radians(m.direction);
        rect->anchoredPosition = reach * glm::vec2(std::sin(radians), std::cos(radians));
    }
}

} // namespace df
