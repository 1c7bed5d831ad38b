// The store screen: purchases for cash, the rewarded videos and what they pay, and the screen's labels.
#include "menus/store_handler_script.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/services/ad_service.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <limits>

namespace df {

namespace {

const std::string kGernadesBought = "You have successfully bought 3 Gernades for Cash: ";
const std::string kHealthBought = "You have successfully bought Double health for Cash: ";
const std::string kNotEnoughCash = "Dont have Enough Cash: ";

void setLabel(const Handle<Text>& label, int32_t value) {
    if (Text* text = label.get()) text->setText(std::to_string(value));
}

} // namespace

void StoreHandlerScript::onEnable() {
    if (world().prefs().getInt(MyGameConstants::healthFactor, 1) == kDoubleHealthFactor) {
        if (GameObject* button = DoubleHealthBtn.get()) button->setActive(false);
    }
    showCash();
    showGernades();
}

void StoreHandlerScript::Buy3Gernades() {
    click();
    const int32_t cash = MyGameConstants::getCash();
    // Cash equal to the price buys, and leaves none.
    if (cash >= priceOfGernades) {
        addGernades(kBoughtGernades);
        MyGameConstants::SetCash(cash - priceOfGernades);
        showMessage(kGernadesBought + std::to_string(priceOfGernades));
    } else {
        showMessage(kNotEnoughCash + std::to_string(priceOfGernades));
    }
    WarningDialogue(true);
    showGernades();
    showCash();
}

void StoreHandlerScript::DoubleHealth() {
    click();
    if (world().prefs().getInt(MyGameConstants::healthFactor, 1) == kDoubleHealthFactor) {
        // Bought once and for good: its control hides, and a stray press must not charge for it again.
        log::info("store: double health is bought already, nothing charged");
        if (GameObject* button = DoubleHealthBtn.get()) button->setActive(false);
        return;
    }
    const int32_t cash = MyGameConstants::getCash();
    if (cash >= priceOfHealth) {
        world().prefs().setInt(MyGameConstants::healthFactor, kDoubleHealthFactor);
        MyGameConstants::SetCash(cash - priceOfHealth);
        showMessage(kHealthBought + std::to_string(priceOfHealth));
        if (GameObject* button = DoubleHealthBtn.get()) button->setActive(false);
    } else {
        showMessage(kNotEnoughCash + std::to_string(priceOfHealth));
    }
    WarningDialogue(true);
    showCash();
}

void StoreHandlerScript::WatchVideoClickedForCash() {
    click();
    forCash = true;
    forGernade = false;
    if (testing) {
        Add200Cash();
    } else {
        requestVideo();
    }
}

void StoreHandlerScript::WatchVideoClickedForGernades() {
    click();
    forCash = false;
    forGernade = true;
    if (testing) {
        Add1Gernades();
    } else {
        requestVideo();
    }
}

void StoreHandlerScript::WarningDialogue(bool show) {
    click();
    if (GameObject* dialog = TextDialogue.get()) dialog->setActive(show);
}

void StoreHandlerScript::Disable() {
    if (Text* text = WarningText.get()) text->gameObject().setActive(false);
}

void StoreHandlerScript::Add200Cash() {
    MyGameConstants::AddCash(kVideoCash);
    showCash();
}

void StoreHandlerScript::Add1Gernades() {
    addGernades(kVideoGernades);
    showGernades();
}

void StoreHandlerScript::RewardedVideoComplete() {
    if (forCash) Add200Cash();
    if (forGernade) Add1Gernades();
}

void StoreHandlerScript::click() {
    SoundManager_Script::playClick();
}

void StoreHandlerScript::requestVideo() {
    // The reward is fixed when the video is asked for: a second request refused while this one plays
    // must not change what it pays. The service calls back only for this screen's own videos, once each.
    const bool cash = forCash;
    const bool gernade = forGernade;
    AdService::of(world()).showRewardedVideo(this, [this, cash, gernade] {
        forCash = cash;
        forGernade = gernade;
        RewardedVideoComplete();
    });
}

void StoreHandlerScript::showMessage(const std::string& message) {
    Text* text = WarningText.get();
    if (!text) return;
    text->setText(message);
    // Disable may have hidden the label after an earlier message.
    text->gameObject().setActive(true);
}

void StoreHandlerScript::showCash() { setLabel(cashText, MyGameConstants::getCash()); }

void StoreHandlerScript::showGernades() { setLabel(gernadeText, storedGernades()); }

int32_t StoreHandlerScript::storedGernades() const {
    return world().prefs().getInt(MyGameConstants::gernadesQuantity, 0);
}

void StoreHandlerScript::addGernades(int32_t count) {
    // The stock has no upper limit here, but an int's end is one: stop there rather than wrap negative.
    const int32_t stored = storedGernades();
    const int32_t sum =
        stored > std::numeric_limits<int32_t>::max() - count ? std::numeric_limits<int32_t>::max() : stored + count;
    world().prefs().setInt(MyGameConstants::gernadesQuantity, sum);
}

} // namespace df
