// StoreHandlerScript: the store screen of the main menu: three grenades and double health sold for cash,
// the rewarded videos that pay 200 cash or one grenade, the message dialog and the cash and grenade labels.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <string>

namespace df {

class Text;

// What the player buys here is for the missions: level setup loads the grenade count into the grenade
// weapon, and the player kit multiplies the player's hit points by the health factor when it is created.
// A purchase is one frame's work, so its item and its payment reach the progress file in the same commit.
class StoreHandlerScript : public Behaviour {
    DF_TYPE(StoreHandlerScript)

public:
    static void describe(TypeBuilder<StoreHandlerScript>& type);

    static constexpr int32_t kVideoCash = 200;    // paid by the cash video
    static constexpr int32_t kBoughtGernades = 3; // per purchase
    static constexpr int32_t kVideoGernades = 1;  // paid by the grenade video
    static constexpr int32_t kDoubleHealthFactor = 2;

    bool testing = false;        // the video controls pay at once, without a video
    int32_t priceOfHealth = 0;   // cash for double health; the scene sets it
    int32_t priceOfGernades = 0; // cash for three grenades; the scene sets it
    Handle<GameObject> DoubleHealthBtn;
    Handle<Text> WarningText;        // the message dialog's text
    Handle<GameObject> TextDialogue; // the message dialog
    Handle<Text> cashText;
    Handle<Text> gernadeText;
    bool forCash = false;    // the pending video pays cash
    bool forGernade = false; // the pending video pays a grenade

    // Controls of the scene. A purchase needs cash of at least the price; every attempt ends in the
    // message dialog. Double health, once bought, is not sold again.
    void Buy3Gernades();
    void DoubleHealth();
    void WatchVideoClickedForCash();
    void WatchVideoClickedForGernades();
    void WarningDialogue(bool show);
    // Hides the message label; the next message shows it again.
    void Disable();

    // Rewards.
    void Add200Cash();
    void Add1Gernades();
    // What a video this screen asked for pays when it has played to its end, by forCash and forGernade.
    void RewardedVideoComplete();

    // Hides the double-health control once it is bought, and shows the cash and the grenade count.
    void onEnable() override;

private:
    void click();
    // A rewarded video for this screen: it pays what the flags asked for at the time of the request.
    void requestVideo();
    void showMessage(const std::string& message);
    void showCash();
    void showGernades();
    int32_t storedGernades() const;
    void addGernades(int32_t count);
};

} // namespace df
