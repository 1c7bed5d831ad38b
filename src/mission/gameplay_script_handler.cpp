// Gameplay_Script_Handler: creation and loading, objectives, the on-screen controls, pause and resume,
// restart and home, the back key, and the end of a mission: dialogs, unlock, reward, adverts, next and the
// reward chest.
#include "mission/gameplay_script_handler.h"

#include "mission/level_model.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/services/ad_service.h"
#include "platform/services/device.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <string>

namespace df {
namespace {

// The time scale of a paused game and of a game under an end dialog: near zero, so that scaled waits
// hold while real-time sound, adverts and look-input waits go on. Never 0.
constexpr float kStoppedTimeScale = 0.0000001f;
constexpr float kDefaultFixedStep = 0.02f; // seconds: the physics step every scene starts with

constexpr float kLoadingSeconds = 2.0f;      // scaled seconds the loading overlay covers the level
constexpr float kPauseDelaySeconds = 0.5f;   // scaled seconds between a pause and the stopped time scale
constexpr float kLookBlockSeconds = 0.5f;    // real seconds after a resume before look input returns
constexpr float kControlsHideSeconds = 0.5f; // scaled seconds the controls hide after objectives
constexpr float kLevelOverSeconds = 2.0f;    // scaled seconds from the last kill or death to its dialog
constexpr float kAfterDialogSeconds = 1.7f;  // scaled seconds from an end dialog to the stopped time scale
constexpr float kChestSwooshSeconds = 1.6f;  // scaled seconds of the chest opening
constexpr float kChestSunshineSeconds = 3.0f;

constexpr int kPauseInterstitial = 3;
constexpr int kMissionEndInterstitial = 2;
// The levels whose complete dialog opens the reward chest before the menus.
constexpr int32_t kChestLevels[] = {2, 3};

// Cash at which a still-locked character is worth a hint in the menus, for characters 1 to 3.
struct CharacterPrice {
    std::string_view ownedKey;
    int cash;
};
constexpr CharacterPrice kCharacterPrices[] = {
    {MyGameConstants::robot1, 2200},
    {MyGameConstants::robot2, 3100},
    {MyGameConstants::robot3, 5000},
};

constexpr const char* kMainMenuScene = "MainMenu";
constexpr const char* kChestOpeningClip = "Opening";
constexpr const char* kGunItem = "GunGroup";
constexpr const char* kGrenadeItem = "GernadeGroup";

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

template <class T>
void setComponentObjectActive(const Handle<T>& component, bool active) {
    if (T* c = component.get()) c->gameObject().setActive(active);
}

SoundManager_Script* soundManager() { return SoundManager_Script::_instance.get(); }

void clickSound() {
    SoundManager_Script::playClick();
}

void setSoundListener(bool enabled) {
    SoundManager_Script* sound = soundManager();
    if (!sound) return;
    if (auto* listener = sound->gameObject().getComponent<AudioListener>()) listener->setEnabled(enabled);
}

template <class T>
const T* element(const std::vector<T>& list, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

bool isChestLevel(int32_t level) {
    for (int32_t chest : kChestLevels)
        if (chest == level) return true;
    return false;
}

} // namespace

// --- Creation and loading

void Gameplay_Script_Handler::awake() {
    gsh = this;
    if (SoundManager_Script* sound = soundManager()) sound->playMusic_Sound(sound->gpSound);
    setSoundListener(true);

    PrefsStore& prefs = world().prefs();
    unlockedLevel_Prefs = prefs.getInt(MyGameConstants::unlockedLevelPref, 1);
    selectedLevel_Prefs = prefs.getInt(MyGameConstants::currentLevelPref, 1);

    log::info("Hide Banner and Log Screen Event Call Sent");
    AdService::of(world()).hideBanner();
    world().time().setTimeScale(1.0f);
    prefs.setInt("ChartBoastPart", 1);

    loadNextLevel(selectedLevel_Prefs);
    startRoutine(loadScreenDisplay());
}

void Gameplay_Script_Handler::onDisable() { AdService::of(world()).hideBigBanner(); }

void Gameplay_Script_Handler::onDestroy() {
    // A newer controller may have taken over already; it keeps its place.
    if (gsh == this) gsh = nullptr;
}

LevelModel* Gameplay_Script_Handler::currentLevel() const {
    const Handle<GameObject>* level = element(totalLevels, selectedLevel_Prefs);
    return level && *level ? (*level)->getComponent<LevelModel>() : nullptr;
}

Gameplay_Script_Handler* Gameplay_Script_Handler::of(const World& world) {
    Gameplay_Script_Handler* mission = gsh;
    if (!mission || &mission->world() != &world || mission->gameObject().destroyPending()) return nullptr;
    return mission;
}

void Gameplay_Script_Handler::loadNextLevel(int32_t level) {
    if (const Handle<GameObject>* object = element(totalLevels, level)) setActive(*object, true);
}

Routine Gameplay_Script_Handler::loadScreenDisplay() {
    setActive(loadingScreenObject, true);
    co_await waitSeconds(kLoadingSeconds);
    setActive(loadingScreenObject, false);
    LevelModel* level = currentLevel();
    if (level && level->hasCutScene) {
        level->cutSceneInitilized();
    } else {
        initializeObjective_Text();
    }
}

// --- Objectives and controls

void Gameplay_Script_Handler::showPrimaryObjectives() { initializeObjective_Text(); }

void Gameplay_Script_Handler::initializeObjective_Text() {
    initializeObjective_Text(selectedLevel_Prefs);
    showingPrimaryObjectives = true;
}

void Gameplay_Script_Handler::initializeObjective_Text(int32_t temp) {
    if (Text* label = objectives.get()) {
        if (const std::string* text = element(objectiveTexts, temp)) label->setText(*text);
    }
    setActive(objective_dailoug, true);
}

void Gameplay_Script_Handler::showSecondaryObjectives(int32_t temp) { initializeObjective_Text(temp); }

void Gameplay_Script_Handler::Ok_dailoug_pressed() {
    clickSound();
    setActive(objective_dailoug, false);
    setActive(MiniMap, true);
    if (LevelModel* level = currentLevel()) setActive(level->Enemies, true);
    if (showingPrimaryObjectives) startRoutine(disable_game_play_buttons_on_start(kControlsHideSeconds));
}

Routine Gameplay_Script_Handler::disable_game_play_buttons_on_start(float seconds) {
    hide_all_game_play_buttons();
    co_await waitSeconds(seconds);
    show_all_game_play_buttons();
}

void Gameplay_Script_Handler::hide_all_game_play_buttons() {
    setActive(gp_1, false);
    setActive(gp_2, false);
    setActive(gp_3, false);
}

void Gameplay_Script_Handler::show_all_game_play_buttons() {
    setActive(gp_1, true);
    setActive(gp_2, true);
    setActive(gp_3, true);
}

void Gameplay_Script_Handler::ShootingFun() {
    show_all_game_play_buttons();
    setActive(AmmoCounter, true);
    setActive(AmmoCounterBg, true);
    setActive(MiniMap, true);
    setActive(CrossHair, true);
    if (LevelModel* level = currentLevel()) setActive(level->CompanionObj, true);
}

void Gameplay_Script_Handler::ScreenColorUp() {
    log::info("Up");
    setComponentObjectActive(SimpleImage, true);
    setComponentObjectActive(BoostImage, false);
}

void Gameplay_Script_Handler::ScreenColorDown() {
    log::info("Down");
    setComponentObjectActive(BoostImage, true);
    setComponentObjectActive(SimpleImage, false);
}

float Gameplay_Script_Handler::GetYRotation() const {
    const LevelModel* level = currentLevel();
    const GameObject* marker = level ? level->playerPos.get() : nullptr;
    return marker ? marker->transform().eulerAngles().y : 0.0f;
}

void Gameplay_Script_Handler::lateUpdate() {
    if (TouchInput::of(world()).getButtonDown("Cancel")) pause_game_play();
    if (level_complete_test) {
        level_complete_test = false;
        level_complete_dailoug();
    }
    if (level_fail_test) {
        level_fail_test = false;
        level_fail_dailoug();
    }
}

// --- Pause and resume

void Gameplay_Script_Handler::pause_game_play() {
    clickSound();
    if (SoundManager_Script* sound = soundManager()) sound->gp_Sound_Stop();
    allowMouseInput = false;
    hide_all_game_play_buttons();
    LevelModel* level = currentLevel();
    FpsPlayer* player = level ? level->player.get() : nullptr;
    if (player) player->setEnabled(false);
    ++m_pauseGeneration;
    startRoutine(delayedPause());
    if (player) player->paused = true;
    setActive(pause_dailoug, true);
    if (GameObject* enemies = level ? level->Enemies.get() : nullptr) {
        for (NpcAi* ai : enemies->getComponentsInChildren<NpcAi>()) ai->setEnabled(false);
    }
}

Routine Gameplay_Script_Handler::delayedPause() {
    const std::uint32_t generation = m_pauseGeneration;
    co_await waitSeconds(kPauseDelaySeconds);
    // A resume, or a later pause with a step of its own, has taken over since.
    if (generation != m_pauseGeneration) co_return;
    world().time().setTimeScale(kStoppedTimeScale);
    log::info("Interstitial Call Sent Now Show Ad = Pause Interstitial");
    AdService::of(world()).showInterstitial(kPauseInterstitial);
}

void Gameplay_Script_Handler::resume_game_play() {
    ++m_pauseGeneration;
    world().time().setTimeScale(1.0f);
    clickSound();
    if (SoundManager_Script* sound = soundManager()) sound->gp_Sound_Resume();
    show_all_game_play_buttons();
    setActive(pause_dailoug, false);
    LevelModel* level = currentLevel();
    if (GameObject* enemies = level ? level->Enemies.get() : nullptr) {
        for (NpcAi* ai : enemies->getComponentsInChildren<NpcAi>()) {
            ai->markSpawned();
            ai->setEnabled(true);
        }
    }
    FpsPlayer* player = level ? level->player.get() : nullptr;
    if (player) {
        player->setEnabled(true);
        player->paused = false;
    }
    startRoutine(AllowMouseInputAfter(kLookBlockSeconds));
    if (player) player->reapplyCameraSway();
}

Routine Gameplay_Script_Handler::AllowMouseInputAfter(float seconds) {
    const std::uint32_t generation = m_pauseGeneration;
    co_await waitRealSeconds(seconds);
    // Paused again meanwhile: look input stays off until that pause ends.
    if (generation != m_pauseGeneration) co_return;
    allowMouseInput = true;
}

// --- Leaving the mission

void Gameplay_Script_Handler::restart_game_play() {
    clickSound();
    world().time().setTimeScale(1.0f);
    world().time().setFixedDeltaTime(kDefaultFixedStep);
    const int index = world().activeSceneIndex();
    if (index >= 0) {
        world().loadScene(index);
    } else {
        world().reloadScene();
    }
}

void Gameplay_Script_Handler::home() {
    clickSound();
    world().time().setTimeScale(1.0f);
    world().time().setFixedDeltaTime(kDefaultFixedStep);
    world().loadScene(kMainMenuScene);
}

void Gameplay_Script_Handler::rateUSButton() {
    clickSound();
    Device::of(world()).openURL(rateUsAddress);
}

void Gameplay_Script_Handler::not_now_rate() {
    clickSound();
    setActive(rate_us_dialoug, false);
    setActive(level_complete, true);
}

// --- The end of a mission

void Gameplay_Script_Handler::UpdateTotalKills(int32_t total, int32_t remaining) {
    if (Text* label = TargetsKilled.get())
        label->setText(std::to_string(total - remaining) + " / " + std::to_string(total));
}

void Gameplay_Script_Handler::AllEnemiesKilled() { startRoutine(LevelOver(true)); }

void Gameplay_Script_Handler::PlayerDied() { startRoutine(LevelOver(false, killedReason)); }

void Gameplay_Script_Handler::CompanionDied() {
    startRoutine(LevelOver(false));
    setActive(LevelFailReason, true);
}

Routine Gameplay_Script_Handler::LevelOver(bool isComplete, std::string failReason) {
    hide_all_game_play_buttons();
    co_await waitSeconds(kLevelOverSeconds);
    if (isComplete) {
        level_complete_dailoug();
    } else {
        openFailDialog(failReason.empty() ? nullptr : &failReason);
    }
}

int32_t Gameplay_Script_Handler::nextLevelAfter(int32_t level) const {
    // A level the scene does not hold yet is stepped over, so that winning the last one before it opens the
    // next one after it; past the last level held, the count goes one on as before.
    for (int32_t next = level + 1; next < static_cast<int32_t>(totalLevels.size()); ++next) {
        if (totalLevels[static_cast<std::size_t>(next)]) return next;
    }
    return level + 1;
}

void Gameplay_Script_Handler::level_complete_dailoug() {
    if (level_complete_or_fail_event) return;
    level_complete_or_fail_event = true;

    PrefsStore& prefs = world().prefs();
    const int unlocked = prefs.getInt(MyGameConstants::unlockedLevelPref, 1);
    if (prefs.getInt(MyGameConstants::currentLevelPref, 1) == unlocked) {
        prefs.setInt(MyGameConstants::unlockedLevelPref, nextLevelAfter(unlocked));
        unlockedLevel_Prefs = prefs.getInt(MyGameConstants::unlockedLevelPref, 1);
    }
    Device::of(world()).vibrate();
    if (SoundManager_Script* sound = soundManager()) {
        sound->gp_Sound_Stop();
        sound->levelFail_Or_CompleteSound(sound->levelComplete);
    }
    hide_all_game_play_buttons();
    putWeaponAway();

    const int32_t* reward = element(LevelRewards, selectedLevel_Prefs);
    // The dialog is still hidden here: its label is found among inactive objects too.
    if (GameObject* holder = LevelRewardCash.get()) {
        if (Text* label = holder->getComponentInChildren<Text>(true); label && reward)
            label->setText(std::to_string(*reward));
    }
    // The ledger's own addition: a sum past the 32-bit limit wraps round as AddCash's does.
    if (reward) MyGameConstants::AddCash(*reward);
    // A safe moment: the unlock and the reward go into a backup once this frame has committed them.
    prefs.backUp();

    setActive(level_complete, true);
    setSoundListener(false);
    if (const Handle<GameObject>* level = element(totalLevels, selectedLevel_Prefs)) setActive(*level, false);
    startRoutine(delayedTimeScaler_CompleteFail());
}

void Gameplay_Script_Handler::level_fail_dailoug() { openFailDialog(nullptr); }

void Gameplay_Script_Handler::completeAfter(float scaledSeconds) { startRoutine(LevelDelayedDialogue(scaledSeconds)); }

Routine Gameplay_Script_Handler::LevelDelayedDialogue(float scaledSeconds) {
    setActive(gp_4, false);
    co_await waitSeconds(scaledSeconds);
    world().time().setTimeScale(1.0f);
    level_complete_dailoug();
}

void Gameplay_Script_Handler::showConversation(const std::string& line) {
    GameObject* box = ConversationDialogue.get();
    if (!box) return;
    // Hidden until now: its label is found among inactive objects too.
    if (Text* label = box->getComponentInChildren<Text>(true)) label->setText(line);
    box->setActive(true);
}

void Gameplay_Script_Handler::hideConversation() { setActive(ConversationDialogue, false); }

void Gameplay_Script_Handler::putWeaponAway() {
    const LevelModel* level = currentLevel();
    const FpsPlayer* player = level ? level->player.get() : nullptr;
    GameObject* holder = player ? player->weaponObject.get() : nullptr;
    if (auto* inventory = holder ? holder->getComponent<WeaponInventory>() : nullptr) inventory->setHolstered(true);
}

void Gameplay_Script_Handler::failMission(const std::string& reason) { openFailDialog(&reason); }

void Gameplay_Script_Handler::openFailDialog(const std::string* reason) {
    if (level_complete_or_fail_event) return;
    level_complete_or_fail_event = true;

    if (GameObject* display = reason ? LevelFailReason.get() : nullptr) {
        // Hidden until now, as the dialog is: its label is found among inactive objects too.
        if (Text* label = display->getComponentInChildren<Text>(true)) label->setText(*reason);
        display->setActive(true);
    }

    if (SoundManager_Script* sound = soundManager()) {
        sound->gp_Sound_Stop();
        sound->levelFail_Or_CompleteSound(sound->levelFail);
    }
    hide_all_game_play_buttons();
    putWeaponAway();
    Device::of(world()).vibrate();
    // A safe moment: what the mission stored goes into a backup at the end of this frame.
    world().prefs().backUp();
    setActive(level_fail, true);
    if (const Handle<GameObject>* level = element(totalLevels, selectedLevel_Prefs)) setActive(*level, false);
    setSoundListener(false);
    startRoutine(delayedTimeScaler_CompleteFail());
}

Routine Gameplay_Script_Handler::delayedTimeScaler_CompleteFail() {
    co_await waitSeconds(kAfterDialogSeconds);
    // The chest's presentation runs in scaled time: once it is open, the game keeps running under it.
    if (!m_chestOpened) world().time().setTimeScale(kStoppedTimeScale);
    showAds();
}

void Gameplay_Script_Handler::showAds() {
    AdService& ads = AdService::of(world());
    ads.showBigBanner(BannerPosition::Left);
    log::info("Interstitial Call Sent Now Show Ad = Gameplay(Fail/Complete) Interstitial");
    ads.showInterstitial(kMissionEndInterstitial);
}

void Gameplay_Script_Handler::NextButtonNewForChest() {
    if (isChestLevel(selectedLevel_Prefs)) {
        chestBoxHandler();
    } else {
        next_button_pressed();
    }
    AdService::of(world()).hideBigBanner();
}

void Gameplay_Script_Handler::next_button_pressed() {
    clickSound();
    if (SoundManager_Script* sound = soundManager()) sound->Stop_levelFail_Or_CompleteSound();

    PrefsStore& prefs = world().prefs();
    const int cash = MyGameConstants::getCash();
    bool hint = false;
    for (const CharacterPrice& price : kCharacterPrices) {
        if (cash >= price.cash && prefs.getInt(price.ownedKey, 0) != 1) hint = true;
    }
    prefs.setInt(MyGameConstants::characterSelection, hint ? 1 : 0);
    prefs.setString("Coming_From_GP", "Yes");
    prefs.setInt("ChartBoastPart", 0);

    world().time().setTimeScale(1.0f);
    world().time().setFixedDeltaTime(kDefaultFixedStep);
    world().loadScene(kMainMenuScene);
}

// --- The reward chest

GameObject* Gameplay_Script_Handler::chestItem() const {
    const Handle<GameObject>* item = element(ChestBoxItems, selectedLevel_Prefs);
    return item ? item->get() : nullptr;
}

void Gameplay_Script_Handler::chestBoxHandler() {
    m_chestOpened = true;
    world().time().setTimeScale(1.0f);
    setActive(AmmoCounter, false);
    setActive(AmmoCounterBg, false);
    setActive(CrossHair, false);
    setActive(MiniMap, false);
    setActive(level_complete, false);
    setActive(ChestBox, true);
    if (GameObject* item = chestItem()) item->setActive(true);
    setActive(ChestBoxOpenButton, true);
    setComponentObjectActive(TapToOpen, true);
}

void Gameplay_Script_Handler::ChestBoxOpener() {
    log::info("OPEN");
    if (Animation* anim = ChestBoxAnim.get()) anim->play(kChestOpeningClip);
    const GameObject* item = chestItem();
    if (Text* label = TapToOpen.get(); label && item) {
        if (item->name() == kGunItem) {
            label->setText("New Weapon Available");
        } else if (item->name() == kGrenadeItem) {
            label->setText("Gernade Available");
        }
    }
    startRoutine(ChestBoxDelayed());
}

Routine Gameplay_Script_Handler::ChestBoxDelayed() {
    if (AudioSource* swoosh = Swoosh.get()) swoosh->setEnabled(true);
    co_await waitSeconds(kChestSwooshSeconds);

    setComponentObjectActive(TapToOpen, false);
    setActive(Sunshine, true);
    co_await waitSeconds(kChestSunshineSeconds);

    GameObject* item = chestItem();
    const bool gun = item && item->name() == kGunItem;
    const bool grenades = item && item->name() == kGrenadeItem;
    if (gun) {
        if (AudioSource* reload = Reload.get()) reload->setEnabled(true);
    }
    setActive(Sunshine, false);
    setActive(ChestBoxHead, false);
    setActive(ChestBoxBase, false);
    if (gun || grenades) item->transform().setLocalScale(glm::vec3(3.0f));
    if (gun) {
        const auto& children = item->transform().children();
        if (children.size() >= 2) children[1]->setLocalRotation(fromEuler({0.0f, 90.0f, 0.0f}));
    }
    setActive(ClaimButton, true);
}

} // namespace df
