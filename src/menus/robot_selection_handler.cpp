// RobotSelectionHandler: the opening of the screen, browsing, buying with cash, selecting, the way back and
// the coins video.
#include "menus/robot_selection_handler.h"

#include "menus/menus_script_handler.h"
#include "platform/anim/anim_library.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/services/ad_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace df {
namespace {

// The ownership flag of character `index`: "robot1" to "robot3"; empty for character 0, which is always
// owned, and for any index beyond the four.
std::string_view ownedKey(int32_t index) {
    switch (index) {
    case 1: return MyGameConstants::robot1;
    case 2: return MyGameConstants::robot2;
    case 3: return MyGameConstants::robot3;
    default: return {};
    }
}

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

bool showing(const Handle<GameObject>& object) {
    const GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

void clickSound() {
    SoundManager_Script::playClick();
}

// Element `index` of a per-character list, or null outside it.
template <class T>
const T* element(const std::vector<T>& list, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

void setFill(const Handle<Image>& bar, const std::vector<float>& values, int32_t index) {
    Image* image = bar.get();
    const float* value = element(values, index);
    if (image && value) image->setFillAmount(*value);
}

// Sums as the stored 32-bit value does, wrapping rather than overflowing (as the cash ledger adds).
int32_t addWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

RobotSelectionHandler* RobotSelectionHandler::of(const World& world) {
    RobotSelectionHandler* screen = rsh;
    if (!screen || &screen->world() != &world || screen->gameObject().destroyPending()) return nullptr;
    return screen;
}

// --- Lifecycle

void RobotSelectionHandler::awake() {
    rsh = this;
    // Hidden from the start: the main-menu panel's play control shows it.
    gameObject().setActive(false);
}

void RobotSelectionHandler::onEnable() {
    world().prefs().setInt(MyGameConstants::RobotSelectionFirstTime, 1);
    setParentCanvasOverlay(true);
    currentRobot = 0;
    HideAllRobots();
    SetTotalCoins();
    ShowDetailsofGun(0);
    SwitchButtons(0);
    ManageArrowButtons();
}

void RobotSelectionHandler::onDisable() {
    setParentCanvasOverlay(false);
    HideAllRobots();
}

void RobotSelectionHandler::onDestroy() {
    if (rsh == this) rsh = nullptr;
}

void RobotSelectionHandler::setParentCanvasOverlay(bool overlay) {
    Transform* parent = gameObject().transform().parent();
    Canvas* canvas = parent ? parent->gameObject().getComponent<Canvas>() : nullptr;
    if (canvas)
        canvas->renderMode = overlay ? CanvasRenderMode::ScreenSpaceOverlay : CanvasRenderMode::ScreenSpaceCamera;
}

// --- Controls

void RobotSelectionHandler::ArrowClicked(bool isLeft) {
    clickSound();
    currentRobot += isLeft ? -1 : 1;
    log::info(std::to_string(currentRobot));
    HideAllRobots();
    ShowDetailsofGun(currentRobot);
    SwitchButtons(currentRobot);
    ManageArrowButtons();
}

void RobotSelectionHandler::BuyClicked() {
    clickSound();
    setActive(confirmationDialogue, true);
}

void RobotSelectionHandler::NoClicked() {
    clickSound();
    setActive(confirmationDialogue, false);
}

void RobotSelectionHandler::YesClicked() {
    clickSound();
    setActive(confirmationDialogue, false);
    const int32_t* price = element(costDetails, currentRobot);
    if (!price) return; // a character the scene gives no price: nothing to sell
    if (owned(currentRobot)) {
        // The buy control hides for an owned character; a stray yes must not charge for it again.
        SwitchButtons(currentRobot);
        return;
    }
    PrefsStore& prefs = world().prefs();
    const int32_t cash = prefs.getInt(MyGameConstants::cashPref, 0);
    if (cash < *price) {
        setActive(notEnoughCoinsDialogue, true);
        return;
    }
    // The flag and the payment are written in the same frame, so the store commits them together.
    if (const std::string_view key = ownedKey(currentRobot); !key.empty()) prefs.setInt(key, 1);
    prefs.setInt(MyGameConstants::cashPref, cash - *price);
    SetTotalCoins();
    SwitchButtons(currentRobot);
    setActive(purchaseSuccessfulDialogue, true);
}

void RobotSelectionHandler::OkButtonClicked(bool isNotEnoughCoinsDialogue) {
    clickSound();
    setActive(isNotEnoughCoinsDialogue ? notEnoughCoinsDialogue : purchaseSuccessfulDialogue, false);
}

void RobotSelectionHandler::SelectClicked() {
    clickSound();
    for (std::size_t i = 0; i < robotSprites.size(); ++i) {
        if (showing(robotSprites[i])) charnumber = static_cast<int32_t>(i);
    }
    PrefsStore& prefs = world().prefs();
    // Owned, as the hidden buy control tells; asked of the stored flags, so that a scene without that control
    // cannot send a character not bought into a mission.
    if (owned(charnumber)) prefs.setInt(MyGameConstants::characterPrefs, charnumber);
    prefs.setInt(MyGameConstants::prev_robot, currentRobot);
    // What the last mission loaded and no menu uses goes before the level selection opens.
    if (AnimLibrary* library = world().system<AnimLibrary>()) library->releaseUnused();
    if (Menus_Script_Handler* menu = Menus_Script_Handler::of(world())) menu->playButton();
}

void RobotSelectionHandler::BackClicked() {
    clickSound();
    if (Menus_Script_Handler* menu = Menus_Script_Handler::of(world())) setActive(menu->main_menu_screen, true);
    gameObject().setActive(false);
}

void RobotSelectionHandler::watchVideoToGetCoins() {
    // Only the completion of the video this screen asked for pays it, and only while the screen exists.
    const Handle<RobotSelectionHandler> self(this);
    AdService::of(world()).showRewardedVideo(Handle<Component>(this), [self] {
        if (RobotSelectionHandler* screen = self.get(); screen && !screen->gameObject().destroyPending())
            screen->RewardedVideoComplete();
    });
    clickSound();
}

void RobotSelectionHandler::OntoSpecificCharacter() {
    int32_t target = 0;
    for (int32_t threshold : kCharacterThresholds) {
        if (totalCoins >= threshold) ++target;
    }
    // Right-arrow presses from the shown character to the target: from character 0, as the screen opens, one
    // per threshold reached; from further on only the rest of the way, so the screen never goes past its last
    // character and loses both arrows.
    while (currentRobot < target) ArrowClicked(false);
}

void RobotSelectionHandler::RewardedVideoComplete() {
    log::info("Adding Coins");
    PrefsStore& prefs = world().prefs();
    prefs.setInt(MyGameConstants::cashPref, addWrapping(prefs.getInt(MyGameConstants::cashPref, 0), kVideoReward));
    prefs.setInt(MyGameConstants::totalCoinsEarned,
                 addWrapping(prefs.getInt(MyGameConstants::totalCoinsEarned, 0), kVideoReward));
    SetTotalCoins();
}

// --- Internal steps

void RobotSelectionHandler::HideAllRobots() {
    for (const Handle<GameObject>& picture : robotSprites) setActive(picture, false);
}

void RobotSelectionHandler::SetTotalCoins() {
    MyGameConstants::getCash();
    totalCoins = world().prefs().getInt(MyGameConstants::cashPref, 0);
    if (Text* label = totalCoinsText.get()) label->setText(std::to_string(totalCoins));
}

void RobotSelectionHandler::ShowDetailsofGun(int32_t index) {
    if (const Handle<GameObject>* picture = element(robotSprites, index)) setActive(*picture, true);
    setFill(stamina, staminaDetails, index);
    setFill(health, healthDetails, index);
    setFill(energy, energyDetails, index);
    setFill(power, powerDetails, index);
    Text* label = cost.get();
    const int32_t* price = element(costDetails, index);
    if (label && price) label->setText(std::to_string(*price));
}

bool RobotSelectionHandler::owned(int32_t index) const {
    if (index == 0) return true;
    const std::string_view key = ownedKey(index);
    return !key.empty() && world().prefs().getInt(key, 0) == 1;
}

void RobotSelectionHandler::SwitchButtons(int32_t index) {
    if (owned(index)) {
        setActive(selectButton, true);
        setActive(buyButton, false);
        const bool lastSelected = index == world().prefs().getInt(MyGameConstants::prev_robot, 0);
        setActive(selectedImage, lastSelected);
        log::info(lastSelected ? "con--1" : "con--2");
    } else {
        setActive(selectButton, false);
        setActive(selectedImage, false);
        setActive(buyButton, true);
    }
}

void RobotSelectionHandler::ManageArrowButtons() {
    setActive(rightArrow, false);
    setActive(leftArrow, false);
    if (currentRobot >= 0 && currentRobot <= 2) setActive(rightArrow, true);
    if (currentRobot >= 1 && currentRobot <= 3) setActive(leftArrow, true);
}

} // namespace df
