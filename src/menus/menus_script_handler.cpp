// Menus_Script_Handler: creation, the scene start with its loading overlay and the return from a mission,
// the level selection with its locks and the start of a level, the rewarded video, the back key, the
// settings dialog and the link buttons.
#include "menus/menus_script_handler.h"

#include "menus/robot_selection_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics_service.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace df {
namespace {

constexpr const char* kGamePlayScene = "GamePlay";
constexpr const char* kComingFromGameplay = "Coming_From_GP";
constexpr const char* kChartBoastPart = "ChartBoastPart";
constexpr const char* kRateEvent = "User_Rated_from_Main_Menu_Button";
// Bit n set: level n starts at once, without weapon selection (levels 1, 4 and 7).
constexpr std::uint32_t kDirectStartLevels = 0x92;
constexpr int32_t kLastDirectStartLevel = 7;

struct QualityPreset {
    int level;
    int vSyncCount;
    int antiAliasing;
};
// Presets 1 (low), 2 (medium) and 3 (high).
constexpr QualityPreset kQualityPresets[] = {{1, 0, 0}, {3, 0, 0}, {5, 0, 1}};

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

SoundManager_Script* soundManager() { return SoundManager_Script::_instance.get(); }

// The lock overlay of a level button: its first child, or null when it has none.
GameObject* lockOverlay(const Handle<GameObject>& button) {
    const GameObject* b = button.get();
    if (!b || b->transform().childCount() == 0) return nullptr;
    return &b->transform().child(0).gameObject();
}

bool directStart(int32_t level) {
    return level >= 0 && level <= kLastDirectStartLevel && ((kDirectStartLevels >> level) & 1u) != 0;
}

} // namespace

// --- Creation and the scene start

Menus_Script_Handler* Menus_Script_Handler::of(const World& world) {
    Menus_Script_Handler* menu = msh;
    if (!menu || &menu->world() != &world || menu->gameObject().destroyPending()) return nullptr;
    return menu;
}

void Menus_Script_Handler::awake() {
    world().time().setTimeScale(1.0f);
    msh = this;
    // Whenever the ledger reads the cash, the labels show it.
    MyGameConstants::setCashLabelRefresh([menu = Handle<Menus_Script_Handler>(this)](int cash) {
        const Menus_Script_Handler* m = menu.get();
        if (!m) return;
        const std::string shown = std::to_string(cash);
        for (const Handle<Text>& label : m->CoinsTextarray)
            if (Text* t = label.get()) t->setText(shown);
    });
    // The settings dialog's sliders drive whichever sound manager they were handed to.
    if (Slider* slider = volumeSlider.get()) {
        slider->onValueChanged.addListener([handle = volumeSlider] {
            SoundManager_Script* sound = soundManager();
            if (sound && sound->volumeSilder == handle) sound->changeVolume();
        });
    }
    if (Slider* slider = musicSlider.get()) {
        slider->onValueChanged.addListener([handle = musicSlider] {
            SoundManager_Script* sound = soundManager();
            if (sound && sound->musicSilder == handle) sound->changeMusic_Vol();
        });
    }
}

void Menus_Script_Handler::onDestroy() {
    // A newer controller may have taken over already; it keeps its place and its labels.
    if (msh != this) return;
    msh = nullptr;
    MyGameConstants::setCashLabelRefresh({});
}

void Menus_Script_Handler::onEnable() { AdService::of(world()).showBanner(); }

void Menus_Script_Handler::start() {
    PrefsStore& prefs = world().prefs();
    MyGameConstants::getCash();
    const std::string cash = std::to_string(prefs.getInt(MyGameConstants::cashPref, 0));
    for (const Handle<Text>& label : CoinsTextarray)
        if (Text* t = label.get()) t->setText(cash);

    if (SoundManager_Script* sound = soundManager()) {
        sound->playMusic_Sound(sound->mmSound);
        // The sound manager may have come from another scene: the sliders the player sees here are the
        // ones that set its volumes, showing the volumes it plays at.
        if (volumeSlider) {
            sound->volumeSilder = volumeSlider;
            volumeSlider->setValueWithoutNotify(
                prefs.getFloat(MyGameConstants::fxVolume, SoundManager_Script::kDefaultVolume));
        }
        if (musicSlider) {
            sound->musicSilder = musicSlider;
            musicSlider->setValueWithoutNotify(
                prefs.getFloat(MyGameConstants::musicVolume, SoundManager_Script::kDefaultMusicVolume));
        }
    }

    startRoutine(loadScreenDisplay());

    if (prefs.getString(kComingFromGameplay) == "Yes") {
        const int characterSelection = prefs.getInt(MyGameConstants::characterSelection, 0);
        playButton();
        if (characterSelection == 1) prefs.setInt(MyGameConstants::characterSelection, 0);
    }
}

Routine Menus_Script_Handler::loadScreenDisplay() {
    log::info("Banner Call Sent Now Show Ad = Banner");
    setActive(loadingScreenObject, true);
    co_await waitSeconds(kLoadingSeconds);
    setActive(loadingScreenObject, false);
    showMainMenuAds();
}

void Menus_Script_Handler::showMainMenuAds() {
    PrefsStore& prefs = world().prefs();
    if (prefs.getInt(kChartBoastPart, 0) == 1) prefs.setInt(kChartBoastPart, 0);
    if (prefs.getString(kComingFromGameplay) == "Yes") {
        prefs.deleteKey(kComingFromGameplay);
        prefs.setInt(kChartBoastPart, 1);
    }
}

// --- The back key

void Menus_Script_Handler::lateUpdate() {
    if (!TouchInput::of(world()).getButtonDown("Cancel")) return;
    // Weapon selection stands in for the level selection it was opened from: back goes to that selection,
    // as the screen's own back control does, rather than to the main menu with the screen still up.
    if (GameObject* weapons = WeaponSelection.get(); weapons && weapons->activeInHierarchy()) {
        click();
        weapons->setActive(false);
        setActive(level_selection, true);
        inLevelSelection = true;
        return;
    }
    if (inLevelSelection) {
        backButton();
        return;
    }
    setActive(Exit_dialoge, true);
    log::info("Interstitial Call Sent Now Show Ad = AppExit Interstitial");
    AdService::of(world()).showInterstitial(kExitInterstitial);
}

// --- Main menu and level selection

void Menus_Script_Handler::click() {
    SoundManager_Script::playClick();
}

void Menus_Script_Handler::playButton_new() {
    click();
    setActive(main_menu_screen, false);
}

void Menus_Script_Handler::playButton() {
    click();
    setActive(level_selection, true);
    inLevelSelection = true;
    level_selection_initaliztion();
}

void Menus_Script_Handler::backButton() {
    click();
    setActive(main_menu_screen, true);
    setActive(level_selection, false);
    // The character screen the selection opened over goes too: it would cover the panel otherwise.
    if (RobotSelectionHandler* characters = RobotSelectionHandler::of(world()))
        characters->gameObject().setActive(false);
    inLevelSelection = false;
}

std::size_t Menus_Script_Handler::openButtons(int32_t unlocked) const {
    std::size_t open =
        static_cast<std::size_t>(std::clamp<int32_t>(unlocked, 0, static_cast<int32_t>(level.size())));
    // A level still to come has its button hidden; it does not keep the ones after it locked, so winning
    // the last level before it opens the next one after it.
    while (open > 0 && open < level.size() && level[open - 1] && !level[open - 1]->activeSelf()) ++open;
    return open;
}

void Menus_Script_Handler::hideRewardedButtonWhenAllOpen() {
    // Counted as the locks are: once every button is open, past a hidden one, a video would open nothing.
    if (openButtons(world().prefs().getInt(MyGameConstants::unlockedLevelPref, 0)) >= level.size())
        setActive(rewardedAdsButton, false);
}

void Menus_Script_Handler::level_selection_initaliztion() {
    world().time().setTimeScale(1.0f);
    hideRewardedButtonWhenAllOpen();
    AnalyticsService::of(world()).logDesignEvent("Showing_Level_Selection_Screen");
    levelCheck();
}

void Menus_Script_Handler::levelCheck() {
    playerPrefUnlockValue = world().prefs().getInt(MyGameConstants::unlockedLevelPref, 1);
    const std::size_t open = openButtons(playerPrefUnlockValue);
    for (std::size_t k = 0; k < open; ++k)
        if (GameObject* lock = lockOverlay(level[k])) lock->setActive(false);
}

void Menus_Script_Handler::PlayLevel(int32_t n) {
    if (n < 1 || n > static_cast<int32_t>(level.size())) {
        log::warning("Menus_Script_Handler: no button for level " + std::to_string(n) + " (the selection has " +
                     std::to_string(level.size()) + ")");
        return;
    }
    const Handle<GameObject>& button = level[static_cast<std::size_t>(n - 1)];
    if (!button) {
        // Without its button there is no lock to tell whether the level is open: it stays shut.
        log::warning("Menus_Script_Handler: level " + std::to_string(n) +
                     " has no button in `level`, so it does not start");
        return;
    }
    if (const GameObject* lock = lockOverlay(button); lock && lock->activeSelf()) return;
    click();
    world().prefs().setInt(MyGameConstants::currentLevelPref, n);
    if (directStart(n)) {
        // Leaving the menus is a safe moment: what they stored goes into a backup at the end of this frame.
        world().prefs().backUp();
        AdService::of(world()).showInterstitial(kLevelStartInterstitial);
        setActive(loadingScreenObject, true);
        world().loadScene(kGamePlayScene);
        return;
    }
    setActive(WeaponSelection, true);
}

// --- The rewarded video

void Menus_Script_Handler::showRewardedAd() {
    // Only a video this screen asked for opens a level, once, when it plays to its end.
    AdService::of(world()).showRewardedVideo(this, [menu = Handle<Menus_Script_Handler>(this)] {
        if (Menus_Script_Handler* m = menu.get(); m && !m->gameObject().destroyPending()) m->RewardedVideoComplete();
    });
}

void Menus_Script_Handler::RewardedVideoComplete() {
    PrefsStore& prefs = world().prefs();
    const int count = prefs.getInt(MyGameConstants::unlockedLevelPref, 1) + 1;
    prefs.setInt(MyGameConstants::unlockedLevelPref, count);
    AnalyticsService::of(world()).logDesignEvent("User_Unlocked_Level_No_" + std::to_string(count) +
                                                 "_from_Rewarded_Ad");
    hideRewardedButtonWhenAllOpen();
    levelCheck();
}

void Menus_Script_Handler::showbanner() { AdService::of(world()).showBanner(); }

// --- Settings

void Menus_Script_Handler::settingsDialoug(bool show) {
    click();
    setActive(settings_Dialoug, show);
}

void Menus_Script_Handler::changeQuality_Settings(int32_t preset) {
    click();
    if (preset < 1 || preset > 3) return;
    const QualityPreset& p = kQualityPresets[preset - 1];
    QualitySettings& quality = QualitySettings::of(world());
    quality.setQualityLevel(p.level, false);
    quality.setVSyncCount(p.vSyncCount);
    quality.setAntiAliasing(p.antiAliasing);
    if (Image* image = lowButton.get()) image->setSprite(preset == 1 ? lowButton_ON : lowButton_OFF);
    if (Image* image = mediumButton.get()) image->setSprite(preset == 2 ? mediumButton_ON : mediumButton_OFF);
    if (Image* image = highButton.get()) image->setSprite(preset == 3 ? highButton_ON : highButton_OFF);
}

// --- Links and quitting

void Menus_Script_Handler::openAddress(const std::string& address) { Device::of(world()).openURL(address); }

void Menus_Script_Handler::rateUSButton() {
    click();
    AnalyticsService::of(world()).logDesignEvent(kRateEvent);
    openAddress(rateUsAddress);
}

void Menus_Script_Handler::moreAppsButton() {
    click();
    AnalyticsService::of(world()).logDesignEvent(kRateEvent);
    openAddress(moreAppsAddress);
}

void Menus_Script_Handler::visitYoutube() {
    click();
    openAddress(youTube_Link);
}

void Menus_Script_Handler::visitTwitter() {
    click();
    openAddress(twitterLink);
}

void Menus_Script_Handler::visitGooglePlus() { openAddress(gPlus_Link); }

void Menus_Script_Handler::privacyButton_Click() {
    click();
    openAddress(currentPrivacyLink);
}

void Menus_Script_Handler::Application_quit() {
    click();
    Device::of(world()).quit();
}

} // namespace df
