// The main menu's types: the splash, the banner switch, the stand's showcase and the main-menu controller
// with the operations the scene's controls bind.
#include "menus/bannercall.h"
#include "menus/menu_showcase.h"
#include "menus/menus_script_handler.h"
#include "menus/menus_types.h"
#include "menus/splash_video.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/schema.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace df {

// The splash has no settings or operations to offer. The empty body still has to exist, because
// describe() is declared for the type.
void SplashVideo::describe(TypeBuilder<SplashVideo>&) {}

// The banner switch takes no settings: it acts through onEnable() and onDisable(), so a scene
// controls it by activating or deactivating its object.
void Bannercall::describe(TypeBuilder<Bannercall>&) {}

// The showcase offers two fields and no operations, so controls cannot call it by name.
void MenuShowcase::describe(TypeBuilder<MenuShowcase>& type) {
    type.field("panel", &MenuShowcase::panel).field("figures", &MenuShowcase::figures);
}

// This is the table by which scene data reaches the controller: field() for values and references,
// asset() for sprite names, op() for methods that controls call. The strings must stay as scenes
// spell them, including "settings_Dialoug", "Exit_dialoge" and "level_selection_initaliztion".
// Some names are close but distinct: "settings_Dialoug" is a field, while "settingsDialoug" is an
// operation.
void Menus_Script_Handler::describe(TypeBuilder<Menus_Script_Handler>& type) {
    using M = Menus_Script_Handler;
    // The three quality buttons each need one field and two sprites, an _ON and an _OFF one. A
    // further quality button would need all three entries here, besides its members in the class.
    type.field("loadingScreenObject", &M::loadingScreenObject)
        .field("main_menu_screen", &M::main_menu_screen)
        .field("level_selection", &M::level_selection)
        .field("rewardedAdsButton", &M::rewardedAdsButton)
        .field("WeaponSelection", &M::WeaponSelection)
        .field("settings_Dialoug", &M::settings_Dialoug)
        .field("lowButton", &M::lowButton)
        .field("mediumButton", &M::mediumButton)
        .field("highButton", &M::highButton)
        .asset("lowButton_ON", &M::lowButton_ON, "sprite")
        .asset("mediumButton_ON", &M::mediumButton_ON, "sprite")
        .asset("highButton_ON", &M::highButton_ON, "sprite")
        .asset("lowButton_OFF", &M::lowButton_OFF, "sprite")
        .asset("mediumButton_OFF", &M::mediumButton_OFF, "sprite")
        .asset("highButton_OFF", &M::highButton_OFF, "sprite")
        .field("youTube_Link", &M::youTube_Link)
        .field("gPlus_Link", &M::gPlus_Link)
        .field("twitterLink", &M::twitterLink)
        .field("level", &M::level)
        .field("playerPrefUnlockValue", &M::playerPrefUnlockValue)
        .field("inLevelSelection", &M::inLevelSelection)
        .field("currentPrivacyLink", &M::currentPrivacyLink)
        .field("StoreDialogue", &M::StoreDialogue)
        .field("CoinsTextarray", &M::CoinsTextarray)
        .field("Exit_dialoge", &M::Exit_dialoge)
        .field("volumeSlider", &M::volumeSlider)
        .field("musicSlider", &M::musicSlider)
        .field("rateUsAddress", &M::rateUsAddress)
        .field("moreAppsAddress", &M::moreAppsAddress)
        // Controls of the scene.
        .op("playButton_new", &M::playButton_new)
        .op("playButton", &M::playButton)
        .op("backButton", &M::backButton)
        .op("PlayLevel", &M::PlayLevel)
        .op("showRewardedAd", &M::showRewardedAd)
        .op("showbanner", &M::showbanner)
        .op("settingsDialoug", &M::settingsDialoug)
        .op("changeQuality_Settings", &M::changeQuality_Settings)
        .op("rateUSButton", &M::rateUSButton)
        .op("moreAppsButton", &M::moreAppsButton)
        .op("visitYoutube", &M::visitYoutube)
        .op("visitTwitter", &M::visitTwitter)
        .op("visitGooglePlus", &M::visitGooglePlus)
        .op("privacyButton_Click", &M::privacyButton_Click)
        .op("Application_quit", &M::Application_quit)
        // Internal steps (the video reward only ever comes from a watched video).
        .op("level_selection_initaliztion", &M::level_selection_initaliztion)
        .op("levelCheck", &M::levelCheck)
        .op("showMainMenuAds", &M::showMainMenuAds);
}

// The shared engine and UI types come first, then the four components of the menu scene. A new
// menu component needs both a describe() and a line here; without the line its name is unknown to
// the registry.
void registerMainMenuTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerUiTypes(registry);
    registry.component<SplashVideo>("SplashVideo");
    // The class is defined in bannercall.cpp, but its schema and registration are here with the
    // rest of the main menu.
    registry.component<Bannercall>("Bannercall");
    registry.component<MenuShowcase>("MenuShowcase");
    // The name includes the underscores, since it is the text by which scene data finds the
    // controller; renaming the class does not require changing it.
    registry.component<Menus_Script_Handler>("Menus_Script_Handler");
}

} // namespace df
