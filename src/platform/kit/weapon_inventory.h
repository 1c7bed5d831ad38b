// The player's weapons: an ordered list of slots, the weapon drawn, switching, reloading, fire modes,
// firing rounds as rays from the view and throwing grenades, all driven by the player's command record.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_hits.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace df {

class CaseEjector;
class FpsInput;
class FpsPlayer;
class KitArrow;
class KitGrenade;
class ObjectPool;
class ParticleSystem;
class ScopeOverlay;
class Weapon;
struct RaycastHit;

class WeaponInventory : public Behaviour {
    DF_TYPE(WeaponInventory)

public:
    static void describe(TypeBuilder<WeaponInventory>& type);

    std::vector<Handle<Weapon>> weapons; // slot i is weapons[i]; an empty entry is an empty slot
    int firstWeapon = 0;                 // the slot drawn when play begins, owned or not
    float switchTime = 0.35f;            // seconds from a switch until the new weapon can fire
    int bulletMarks = 64;                // bullet marks kept at once; the oldest is reused
    Handle<ObjectPool> pool;             // where bullet marks come from; empty: the world's pool

    int slotCount() const { return static_cast<int>(weapons.size()); }
    // The weapon in a slot, or null for an empty slot or one out of range.
    Weapon* weapon(int slot) const;
    // -1 before the first weapon is drawn.
    int currentSlot() const { return m_current; }
    Weapon* currentWeapon() const { return weapon(m_current); }

    // Draws the weapon in the slot when it is owned (the first weapon at start is drawn owned or not).
    // False when the slot is empty, unowned or already drawn.
    bool selectWeapon(int slot);
    // The next or previous owned slot, wrapping round; unowned and empty slots are skipped.
    void selectNext();
    void selectPrevious();
    // The first owned grenade slot.
    void selectGrenades();
    // Puts the drawn weapon away (nothing fires) or takes it out again.
    void setHolstered(bool holstered);
    void toggleHolster() { setHolstered(!m_holstered); }
    bool holstered() const { return m_holstered; }
    // Starts a reload of the drawn weapon when it would move rounds; false otherwise.
    bool reload();
    void cycleFireMode();
    // Throws one grenade of the first owned grenade weapon with any left; false when there is none.
    bool throwGrenade();
    // Slashes with the first owned blade, whatever is drawn.
    bool melee();
    // The first owned grenade weapon (with or without grenades left), or null.
    Weapon* grenadeWeapon() const;

    bool reloading() const { return m_reloadLeft > 0.0f; }
    // 0 .. 1 through the reload running, and the rounds it moves into the magazine.
    float reloadProgress() const;
    int reloadRounds() const { return m_reloadRounds; }
    bool switching() const { return m_switchLeft > 0.0f; }
    bool zooming() const { return m_zooming; }
    // Rounds fired since start (each pellet counts once per round), and grenades thrown.
    int shotsFired() const { return m_shots; }
    int grenadesThrown() const { return m_grenades; }
    // The scope's view, shown while a scoped weapon is zoomed; the spent cases the guns throw out.
    ScopeOverlay* scopeOverlay() const;
    CaseEjector* cases() const;
    // The last grenade thrown while it flies.
    KitGrenade* lastGrenade() const;
    // The last crossbow bolt shot, while it exists.
    KitArrow* lastBolt() const;

    // Fills an empty inventory with the standard loadout, one child object per slot: 0 bare hands,
    // 1 knife, 2 M1911, 3 shotgun (8 pellets), 4 MP5, 5 AK47, 6 M4, 7 sniper (scoped), 8 machine gun,
    // 9 grenades, 10 crossbow (bolts that stick). The hands, the knife and the M1911 are owned.
    void buildStandardLoadout();

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    FpsPlayer* player() const;
    FpsInput* input() const;
    // May act this frame: the player (if any) is enabled, neither paused, restarting nor dead.
    bool playerCanAct() const;
    Transform& aim() const;
    Transform& shooterRoot() const;
    void draw(int slot);
    // Stows every weapon and draws firstWeapon.
    void drawFirstWeapon();
    void readSelection(FpsInput& in);
    void readTrigger(FpsInput* in, Weapon& weapon, double now);
    // One round of the drawn weapon: each pellet a ray from the view within the spread.
    void fireRound(Weapon& weapon);
    void firePellet(Weapon& weapon, glm::vec3 origin, glm::vec3 direction);
    // One crossbow bolt along the view within the spread.
    void fireBolt(Weapon& weapon);
    std::optional<RaycastHit> castShot(glm::vec3 origin, glm::vec3 direction, float range, std::uint32_t mask) const;
    void leaveBulletMark(GameObject& surface, glm::vec3 point, glm::vec3 normal);
    void impactEffect(glm::vec3 point, glm::vec3 normal, bool flesh);
    void updateZoom(bool want, Weapon* weapon);
    // The drawn weapon lowers the one put away and then rises, over the switch time.
    void animateSwitch();
    void putAwayNow();
    void ejectCase(Weapon& weapon);
    void endZoom();
    ObjectPool& marksPool();

    Handle<FpsPlayer> m_player;
    Handle<FpsInput> m_input;
    Handle<ParticleSystem> m_impacts;
    Handle<KitGrenade> m_lastGrenade;
    Handle<KitArrow> m_lastBolt;
    Handle<ScopeOverlay> m_scope;
    Handle<CaseEjector> m_cases;
    Handle<Weapon> m_putAway; // lowering out of sight while the drawn one waits to rise
    int m_current = -1;
    bool m_holstered = false;
    bool m_zooming = false;
    float m_unzoomedFov = 60.0f;
    float m_switchLeft = 0.0f; // seconds
    float m_reloadLeft = 0.0f; // seconds
    float m_reloadTotal = 0.0f; // seconds the running reload takes
    int m_reloadRounds = 0;
    double m_nextShotAt = 0.0; // game time at which the drawn weapon may fire again
    int m_burstLeft = 0;
    bool m_wasGrenadeHeld = false;
    bool m_wasThrowHeld = false;
    int m_shots = 0;
    int m_grenades = 0;
};

} // namespace df
