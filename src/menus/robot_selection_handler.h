// RobotSelectionHandler: the character-selection screen of the main menu, reachable through rsh: four
// characters browsed with two arrows, each with its picture, four stat bars and price, bought with cash
// after a yes/no confirmation, selected for the missions, and a rewarded video that pays 400 cash.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <cstdint>
#include <vector>

namespace df {

class Image;
class Text;

// Characters 0 to 3. Character 0 is always owned; 1 to 3 are owned when "robot1" to "robot3" hold 1. The
// screen starts hidden and is shown by a control of the main-menu panel; every showing starts again at
// character 0 with the stored cash.
class RobotSelectionHandler : public Behaviour {
    DF_TYPE(RobotSelectionHandler)

public:
    static void describe(TypeBuilder<RobotSelectionHandler>& type);

    // The live screen: set when one is created, null once it is destroyed.
    static inline RobotSelectionHandler* rsh = nullptr;
    // rsh when it runs in `world` and is not on its way out; null otherwise.
    static RobotSelectionHandler* of(const World& world);

    static constexpr int kCharacters = 4;
    // Cash a completed coins video pays, into the balance and into the running total.
    static constexpr int kVideoReward = 400;
    // The cash at which OntoSpecificCharacter moves on to characters 1, 2 and 3.
    static constexpr int32_t kCharacterThresholds[] = {2200, 3100, 5000};

    int32_t currentRobot = 0; // the character shown
    Handle<Image> stamina;
    Handle<Image> health;
    Handle<Image> energy;
    Handle<Image> power;
    Handle<Text> cost; // the shown character's price
    // Per character, 0 to 1: the stat bars' fill amounts.
    std::vector<float> staminaDetails;
    std::vector<float> healthDetails;
    std::vector<float> energyDetails;
    std::vector<float> powerDetails;
    std::vector<int32_t> costDetails; // per character: its price in cash
    Handle<Text> totalCoinsText;      // the cash
    Handle<GameObject> selectButton;  // shown for an owned character
    Handle<GameObject> buyButton;     // shown for a character not owned
    Handle<GameObject> rightArrow;
    Handle<GameObject> leftArrow;
    std::vector<Handle<GameObject>> robotSprites; // per character: its picture; only the shown one is active
    Handle<GameObject> confirmationDialogue;      // yes or no before buying
    Handle<GameObject> purchaseSuccessfulDialogue;
    Handle<GameObject> notEnoughCoinsDialogue;
    Handle<GameObject> selectedImage; // marks the character last selected here
    int32_t charnumber = 0;           // the picture found showing when select was pressed

    // Controls of the screen; each plays the click when a sound manager exists.
    // The previous (true) or the next (false) character.
    void ArrowClicked(bool isLeft);
    void BuyClicked();
    void NoClicked();
    // Buys the shown character when the cash covers its price (equal is enough), else says it does not; an
    // owned character is not sold again.
    void YesClicked();
    // Closes the not-enough-cash dialog (true) or the purchase dialog (false).
    void OkButtonClicked(bool isNotEnoughCoinsDialogue);
    // Picks the shown character for the missions when it is owned, lets go of the animation assets nothing
    // uses any more, and opens the level selection over the screen.
    void SelectClicked();
    // Back to the main-menu panel.
    void BackClicked();
    // Asks for a rewarded video whose completion pays this screen 400 cash.
    void watchVideoToGetCoins();
    // Moves on, with the right arrow, to the dearest character the shown cash reaches (2200, 3100 and 5000
    // for characters 1, 2 and 3); nothing when that one is shown or behind the shown one.
    void OntoSpecificCharacter();

    // What a completed coins video pays: 400 into the cash and into the running total.
    void RewardedVideoComplete();

    // Internal steps.
    void HideAllRobots();
    // Reads the cash (the ledger first, so that a first run's cash exists) and shows it.
    void SetTotalCoins();
    // Picture, stat bars and price of character `index`.
    void ShowDetailsofGun(int32_t index);
    // Select or buy control for character `index`, and the mark when it is the last selected one.
    void SwitchButtons(int32_t index);
    void ManageArrowButtons();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool owned(int32_t index) const;
    // The canvas of the parent object drawn over everything (true) or through the camera (false).
    void setParentCanvasOverlay(bool overlay);

    int32_t totalCoins = 0; // the cash as last read for the display
};

} // namespace df
