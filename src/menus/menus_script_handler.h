// Menus_Script_Handler: the main-menu controller, reachable through msh: the cash labels, the menu music,
// the loading overlay, the level selection with its locks, the start of a mission or the way to weapon
// selection, the rewarded video that opens one more level, the back key with the exit dialog, the
// settings dialog (quality presets, volume sliders) and the link buttons.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace df {

class Image;
class Slider;
class Text;

class Menus_Script_Handler : public Behaviour {
    DF_TYPE(Menus_Script_Handler)

public:
    static void describe(TypeBuilder<Menus_Script_Handler>& type);

    // The live main-menu controller: set when one is created, null once it is destroyed.
    static inline Menus_Script_Handler* msh = nullptr;
    // msh when it runs in `world` and is not on its way out; null otherwise.
    static Menus_Script_Handler* of(const World& world);

    // Seconds of game time the loading overlay covers the menu on every visit.
    static constexpr float kLoadingSeconds = 5.0f;
    // The interstitial placements: leaving the game, and a level started straight from the selection.
    static constexpr int kExitInterstitial = 0;
    static constexpr int kLevelStartInterstitial = 5;

    Handle<GameObject> loadingScreenObject; // full-screen loading overlay
    Handle<GameObject> main_menu_screen;
    Handle<GameObject> level_selection;
    Handle<GameObject> rewardedAdsButton; // offers a rewarded video for one more open level
    Handle<GameObject> WeaponSelection;   // carries the weapon-selection screen's script
    Handle<GameObject> settings_Dialoug;
    Handle<Image> lowButton;
    Handle<Image> mediumButton;
    Handle<Image> highButton;
    // Sprite names: the on and off pictures of the three quality buttons.
    std::string lowButton_ON;
    std::string mediumButton_ON;
    std::string highButton_ON;
    std::string lowButton_OFF;
    std::string mediumButton_OFF;
    std::string highButton_OFF;
    std::string youTube_Link;
    std::string gPlus_Link;
    std::string twitterLink;
    // Element k: the button of level k + 1; its first child is its lock overlay.
    std::vector<Handle<GameObject>> level;
    int32_t playerPrefUnlockValue = 0; // the unlocked-level count as levelCheck last read it
    bool inLevelSelection = false;     // steers the back key
    std::string currentPrivacyLink;
    Handle<GameObject> StoreDialogue;         // the store screen
    std::vector<Handle<Text>> CoinsTextarray; // every label that shows the player's cash
    Handle<GameObject> Exit_dialoge;
    // The settings dialog's volume sliders, handed to the sound manager, which they drive.
    Handle<Slider> volumeSlider; // effects
    Handle<Slider> musicSlider;
    // The app's page and the maker's page in the app store; the scene may give others.
    std::string rateUsAddress = "https://dropfront.example/rate";
    std::string moreAppsAddress = "https://dropfront.example/apps";

    // Controls of the scene.
    void playButton_new();
    void playButton();
    // Back to the main-menu panel, from the level selection and the character screen it opened over.
    void backButton();
    // Level n, counted from 1: nothing while its lock shows; levels 1, 4 and 7 start at once, the others
    // open weapon selection.
    void PlayLevel(int32_t n);
    // A rewarded video for this screen: one more open level when it plays to its end. The reward rides on
    // the request, not on the service's completion event, so videos other screens ask for never pay it.
    void showRewardedAd();
    void showbanner();
    void settingsDialoug(bool show);
    // Presets 1 (low), 2 (medium) and 3 (high); anything else only clicks.
    void changeQuality_Settings(int32_t preset);
    void rateUSButton();
    void moreAppsButton();
    void visitYoutube();
    void visitTwitter();
    void visitGooglePlus();
    void privacyButton_Click();
    void Application_quit();

    // Internal steps.
    void level_selection_initaliztion();
    void levelCheck();
    void RewardedVideoComplete();
    void showMainMenuAds();
    Routine loadScreenDisplay();

    void awake() override;
    void onEnable() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void click();
    void openAddress(const std::string& address);
    // How many level buttons, from the first, are open with `unlocked` stored: that many, and past a hidden
    // button of a level still to come the ones after it; never more than there are buttons.
    std::size_t openButtons(int32_t unlocked) const;
    void hideRewardedButtonWhenAllOpen();
};

} // namespace df
