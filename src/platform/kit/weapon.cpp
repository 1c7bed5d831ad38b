// Weapons: rounds in the magazine and the reserve, fire modes, and the view model's motion, kick and flash.
#include "platform/kit/weapon.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/engine/random.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/kit/weapon_view_model.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// Keeps a weapon's round counts and fire mode, and animates its view model. The counts are plain
// bookkeeping that the inventory drives: it asks for a round, takes one per shot and moves the
// reserve over when a reload has run its time. The look is separate: awake finds or builds the
// view model, showShot starts the kick, the flash and the action timer, and update plays them out
// frame by frame, reading the reload's progress back from the inventory. onDisable returns the
// parts and the pose to rest, so that the next draw starts afresh.
constexpr float kPi = 3.14159265359f;
// How long the muzzle flash stays up: a frame or three at 60 Hz (seconds).
constexpr float kFlashTime = 0.05f;
// A pump or bolt is worked this long after a round (seconds), over at most kCycleSeconds.
constexpr float kCycleDelay = 0.12f;
constexpr float kCycleSeconds = 0.45f;

} // namespace

const char* weaponKindName(WeaponKind kind) {
    switch (kind) {
    case WeaponKind::Unarmed: return "Unarmed";
    case WeaponKind::Melee: return "Melee";
    case WeaponKind::Pistol: return "Pistol";
    case WeaponKind::Shotgun: return "Shotgun";
    case WeaponKind::Smg: return "Smg";
    case WeaponKind::Rifle: return "Rifle";
    case WeaponKind::Sniper: return "Sniper";
    case WeaponKind::MachineGun: return "MachineGun";
    case WeaponKind::Grenade: return "Grenade";
    case WeaponKind::Crossbow: return "Crossbow";
    }
    return "?";
}

const char* fireModeName(FireMode mode) {
    switch (mode) {
    case FireMode::Auto: return "auto";
    case FireMode::Semi: return "semi";
    case FireMode::Burst: return "burst";
    }
    return "?";
}

// A gun with an empty magazine has no round however full its reserve is; that is what makes the
// inventory's trigger start a reload.
bool Weapon::hasRound() const {
    if (kind == WeaponKind::Unarmed || kind == WeaponKind::Melee) return true;
    return usesMagazine() ? inMagazine > 0 : ammo > 0;
}

bool Weapon::takeRound() {
    if (!hasRound()) return false;
    // Hands and blades strike without using anything up, so both counts stay as they are.
    if (kind == WeaponKind::Unarmed || kind == WeaponKind::Melee) return true;
    if (usesMagazine()) {
        --inMagazine;
    } else {
        --ammo;
    }
    return true;
}

bool Weapon::canReload() const { return usesMagazine() && inMagazine < magazineSize && ammo > 0; }

void Weapon::finishReload() {
    if (!usesMagazine()) return;
    // With 7 in a full magazine, 2 left in it and 3 in reserve, the gap is 5 but only 3 move: 5 in
    // the magazine, 0 in reserve. An overfull magazine moves nothing. The inner max keeps the
    // upper bound from falling below 0, which clamp does not allow.
    const int moved = std::clamp(magazineSize - inMagazine, 0, std::max(ammo, 0));
    inMagazine += moved;
    ammo -= moved;
}

bool Weapon::firesRays() const {
    return kind != WeaponKind::Unarmed && kind != WeaponKind::Grenade && kind != WeaponKind::Crossbow;
}

FireMode Weapon::fireMode() const {
    if (fireModes.empty()) return FireMode::Semi;
    // fireModes is public and may have shrunk since the index was set, so the index is clamped on
    // each read.
    return fireModes[static_cast<std::size_t>(std::clamp(m_fireMode, 0, static_cast<int>(fireModes.size()) - 1))];
}

void Weapon::cycleFireMode() {
    if (fireModes.empty()) return;
    // Clamped before the step, so a stale index still lands on a real mode. With three modes,
    // index 2 goes on to 0.
    m_fireMode =
        (std::clamp(m_fireMode, 0, static_cast<int>(fireModes.size()) - 1) + 1) % static_cast<int>(fireModes.size());
}

void Weapon::setFireModeIndex(int index) {
    if (fireModes.empty()) return;
    m_fireMode = std::clamp(index, 0, static_cast<int>(fireModes.size()) - 1);
}

glm::vec3 Weapon::muzzlePosition() const {
    if (GameObject* muzzle = m_muzzle.get()) return muzzle->transform().position();
    return transform().position();
}

Transform* Weapon::ejectionPort() const {
    GameObject* port = m_ejection.get();
    // A caseLength of 0 means that no case is thrown, even where the model has a port.
    return port && viewModelTuning().caseLength > 0.0f ? &port->transform() : nullptr;
}

// The pointer is cached by awake; before that the tuning is looked up by kind and model on each
// call.
const ViewModelTuning& Weapon::viewModelTuning() const { return m_tuning ? *m_tuning : df::viewModelTuning(kind, model); }

void Weapon::showShot() {
    m_motion.kick(viewModelTuning(), recoil, world().random());
    // Starts the action timer at zero; poseParts counts it up and sets it negative when the action
    // is done.
    m_sinceShot = 0.0f;
    if (GameObject* flash = m_muzzleFlash.get()) {
        flash->setActive(true);
        // A random turn about the barrel and a random size, so that no two flashes look alike.
        Random& random = world().random();
        flash->transform().setLocalRotation(angleAxis(random.range(0.0f, 360.0f), kForward));
        // Scaled from the size stored at awake, not from the present one, or the random factors
        // would pile up shot after shot.
        flash->transform().setLocalScale(m_flashScale * random.range(0.8f, 1.25f));
        m_flashLeft = kFlashTime;
    }
}

void Weapon::awake() {
    m_tuning = &df::viewModelTuning(kind, model);
    // A view model already under this object is kept, so one is built only where none was placed.
    Transform* built = transform().find(kViewModelName);
    if (!built) built = &buildWeaponViewModel(gameObject(), kind, skin, model).transform();
    m_viewModel = built->gameObject();
    // Taken before anything poses the model: update multiplies its motion onto this rotation and
    // onDisable returns to it.
    m_restRotation = built->localRotation();
    m_parts.find(built->gameObject());
    if (Transform* muzzle = findPart(*built, kMuzzlePart)) m_muzzle = muzzle->gameObject();
    if (Transform* port = findPart(*built, kEjectionPart)) m_ejection = port->gameObject();
    if (Transform* flash = findPart(*built, kMuzzleFlashName)) {
        m_muzzleFlash = flash->gameObject();
        m_flashScale = flash->localScale();
        flash->gameObject().setActive(false);
    }
    m_inventory = gameObject().getComponentInParent<WeaponInventory>();
    m_motion.reset(transform().rotation());
}

void Weapon::onEnable() {
    // Looked up again in case there was no inventory above this object at awake.
    if (!m_inventory) m_inventory = gameObject().getComponentInParent<WeaponInventory>();
    m_motion.reset(transform().rotation());
}

void Weapon::onDisable() {
    m_flashLeft = 0.0f;
    m_sinceShot = -1.0f;
    m_lowered = 0.0f;
    m_reloadShown = false;
    if (GameObject* flash = m_muzzleFlash.get()) flash->setActive(false);
    m_parts.rest();
    m_motion.reset(transform().rotation());
    if (GameObject* model = m_viewModel.get()) {
        model->transform().setLocalPosition(viewModelTuning().restPosition);
        model->transform().setLocalRotation(m_restRotation);
    }
}

ReloadPose Weapon::poseParts(const WeaponInventory* inventory, float dt) {
    const ViewModelTuning& tuning = viewModelTuning();
    ReloadPose pose;
    // A reload belongs to the weapon in the hands; another one that is still being lowered must
    // not play it.
    const bool reloading = inventory && inventory->currentWeapon() == this && inventory->reloading();
    if (reloading) {
        pose = m_parts.reload(tuning.reload, inventory->reloadProgress(), inventory->reloadRounds());
        m_reloadShown = true;
        // A reload takes over the action, so a pump or bolt stroke still running is dropped.
        m_sinceShot = -1.0f;
    } else if (m_reloadShown) {
        // Runs once, on the first frame after a reload ends or is cancelled, to put the parts
        // back.
        m_parts.rest();
        m_reloadShown = false;
    }
    float action = pose.action;
    if (m_sinceShot >= 0.0f) {
        m_sinceShot += dt;
        if (tuning.cycles) {
            // Pump or bolt worked once the gun has come down from the kick.
            const float window = std::min(kCycleSeconds, 0.7f / std::max(fireRate, 0.1f));
            // At 2 rounds per second the window is 0.7 / 2 = 0.35 s, so the stroke ends 0.12 +
            // 0.35 = 0.47 s after the shot, before the next is due at 0.5 s. The sine takes the
            // action from 0 to fully back at half way and home again.
            const float through = (m_sinceShot - kCycleDelay) / window;
            if (through >= 1.0f) m_sinceShot = -1.0f;
            else if (through > 0.0f) action = std::max(action, std::sin(kPi * through));
        } else if (m_sinceShot > 1.0f) {
            m_sinceShot = -1.0f;
        }
    }
    // A slide or bolt carrier blown back by the round, home again as the kick wears off.
    if (!tuning.cycles && !tuning.swings) action = std::max(action, m_motion.kickAmount() * m_motion.kickAmount());
    m_parts.workAction(action, tuning.actionTravel);
    // A crossbow's bolt shows only while one is on the rail.
    if (tuning.reload == ReloadStyle::Bolt && !reloading) {
        if (GameObject* bolt = m_parts.magazine().get(); bolt && bolt->activeSelf() != hasRound())
            bolt->setActive(hasRound());
    }
    return pose;
}

void Weapon::update() {
    const float dt = world().time().deltaTime();
    // Counted down ahead of the view model check, so the flash goes out even when there is no
    // model to pose.
    if (m_flashLeft > 0.0f) {
        m_flashLeft -= dt;
        if (m_flashLeft <= 0.0f) {
            if (GameObject* flash = m_muzzleFlash.get()) flash->setActive(false);
        }
    }
    GameObject* model = m_viewModel.get();
    if (!model) return;
    const WeaponInventory* inventory = m_inventory.get();
    const bool drawn = inventory && inventory->currentWeapon() == this;
    const ViewModelTuning& tuning = viewModelTuning();

    ViewModelInput in;
    in.dt = dt;
    if (const FpsCamera* camera = FpsCamera::main(world())) {
        in.localVelocity = camera->motionVelocity();
        in.walkSpeed = camera->fullBobSpeed();
        in.grounded = camera->motionGrounded();
    }
    in.view = transform().rotation();
    // A scoped weapon is not brought up to the eye, since the inventory hides its model while
    // zooming.
    in.aiming = drawn && inventory->zooming() && !tuning.scoped;
    in.aimSeconds = zoomTime;
    in.lowered = m_lowered;
    in.restPitch = tuning.restPitch;
    // Must come before poseParts, which reads this frame's kick for the blowback.
    m_motion.update(in);
    const ReloadPose reload = poseParts(inventory, dt);
    model->transform().setLocalPosition(m_motion.position(tuning) + reload.offset);
    // Order matters: the rest pose first, then sway and kick within it, and the reload's turn
    // innermost, about the model's own axes.
    model->transform().setLocalRotation(m_restRotation * m_motion.rotation() * fromEuler(reload.turn));
}

} // namespace df
