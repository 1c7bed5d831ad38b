// The sandbox's heads-up display.
#include "app/sandbox_hud.h"

#include "app/sandbox_range_target.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace df::app {

// Gathers the scene's range targets and enemies once in start, then rebuilds each readout from
// live state in lateUpdate. The texts go through show, which skips unchanged strings. While the
// player is dead, lateUpdate also hands over to restartAfterDeath, which times the delay and asks
// for the scene reload. Objects are reached through handles resolved at each use, so one that no
// longer resolves is skipped.
void SandboxHud::describe(TypeBuilder<SandboxHud>& type) {
    type.field("player", &SandboxHud::player)
        .field("weapons", &SandboxHud::weapons)
        .field("healthText", &SandboxHud::healthText)
        .field("weaponText", &SandboxHud::weaponText)
        .field("ammoText", &SandboxHud::ammoText)
        .field("targetsText", &SandboxHud::targetsText)
        .field("enemiesText", &SandboxHud::enemiesText)
        .field("crosshair", &SandboxHud::crosshair)
        .field("deathMessage", &SandboxHud::deathMessage)
        .field("restartDelay", &SandboxHud::restartDelay)
        .field("lockPointer", &SandboxHud::lockPointer);
}

void SandboxHud::start() {
    for (SandboxRangeTarget* t : world().findObjectsOfType<SandboxRangeTarget>(true)) m_targets.emplace_back(t);
    for (KitNpc* npc : world().findObjectsOfType<KitNpc>(true)) m_enemies.emplace_back(npc);
    if (GameObject* message = deathMessage.get()) message->setActive(false);
    if (lockPointer) TouchInput::of(world()).setPointerLocked(true);
}

// Gives the pointer back only if lockPointer is set, the same condition under which start took it.
// The system is looked up by pointer here and tested, so nothing happens if the world has no
// TouchInput.
void SandboxHud::onDestroy() {
    if (!lockPointer) return;
    if (auto* input = world().system<TouchInput>()) input->setPointerLocked(false);
}

int SandboxHud::targetsHit() const {
    int hits = 0;
    for (const Handle<SandboxRangeTarget>& t : m_targets) {
        // A target whose handle no longer resolves adds nothing, so its earlier hits leave the
        // total too.
        if (const SandboxRangeTarget* target = t.get()) hits += target->hits();
    }
    return hits;
}

int SandboxHud::enemiesLeft() const {
    int left = 0;
    for (const Handle<KitNpc>& n : m_enemies) {
        if (const KitNpc* npc = n.get(); npc && !npc->dead()) ++left;
    }
    return left;
}

void SandboxHud::show(const Handle<Text>& text, const std::string& value) {
    if (Text* t = text.get(); t && t->text != value) t->setText(value);
}

void SandboxHud::showWeapon() {
    const WeaponInventory* inventory = weapons.get();
    const Weapon* w = inventory ? inventory->currentWeapon() : nullptr;
    if (!w) {
        show(weaponText, "");
        show(ammoText, "");
        return;
    }
    show(weaponText, w->gameObject().name());
    // Reloading is tested first and hides the counts. Otherwise a magazine weapon with 12 loaded
    // and 48 in ammo shows "12 / 48", a grenade with 3 shows "3 left", and other kinds show
    // nothing.
    if (inventory->reloading()) {
        show(ammoText, "Reloading");
    } else if (w->usesMagazine()) {
        show(ammoText, std::to_string(w->inMagazine) + " / " + std::to_string(w->ammo));
    } else if (w->kind == WeaponKind::Grenade) {
        show(ammoText, std::to_string(w->ammo) + " left");
    } else {
        show(ammoText, "");
    }
}

void SandboxHud::lateUpdate() {
    FpsPlayer* p = player.get();
    const bool dead = p && p->dead();
    // Rounding up keeps a living player from reading zero: 0.2 hit points show as 1. Negative
    // values are raised to 0 first.
    if (p) show(healthText, "Health " + std::to_string(static_cast<int>(std::ceil(std::max(p->hitPoints, 0.0f)))));
    showWeapon();
    show(targetsText, "Targets hit: " + std::to_string(targetsHit()));
    const int left = enemiesLeft();
    show(enemiesText, left > 0 ? "Enemies left: " + std::to_string(left) : "All enemies down");

    const WeaponInventory* inventory = weapons.get();
    if (GameObject* cross = crosshair.get()) cross->setActive(!dead && !(inventory && inventory->zooming()));
    if (GameObject* message = deathMessage.get(); message && message->activeSelf() != dead) message->setActive(dead);
    if (dead) restartAfterDeath();
}

void SandboxHud::restartAfterDeath() {
    // Runs only in frames where the player is dead, and on unscaled time, so slowed game time does
    // not lengthen the wait.
    m_deadFor += world().time().unscaledDeltaTime();
    if (m_restarting || m_deadFor < restartDelay) return;
    FpsPlayer* p = player.get();
    const FpsInput* record = p ? p->gameObject().getComponent<FpsInput>() : nullptr;
    if (!record || !(record->reloadPress || record->firePress)) return;
    // Set before the reload is asked for, so the guard above turns back later frames and the
    // reload is requested once.
    m_restarting = true;
    p->restarting = true;
    world().reloadScene();
}

} // namespace df::app
