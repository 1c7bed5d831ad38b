// The weapon-selection screen: browsing, stats, buying, skins, the fire preview and the way into a mission.
#include "menus/weapon_selection_script.h"

#include "menus/menus_script_handler.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/services/ad_service.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <string>

namespace df {
namespace {

using C = MyGameConstants;

constexpr const char* kPurchased = "Purchased";

template <class T>
T* element(const std::vector<Handle<T>>& list, int index) {
    // An index outside the list and a handle whose object is gone both come back as null, so
    // callers make one null test. That matters because _currentWeapon can come from a stored slot
    // number that fits no list.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

// Lists of handles pick the overload above, as the more specialised template. This one returns a
// pointer into the vector, which tells a missing entry apart from a stored 0, such as a weapon
// priced 0.
template <class T>
const T* element(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

std::string menuWeaponName(int menuWeapon) { return "menu weapon " + std::to_string(menuWeapon); }

} // namespace

// --- Controls

void WeaponSelectionScript::RightButtonPressed() {
    click();
    if (maxWeapons > 0) {
        const int next = _currentWeapon + 1;
        // The full range test, rather than a test for the last index alone, also brings an
        // out-of-range index back to 0. With six weapons, 5 gives 6, which wraps to 0. With no
        // weapons the index stays as it was.
        _currentWeapon = next >= 0 && next < maxWeapons ? next : 0;
    }
    ChangeCurrentWeapon();
    GunStats();
}

void WeaponSelectionScript::LeftButtonPressed() {
    click();
    if (maxWeapons > 0) {
        const int previous = _currentWeapon - 1;
        // From weapon 0 the step gives -1, which wraps to the last one, 5 of six. An index too far
        // past the end, such as 9, lands there as well.
        _currentWeapon = previous >= 0 && previous < maxWeapons ? previous : maxWeapons - 1;
    }
    ChangeCurrentWeapon();
    GunStats();
}

// The checks run from ownership to price to cash, and each failure returns before anything is
// stored. The dialog opens only for too little cash; a weapon without a price is just logged.
void WeaponSelectionScript::BuyWeapon() {
    if (owned(_currentWeapon)) {
        // The buy control hides for an owned weapon; a stray press must not charge for it again.
        log::info("weapon selection: " + menuWeaponName(_currentWeapon) + " is owned already, nothing bought");
        SetPrices();
        return;
    }
    const int32_t* price = element(_prices, _currentWeapon);
    if (!price) {
        log::warning("weapon selection: " + menuWeaponName(_currentWeapon) +
                     " has no price in _prices, so it is not sold");
        return;
    }
    const int cash = C::getCash();
    if (cash < *price) {
        setActive(_dialogue, false);
        setActive(_notEnoughCoins, true);
        // The model is hidden through its parent, so the model's own active flag is untouched.
        // onEnable and UnlockAllWeapons show this parent again, as does closing the store while
        // the screen is active.
        if (GameObject* root = modelRoot(_currentWeapon)) root->setActive(false);
        return;
    }
    // Both writes land in this frame's commit: the weapon and its payment are saved together or not at all.
    world().prefs().setInt(C::weaponKey(slot()), 1);
    // The cash test above keeps this from going below zero: 2200 in cash against a price of 2200
    // leaves 0.
    C::SetCash(cash - *price);
    showCash();
    // Ownership is read afresh from the stored key, so this must follow the write above for the
    // buy control to give way to the select control.
    SetPrices();
}

void WeaponSelectionScript::SelectButtonPressed() {
    if (!owned(_currentWeapon)) {
        // The select control shows only for an owned weapon: a mission never starts holding one not bought.
        log::warning("weapon selection: " + menuWeaponName(_currentWeapon) + " is not owned, so it cannot be equipped");
        return;
    }
    click();
    if (GameObject* root = modelRoot(_currentWeapon)) root->setActive(false);
    setActive(_loadingObject, true);
    // Stored as a slot, not as a menu index: menu weapon 3 is saved as 5. onEnable subtracts
    // kFirstSlot to get the index back.
    world().prefs().setInt(C::equippedWeapon, slot());
    // Leaving the menus is a safe moment: what they stored goes into a backup at the end of this frame.
    world().prefs().backUp();
    world().loadScene(kGameplayBuildIndex);
}

void WeaponSelectionScript::TextureChange(int32_t t) {
    if (const std::vector<std::string>* list = textures(_currentWeapon)) {
        MeshRenderer* renderer = element(_gunsMaterial, _currentWeapon);
        // The material changes only when the weapon has both a renderer and a texture name for
        // skin t; otherwise the present look stays.
        if (const std::string* texture = element(*list, t); renderer && texture) renderer->material.texture = *texture;
    }
    // SetTextures reads this key back whenever the shown weapon changes, so each weapon keeps its
    // own skin choice.
    world().prefs().setInt(C::weaponTextureEquippedKey(slot()), t);
}

void WeaponSelectionScript::WatchVideoForSkin(int32_t t) {
    currentTexture = t;
    // The skin is the one this video was asked for, whatever later requests (refused while it plays) set.
    AdService::of(world()).showRewardedVideo(this, [this, t] {
        currentTexture = t;
        VideoShown();
    });
}

void WeaponSelectionScript::WatchVideoForCoins() {
    AdService::of(world()).showRewardedVideo(this, [this] { RewardedVideoComplete(); });
}

void WeaponSelectionScript::Fire() {
    // A new press starts the preview over, so an earlier one's end does not cut it short.
    stopRoutines();
    startRoutine(delay_fire());
}

void WeaponSelectionScript::onStoreClick(bool open) {
    click();
    setActive(_storeDialogue, open);
    // Opening the store hides the model and the panel, and closing it brings both back. While this
    // screen is itself inactive, only the store panel and the cash label change.
    if (gameObject().activeInHierarchy()) {
        if (GameObject* root = modelRoot(_currentWeapon)) root->setActive(!open);
        setActive(_dialogue, !open);
    }
    // What the store paid or charged shows once it closes.
    if (!open) showCash();
}

// --- Rewards

void WeaponSelectionScript::VideoShown() {
    Menus_Script_Handler* menu = menuScript.get();
    // The handle set by the scene comes first and the live menu is the fallback. With neither,
    // this screen's own store panel decides whether the skin is unlocked.
    if (!menu) menu = Menus_Script_Handler::msh;
    const GameObject* store = menu ? menu->StoreDialogue.get() : _storeDialogue.get();
    if (store && store->activeInHierarchy()) {
        log::info("weapon selection: the store screen is showing, no skin unlocked");
        return;
    }
    UnlockingSkin(currentTexture);
}

void WeaponSelectionScript::RewardedVideoComplete() {
    C::AddCash(kVideoCoins);
    showCash();
}

// --- Queries and other operations

bool WeaponSelectionScript::areAllWeaponsUnlocked() const {
    // Slots run from 2 to maxWeapons + 1, so six weapons occupy 2 to 7. With no weapons the loop
    // has nothing to check and the answer is true.
    for (int s = kFirstSlot; s <= maxWeapons + 1; ++s) {
        if (world().prefs().getInt(C::weaponKey(s), 0) == 0) return false;
    }
    return true;
}

void WeaponSelectionScript::UnlockAllWeapons() {
    for (int s = kFirstSlot; s <= maxWeapons + 1; ++s) world().prefs().setInt(C::weaponKey(s), 1);
    // A refused purchase or an open store may have hidden the model root and the panel, so both
    // are shown before the display is rebuilt with the new ownership. No cash is taken.
    if (GameObject* root = modelRoot(_currentWeapon)) root->setActive(true);
    setActive(_dialogue, true);
    ChangeCurrentWeapon();
    GunStats();
}

void WeaponSelectionScript::UnlockingSkin(int32_t t) {
    // SetTextures counts a skin as unlocked only when this value is exactly 1. The stored flag
    // hides the lock on later visits, while the line below hides it at once.
    world().prefs().setInt(C::weaponTextureKey(slot(), t), 1);
    if (GameObject* lock = skinLock(t)) lock->setActive(false);
}

// --- Internal steps

void WeaponSelectionScript::ChangeCurrentWeapon() {
    // Every model, name plate and skin parent is set on or off, so whatever was shown before is
    // cleared. GunStats finds its weapon by the active name plate, so callers run it after this.
    for (int i = 0; i < maxWeapons; ++i) {
        const bool shown = i == _currentWeapon;
        if (GameObject* m = model(i)) m->setActive(shown);
        setPreview(i, shown);
        if (GameObject* plate = element(_weaponNames, i)) plate->setActive(shown);
        if (GameObject* skins = element(_skinsParents, i)) skins->setActive(shown);
    }
    SetPrices();
    SetTextures();
}

void WeaponSelectionScript::SetPrices() {
    Text* label = PriceText.get();
    if (owned(_currentWeapon)) {
        setActive(_buyImage, false);
        setActive(_lockedImage, false);
        setActive(_selectImage, true);
        if (label) label->setText(kPurchased);
        return;
    }
    const int32_t* price = element(_prices, _currentWeapon);
    // A weapon without a price gets an empty label. The buy control still shows, but BuyWeapon
    // declines the press.
    if (label) label->setText(price ? std::to_string(*price) : std::string());
    setActive(_buyImage, true);
    setActive(_lockedImage, true);
    setActive(_selectImage, false);
}

void WeaponSelectionScript::SetTextures() {
    const PrefsStore& prefs = world().prefs();
    // A weapon with no stored choice gets skin 0. TextureChange also writes the value back, so the
    // key exists from the first showing on.
    TextureChange(prefs.getInt(C::weaponTextureEquippedKey(slot()), 0));
    for (int skin = 1; skin < kSkins; ++skin) {
        // Locks are only ever hidden here, never shown again, so a locked skin depends on the
        // scene starting with its overlay active.
        if (prefs.getInt(C::weaponTextureKey(slot(), skin), 0) != 1) continue;
        if (GameObject* lock = skinLock(skin)) lock->setActive(false);
    }
}

void WeaponSelectionScript::GunStats() {
    // The bars follow the last active one of the first six name plates, however many weapons there are.
    for (int i = 0; i < kStatPlates; ++i) {
        // The plate's own flag is read, so a hidden parent does not matter. When none of the six
        // is active, as for a seventh weapon, StatNumber and the bars keep their last values.
        if (const GameObject* plate = element(_weaponNames, i); plate && plate->activeSelf()) StatNumber = i;
    }
    // This order must match StatsImages, and it differs from the order in which the fields are
    // declared: bar 1 is damage, not reload.
    const std::vector<float>* bars[] = {&Accuracy, &Damage, &Reload, &Stability};
    for (int bar = 0; bar < 4; ++bar) {
        Image* image = element(StatsImages, bar);
        const float* value = element(*bars[bar], StatNumber);
        if (image && value) image->setFillAmount(*value);
    }
}

Routine WeaponSelectionScript::delay_fire() {
    setPreview(_currentWeapon, true);
    // Real time is used, so the length of the preview does not depend on the game's time scale.
    co_await waitRealSeconds(kFirePreviewSeconds);
    // The weapon shown now, which a switch during the preview may have changed.
    setPreview(_currentWeapon, false);
}

// --- Lifecycle

void WeaponSelectionScript::onEnable() {
    // The count must be set before RightButtonPressed below, which wraps by it.
    maxWeapons = static_cast<int32_t>(_weapons.size());
    PrefsStore& prefs = world().prefs();
    prefs.setInt(C::weaponKey(kFirstSlot), 1);
    // An equipped slot of 4 gives index 2, and the step below then shows weapon 3. Slot 7, the
    // last of six, gives 5 and wraps to weapon 0.
    _currentWeapon = prefs.getInt(C::equippedWeapon, kFirstSlot) - kFirstSlot;
    // Opens on the weapon after the equipped one.
    RightButtonPressed();
    GunStats();
    setActive(_notEnoughCoins, false);
    showCash();
    setActive(_dialogue, true);
    // The root may still be hidden from a refused purchase, a select press or the store, and an
    // active model under an inactive parent would not be seen.
    if (GameObject* root = modelRoot(_currentWeapon)) root->setActive(true);
    if (GameObject* m = model(_currentWeapon)) m->setActive(true);
    setPreview(_currentWeapon, true);
}

void WeaponSelectionScript::onDisable() {
    // Only the models are switched off, not their roots. The next onEnable turns the shown one on
    // again.
    for (const Handle<GameObject>& m : _weapons) setActive(m, false);
}

// --- Helpers

bool WeaponSelectionScript::owned(int menuWeapon) const {
    return world().prefs().getInt(C::weaponKey(menuWeapon + kFirstSlot), 0) != 0;
}

GameObject* WeaponSelectionScript::model(int menuWeapon) const { return element(_weapons, menuWeapon); }

// Null when the model is missing or has no parent, so callers test the result before using it.
GameObject* WeaponSelectionScript::modelRoot(int menuWeapon) const {
    const GameObject* m = model(menuWeapon);
    const Transform* parent = m ? m->transform().parent() : nullptr;
    return parent ? &parent->gameObject() : nullptr;
}

void WeaponSelectionScript::setPreview(int menuWeapon, bool on) const {
    const GameObject* m = model(menuWeapon);
    if (!m) return;
    if (AudioSource* sound = m->getComponent<AudioSource>()) sound->setEnabled(on);
    if (m->transform().childCount() > 0) {
        if (Animator* animator = m->transform().child(0).gameObject().getComponent<Animator>())
            animator->setEnabled(on);
    }
}

GameObject* WeaponSelectionScript::skinLock(int t) const {
    const GameObject* skins = element(_skinsParents, _currentWeapon);
    // The negative test has to come before the cast, since a negative t would turn into a huge
    // unsigned number.
    if (!skins || t < 0 || static_cast<std::size_t>(t) >= skins->transform().childCount()) return nullptr;
    const Transform& entry = skins->transform().child(static_cast<std::size_t>(t));
    return entry.childCount() > 0 ? &entry.child(0).gameObject() : nullptr;
}

// The case order must follow the order of _weapons. An index outside 0 to 5 gives null, and
// TextureChange then leaves the material alone.
const std::vector<std::string>* WeaponSelectionScript::textures(int menuWeapon) const {
    switch (menuWeapon) {
    case 0: return &_pistolTextures;
    case 1: return &_rifleTextures;
    case 2: return &_thompsonTextures;
    case 3: return &_SMG42Textures;
    case 4: return &_MG42Textures;
    case 5: return &_SniperTextures;
    default: return nullptr;
    }
}

void WeaponSelectionScript::showCash() const {
    // The balance is read from MyGameConstants on each call and not kept here, so whatever changes
    // the cash must call this afterwards.
    if (Text* label = TotalCashText.get()) label->setText(std::to_string(C::getCash()));
}

void WeaponSelectionScript::click() const {
    SoundManager_Script::playClick();
}

} // namespace df
