// Gameplay_Script_Handler: the mission controller that runs the gameplay scene, reachable through gsh:
// loading, objectives, pause and resume, restart and home, and the end of a mission with its rewards.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <string>
#include <vector>

namespace df {

class Animation;
class AudioSource;
class Image;
class LevelModel;
class Text;

class Gameplay_Script_Handler : public Behaviour {
    DF_TYPE(Gameplay_Script_Handler)

public:
    static void describe(TypeBuilder<Gameplay_Script_Handler>& type);

    // The scene's mission controller: set when one wakes, null once it is destroyed.
    static inline Gameplay_Script_Handler* gsh = nullptr;
    // gsh when it runs in `world` and is not on its way out; null otherwise.
    static Gameplay_Script_Handler* of(const World& world);

    int32_t selectedLevel_Prefs = 1; // the level being played, counted from 1
    int32_t unlockedLevel_Prefs = 1; // levels 1 to this are playable
    Handle<GameObject> objective_dailoug;
    Handle<Text> objectives;
    bool showingPrimaryObjectives = false;
    std::vector<std::string> objectiveTexts; // element n: primary objective of level n; later ones secondary
    Handle<GameObject> gp_1;
    Handle<GameObject> gp_2;
    Handle<GameObject> gp_3;
    Handle<GameObject> gp_4;
    Handle<GameObject> loadingScreenObject;
    Handle<GameObject> pause_dailoug;
    Handle<GameObject> level_fail;
    Handle<GameObject> level_complete;
    std::vector<Handle<GameObject>> totalLevels; // element n: the level object of level n
    std::vector<int32_t> LevelRewards;           // element n: cash paid for completing level n
    Handle<GameObject> LevelRewardCash;          // its first text label shows the reward
    bool level_complete_or_fail_event = false;   // set by the first end dialog; later ones do nothing
    bool level_complete_test = false;
    bool level_fail_test = false;
    Handle<GameObject> rate_us_dialoug;
    Handle<Text> TargetsKilled;
    Handle<GameObject> MiniMap;
    Handle<GameObject> LevelFailReason;
    Handle<GameObject> ParachuteRigidBody;
    Handle<GameObject> ScreenFader;
    Handle<GameObject> CrossHair;
    Handle<GameObject> AmmoCounter;
    Handle<GameObject> AmmoCounterBg;
    Handle<GameObject> CutsceneAudioHandler;
    Handle<GameObject> ConversationDialogue;
    Handle<GameObject> cutSceneParticles;
    Handle<GameObject> skipButton;
    // Whether the player's look input is taken; cleared while the game is paused.
    bool allowMouseInput = true;
    Handle<GameObject> ChestBox;
    Handle<Animation> ChestBoxAnim;
    Handle<GameObject> ChestBoxOpenButton;
    Handle<Text> TapToOpen;
    Handle<GameObject> ClaimButton;
    Handle<GameObject> Sunshine;
    Handle<AudioSource> Swoosh;
    Handle<AudioSource> Reload;
    Handle<GameObject> ChestBoxBase;
    Handle<GameObject> ChestBoxHead;
    std::vector<Handle<GameObject>> ChestBoxItems; // element n: what the chest of level n shows
    bool DiverInTrigger = false;
    Handle<Image> BoostImage;
    Handle<Image> SimpleImage;
    // The game's page in the app store, opened by the rate-us control; the scene may give another.
    std::string rateUsAddress = "https://dropfront.example/rate";
    // Why the fail dialog opened, shown on LevelFailReason's first text label: the player's death and the
    // mission clock. A lost companion shows the label's own text; a fail volume gives its own reason.
    std::string killedReason = "You were killed.";
    std::string timeUpReason = "Time ran out.";

    // The LevelModel of the level being played, or null.
    LevelModel* currentLevel() const;

    // Mission controller.
    // Activates the level object of level `level` when the scene holds one.
    void loadNextLevel(int32_t level);
    void showPrimaryObjectives();
    // The objectives dialog with the level's primary text (and the primary flag set), or with element
    // `temp` of objectiveTexts.
    void initializeObjective_Text();
    void initializeObjective_Text(int32_t temp);
    void showSecondaryObjectives(int32_t temp);
    // The objectives' confirmation: the enemies come into play.
    void Ok_dailoug_pressed();
    // The first shot: the HUD and the companion come in.
    void ShootingFun();
    void ScreenColorUp();
    void ScreenColorDown();
    // The yaw of the level's player start, degrees.
    float GetYRotation() const;
    void hide_all_game_play_buttons();
    void show_all_game_play_buttons();
    void pause_game_play();
    void resume_game_play();
    void restart_game_play();
    void home();
    void rateUSButton();
    void not_now_rate();

    // Level end and rewards.
    // The kill counter label: "killed / total".
    void UpdateTotalKills(int32_t TotalNoEnemies, int32_t RemainingNoEnemies);
    // Each opens its dialog two seconds later. A death shows killedReason; CompanionDied shows the reason
    // display at once, with the scene's own text.
    void AllEnemiesKilled();
    void PlayerDied();
    void CompanionDied();
    // The end dialogs: only the first call of either in a scene takes effect. Completion unlocks the next
    // level when the highest unlocked one was played, and pays the level's reward.
    void level_complete_dailoug();
    void level_fail_dailoug();
    // The fail dialog at once, showing `reason` (for fail volumes and the mission clock); like
    // level_fail_dailoug, it does nothing once a mission end has taken effect.
    void failMission(const std::string& reason);
    // The end of a scripted mission (destination volume, bomb cut scene, broken objective): gp_4 hides at
    // once, and `scaledSeconds` of game time on the time scale goes back to 1 and the complete dialog
    // opens. The routine runs on the controller, so whatever becomes of the trigger that asked, it ends.
    void completeAfter(float scaledSeconds);
    // The conversation box with `line` on its first text label (among it and its children, hidden ones
    // too), and the box hidden again.
    void showConversation(const std::string& line);
    void hideConversation();
    // The complete dialog's next control: the reward chest after levels 2 and 3, else the menus.
    void NextButtonNewForChest();
    // Back to the menus' level selection, with the character hint stored.
    void next_button_pressed();
    void chestBoxHandler();
    void ChestBoxOpener();

    // Timed routines.
    Routine loadScreenDisplay();
    Routine disable_game_play_buttons_on_start(float seconds); // scaled seconds the controls hide
    Routine AllowMouseInputAfter(float seconds);               // real seconds until look input returns
    // Two seconds on, the complete dialog, or the fail dialog showing `failReason` (none: the reason display
    // is left as it is).
    Routine LevelOver(bool isComplete, std::string failReason = {});
    Routine delayedTimeScaler_CompleteFail();
    Routine ChestBoxDelayed();
    Routine LevelDelayedDialogue(float scaledSeconds); // completeAfter's steps
    // The big banner and the mission-end interstitial.
    void showAds();

    void awake() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    // The pause's delayed step: the stopped time scale and the pause advert, half a second on.
    Routine delayedPause();
    // The level a completion of `level` unlocks: the next one the scene holds, or `level` + 1 past the last.
    int32_t nextLevelAfter(int32_t level) const;
    // The item the chest of the level being played shows, or null.
    GameObject* chestItem() const;
    // The fail dialog; a non-null `reason` is written into the reason display, which is shown.
    void openFailDialog(const std::string* reason);
    // The player lowers the gun under an end dialog: nothing is left to shoot at.
    void putWeaponAway();

    // Bumped by every pause and resume: a delayed step acts only while the pause or resume that started
    // it is the latest.
    std::uint32_t m_pauseGeneration = 0;
    bool m_chestOpened = false;
};

} // namespace df
