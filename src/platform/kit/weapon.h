// A weapon of the player's inventory: its kind, whether the player owns it, its ammunition and how it
// fires. The inventory drives it; the weapon keeps its numbers and its view model.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/view_model_motion.h"
#include "platform/kit/view_model_reload.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace df {

class WeaponInventory;

// A Crossbow shoots bolts (KitArrow) that fly and stick where they land, rather than rays.
enum class WeaponKind : std::uint8_t {
    Unarmed,
    Melee,
    Pistol,
    Shotgun,
    Smg,
    Rifle,
    Sniper,
    MachineGun,
    Grenade,
    Crossbow
};
// Auto fires while the trigger is held, Semi once per press, Burst a few rounds per press.
enum class FireMode : std::uint8_t { Auto, Semi, Burst };

const char* weaponKindName(WeaponKind kind);
const char* fireModeName(FireMode mode);

class Weapon : public Behaviour {
    DF_TYPE(Weapon)

public:
    static void describe(TypeBuilder<Weapon>& type);

    // Each pellet is a ray cast through the physics world in the frame the round is fired.
    static constexpr int kMaxPellets = 100;

    WeaponKind kind = WeaponKind::Pistol;
    bool owned = false;
    int ammo = 0;            // reserve rounds outside the magazine; for grenades, how many the player holds
    int magazineSize = 7;    // rounds a full magazine holds; 0: fed straight from ammo (melee, grenades)
    int inMagazine = 7;      // rounds in the magazine now
    float damage = 20.0f;    // hit points per round (per pellet for a shotgun; at the centre for a grenade)
    float fireRate = 4.0f;   // rounds per second at most
    float range = 200.0f;    // metres a round reaches (a blade's reach for melee)
    float spread = 1.0f;     // degrees: rounds leave within this half-angle of the aim
    int pellets = 1;         // rays per round, at most kMaxPellets from a file
    float reloadTime = 1.5f; // seconds from the start of a reload until the rounds are in
    std::vector<FireMode> fireModes{FireMode::Semi}; // the modes it offers, in the order the switch cycles
    int burstCount = 3;                              // rounds per trigger press in burst mode
    float zoomFieldOfView = 0.0f;                    // vertical degrees while zooming; 0: no scope
    float zoomTime = 0.15f;                          // seconds the zoom takes to settle
    float pushForce = 2.0f;                          // N·s given to what a round strikes
    float recoil = 2.0f;                             // degrees the view model kicks up per round
    float noiseRadius = 40.0f;                       // metres within which kit NPCs hear a round; 0: silent
    std::string skin;                                // procedural texture of the view model; "" = plain colours
    // Which view model it holds ("m1911", "ak47", … as viewModelNames lists); "": the one of its kind.
    std::string model;
    std::string fireSound;                           // clip played for each round
    std::string reloadSound;                         // clip played when a reload starts
    std::vector<int> hitLayers; // layers its rounds strike; empty: all but the Ignore Raycast layer
    // Grenades only.
    float throwSpeed = 14.0f; // m/s at release, along the view, a little upwards
    float blastRadius = 7.0f; // metres: damage falls linearly from full at the centre to none here
    float fuseTime = 3.0f;    // seconds after the throw at which it goes off if nothing was touched
    // Crossbows only.
    float projectileSpeed = 55.0f; // m/s at release, along the aim
    std::string impactSound;       // clip played where a bolt strikes
    std::string pickupSound;       // clip played when the player picks a bolt up again

    // A round at the trigger: in the magazine, or in the reserve for weapons without a magazine.
    bool hasRound() const;
    // Takes one round for a shot; false (and nothing taken) when there is none.
    bool takeRound();
    // Whether a reload would move anything.
    bool canReload() const;
    // Moves rounds from the reserve into the magazine, as many as fit and as there are.
    void finishReload();
    bool usesMagazine() const { return magazineSize > 0; }
    // Shoots rays: guns and blades; not the bare hands, not grenades, not the crossbow's bolts.
    bool firesRays() const;
    FireMode fireMode() const;
    // Steps to the next of fireModes.
    void cycleFireMode();
    void setFireModeIndex(int index);
    int fireModeIndex() const { return m_fireMode; }
    void setOwned(bool own) { owned = own; }
    // Events may pass any count: the reserve stays within 0 and kMaxStock.
    void addAmmo(int rounds) {
        ammo = static_cast<int>(std::clamp<long long>(static_cast<long long>(ammo) + rounds, 0, kMaxStock));
    }

    // The view model under this weapon's object, built at awake when there is none.
    GameObject* viewModel() const { return m_viewModel.get(); }
    // What its animation knows of the view model.
    const ViewModelTuning& viewModelTuning() const;
    // Its named moving parts (magazine, left hand, action, shell).
    const ViewModelParts& viewModelParts() const { return m_parts; }
    const ViewModelMotion& motion() const { return m_motion; }
    // The flash at the muzzle, shown for a moment per round; null for weapons without one.
    GameObject* muzzleFlash() const { return m_muzzleFlash.get(); }
    // Where rounds and tracers leave from: the muzzle, else the weapon's own object.
    glm::vec3 muzzlePosition() const;
    // The ejection port, where spent cases leave from; null for weapons that throw none.
    Transform* ejectionPort() const;
    // Kicks the view model back and shows the flash; the weapon eases back itself.
    void showShot();
    // The kick now: 0 at rest, 1 straight after a round.
    float kick() const { return m_motion.kickAmount(); }
    // How far a switch has lowered it: 0 in the hands .. 1 out of sight. The inventory sets it each frame.
    void setLowered(float amount) { m_lowered = amount; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    // Poses the moving parts for a reload, a cycle of the action or a shot's blowback; returns the root's share.
    ReloadPose poseParts(const WeaponInventory* inventory, float dt);

    Handle<GameObject> m_viewModel;
    Handle<GameObject> m_muzzleFlash;
    Handle<GameObject> m_muzzle;
    Handle<GameObject> m_ejection;
    Handle<WeaponInventory> m_inventory;
    const ViewModelTuning* m_tuning = nullptr;
    ViewModelParts m_parts;
    ViewModelMotion m_motion;
    glm::quat m_restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_lowered = 0.0f;
    float m_sinceShot = -1.0f; // seconds since the last round, while its action is moving; negative: none
    glm::vec3 m_flashScale{1.0f};
    float m_flashLeft = 0.0f; // seconds the flash stays up
    bool m_reloadShown = false; // a reload posed the parts last frame
    int m_fireMode = 0;
};

} // namespace df
