// Weapons: rounds in the magazine and the reserve, fire modes, and the view model's kick and flash.
#include "platform/kit/weapon.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/kit/weapon_view_model.h"

#include <algorithm>

namespace df {

namespace {

// How long the muzzle flash stays up: a frame or two at 60 Hz (seconds).
constexpr float kFlashTime = 0.04f;
// How fast the kick wears off (per second of game time).
constexpr float kKickRecovery = 9.0f;
// How far a full kick pushes the view model back towards the eye (metres).
constexpr float kKickDistance = 0.05f;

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

bool Weapon::hasRound() const {
    if (kind == WeaponKind::Unarmed || kind == WeaponKind::Melee) return true;
    return usesMagazine() ? inMagazine > 0 : ammo > 0;
}

bool Weapon::takeRound() {
    if (!hasRound()) return false;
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
    const int moved = std::clamp(magazineSize - inMagazine, 0, std::max(ammo, 0));
    inMagazine += moved;
    ammo -= moved;
}

bool Weapon::firesRays() const {
    return kind != WeaponKind::Unarmed && kind != WeaponKind::Grenade && kind != WeaponKind::Crossbow;
}

FireMode Weapon::fireMode() const {
    if (fireModes.empty()) return FireMode::Semi;
    return fireModes[static_cast<std::size_t>(std::clamp(m_fireMode, 0, static_cast<int>(fireModes.size()) - 1))];
}

void Weapon::cycleFireMode() {
    if (fireModes.empty()) return;
    m_fireMode =
        (std::clamp(m_fireMode, 0, static_cast<int>(fireModes.size()) - 1) + 1) % static_cast<int>(fireModes.size());
}

void Weapon::setFireModeIndex(int index) {
    if (fireModes.empty()) return;
    m_fireMode = std::clamp(index, 0, static_cast<int>(fireModes.size()) - 1);
}

glm::vec3 Weapon::muzzlePosition() const {
    if (GameObject* flash = m_muzzleFlash.get()) return flash->transform().position();
    return transform().position();
}

void Weapon::showShot() {
    m_kick = 1.0f;
    if (GameObject* flash = m_muzzleFlash.get()) {
        flash->setActive(true);
        // A random turn about the barrel, so that no two flashes look alike.
        const float roll = world().random().range(0.0f, 360.0f);
        flash->transform().setLocalRotation(angleAxis(roll, kForward));
        m_flashLeft = kFlashTime;
    }
}

void Weapon::awake() {
    Transform* model = transform().find(kViewModelName);
    if (!model) model = &buildWeaponViewModel(gameObject(), kind, skin).transform();
    m_viewModel = &model->gameObject();
    m_restPosition = model->localPosition();
    m_restRotation = model->localRotation();
    if (Transform* flash = model->find(kMuzzleFlashName)) {
        m_muzzleFlash = &flash->gameObject();
        flash->gameObject().setActive(false);
    }
}

void Weapon::onDisable() {
    m_kick = 0.0f;
    m_flashLeft = 0.0f;
    if (GameObject* flash = m_muzzleFlash.get()) flash->setActive(false);
    if (GameObject* model = m_viewModel.get()) {
        model->transform().setLocalPosition(m_restPosition);
        model->transform().setLocalRotation(m_restRotation);
    }
}

void Weapon::update() {
    const float dt = world().time().deltaTime();
    if (m_flashLeft > 0.0f) {
        m_flashLeft -= dt;
        if (m_flashLeft <= 0.0f) {
            if (GameObject* flash = m_muzzleFlash.get()) flash->setActive(false);
        }
    }
    if (GameObject* model = m_viewModel.get()) {
        m_kick = moveTowards(m_kick, 0.0f, kKickRecovery * dt);
        model->transform().setLocalPosition(m_restPosition - kForward * (kKickDistance * m_kick));
        model->transform().setLocalRotation(m_restRotation * angleAxis(-recoil * m_kick, kRight));
    }
}

} // namespace df
