// WeaponSelectionScript: the weapon-selection screen of the main menu: the six menu weapons with their stat
// bars, buying a weapon with cash, its three skins (two of them unlocked by rewarded videos), the fire
// preview, and equipping a weapon to start the mission.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <string>
#include <vector>

namespace df {

class Image;
class Menus_Script_Handler;
class MeshRenderer;
class Text;

// Menu weapon k is weapon slot k + 2 of the player's inventory: it is owned when "Weapons" + (k + 2) is
// non-zero, and equipping it stores k + 2 under "equippedWeapon". Menu weapon 0 is always owned.
//
// Each model in _weapons carries an audio source, its first child carries the model's animator, and its
// parent is the model root that the screen hides while a dialog covers it. Child s of a weapon's skin
// parent is the entry of skin s; that entry's first child is its lock overlay, which the scene starts
// showing and which hides for good once the skin is unlocked.
//
// Arrays shorter than the weapon count limit each step to the entries they have: a weapon without a price
// is not sold, one without stats leaves the bars as they were, one without textures keeps its look.
class WeaponSelectionScript : public Behaviour {
    DF_TYPE(WeaponSelectionScript)

public:
    static void describe(TypeBuilder<WeaponSelectionScript>& type);

    static constexpr int kFirstSlot = 2;            // the weapon slot of menu weapon 0
    static constexpr int kSkins = 3;                // skins per weapon; skin 0 is always unlocked
    static constexpr int kStatPlates = 6;           // the name plates the stat bars follow
    static constexpr int kVideoCoins = 200;         // what a coins video pays
    static constexpr float kFirePreviewSeconds = 5; // real seconds the fire preview plays
    static constexpr int kGameplayBuildIndex = 2;   // the gameplay scene
    static constexpr int kMaxPrice = 1000000000;    // the dearest a scene may price a weapon

    Handle<Text> TotalCashText;
    Handle<Text> PriceText;                       // the shown weapon's price, or "Purchased"
    std::vector<Handle<GameObject>> _weapons;     // the models
    std::vector<Handle<GameObject>> _weaponNames; // the name plates
    // Stat values, 0 to 1, shown as the bars' fill amounts.
    std::vector<float> Accuracy;
    std::vector<float> Reload;
    std::vector<float> Stability;
    std::vector<float> Damage;
    std::vector<Handle<Image>> StatsImages; // the bars: accuracy, damage, reload, stability
    std::vector<Handle<GameObject>> _skinsParents;
    // Per weapon, the renderer whose material's texture shows the skin.
    std::vector<Handle<MeshRenderer>> _gunsMaterial;
    std::vector<int32_t> _prices{0, 2200, 3100, 5000, 6200, 7400};
    Handle<GameObject> _loadingObject;
    Handle<GameObject> _lockedImage;
    Handle<GameObject> _buyImage;
    Handle<GameObject> _selectImage;
    Handle<GameObject> _dialogue;       // the weapon panel
    Handle<GameObject> _notEnoughCoins; // the dialog for a price the cash does not cover
    Handle<GameObject> _storeDialogue;  // the store panel this screen opens and closes
    int32_t _currentWeapon = 0;         // the shown weapon
    int32_t maxWeapons = 6;             // the number of _weapons once the screen has opened
    int32_t currentTexture = 0;         // the skin the last skin video was asked for
    // Texture names per skin (0 to 2) of menu weapons 0 to 5, under the names the scene gives them.
    std::vector<std::string> _pistolTextures;
    std::vector<std::string> _rifleTextures;
    std::vector<std::string> _thompsonTextures;
    std::vector<std::string> _SMG42Textures;  // NOLINT(bugprone-reserved-identifier)
    std::vector<std::string> _MG42Textures;   // NOLINT(bugprone-reserved-identifier)
    std::vector<std::string> _SniperTextures; // NOLINT(bugprone-reserved-identifier)
    Handle<Menus_Script_Handler> menuScript;  // the main menu, whose store screen this screen looks at
    int32_t StatNumber = 0;                   // the weapon whose stats the bars show

    // Controls of the scene.
    // The next (previous) weapon, wrapping round; shown with its stats.
    void RightButtonPressed();
    void LeftButtonPressed();
    // Buys the shown weapon when the cash covers its price (equal is enough); otherwise the
    // not-enough-coins dialog covers the panel and nothing is stored.
    void BuyWeapon();
    // Equips the shown (owned) weapon and loads the gameplay scene.
    void SelectButtonPressed();
    // Puts skin t on the shown weapon and stores it as its skin.
    void TextureChange(int32_t t);
    // A rewarded video that unlocks skin t of the shown weapon when it plays to its end.
    void WatchVideoForSkin(int32_t t);
    // A rewarded video that pays kVideoCoins when it plays to its end.
    void WatchVideoForCoins();
    // The shown weapon's sound and animation for kFirePreviewSeconds.
    void Fire();
    // Opens (true) or closes (false) the store panel over the weapon panel.
    void onStoreClick(bool open);

    // What a completed video pays: the skin asked for (unless the store screen is up), or the coins.
    void VideoShown();
    void RewardedVideoComplete();

    // Whether every menu weapon is owned.
    bool areAllWeaponsUnlocked() const;
    void UnlockAllWeapons();
    void UnlockingSkin(int32_t t);

    // Internal steps.
    void ChangeCurrentWeapon();
    void SetPrices();
    void SetTextures();
    void GunStats();
    Routine delay_fire();

    void onEnable() override;
    void onDisable() override;

private:
    int slot() const { return _currentWeapon + kFirstSlot; }
    bool owned(int menuWeapon) const;
    GameObject* model(int menuWeapon) const;
    GameObject* modelRoot(int menuWeapon) const;
    // The model's audio source and the animator on its first child, on or off.
    void setPreview(int menuWeapon, bool on) const;
    // The lock overlay of skin t of the shown weapon, or null.
    GameObject* skinLock(int t) const;
    const std::vector<std::string>* textures(int menuWeapon) const;
    void showCash() const;
    void click() const;
};

} // namespace df
