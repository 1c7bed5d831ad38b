// The sandbox's heads-up display: the player's hit points, the weapon drawn and its rounds, the range's hit
// count and the enemies left on the interface's texts; the cross-hair; and, once the player is dead, the
// restart message and the scene reloading on the next Reload or Fire press.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <string>
#include <vector>

namespace df {
class FpsPlayer;
class KitNpc;
class Text;
class WeaponInventory;
} // namespace df

namespace df::app {

class SandboxRangeTarget;

// Reads the player's command record for the restart press, as the player's weapons do, so that whoever
// drives the player (the input control, a bot) restarts it the same way. The range targets and enemies it
// counts are those of the scene when it starts.
class SandboxHud : public Behaviour {
    DF_TYPE(SandboxHud)
public:
    static void describe(TypeBuilder<SandboxHud>& type);

    Handle<FpsPlayer> player;
    Handle<WeaponInventory> weapons;
    Handle<Text> healthText;
    Handle<Text> weaponText;
    Handle<Text> ammoText;
    Handle<Text> targetsText;
    Handle<Text> enemiesText;
    Handle<GameObject> crosshair;    // shown while the player is alive and not looking through a scope
    Handle<GameObject> deathMessage; // shown once the player is dead
    float restartDelay = 0.75f;      // seconds of real time after death before a press restarts
    bool lockPointer = true;         // holds the mouse pointer in the window for looking around while it runs

    // Knock-downs of every range target so far.
    int targetsHit() const;
    // Enemies of the scene not yet dead.
    int enemiesLeft() const;
    // The scene reload has been asked for.
    bool restarting() const { return m_restarting; }

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void show(const Handle<Text>& text, const std::string& value);
    void showWeapon();
    void restartAfterDeath();

    std::vector<Handle<SandboxRangeTarget>> m_targets;
    std::vector<Handle<KitNpc>> m_enemies;
    float m_deadFor = 0.0f; // seconds of real time since the player died
    bool m_restarting = false;
};

} // namespace df::app
