// The character-selection screen's fields, and the operations its controls bind.
#include "menus/menus_types.h"
#include "menus/robot_selection_handler.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace df {

namespace {

// The count comes from the screen's class, so the rules below and the screen cannot disagree.
// Changing it there also changes the length that every stat and price list in the data must have.
constexpr std::size_t kCharacters = RobotSelectionHandler::kCharacters;

// Both rules use this for a list of the wrong length. The text gives what is expected first and
// what was found last, so a list of three ends in "not 3".
std::string perCharacter(std::size_t count) {
    return std::to_string(kCharacters) + " values, one per character, not " + std::to_string(count);
}

// A stat bar's values: one per character, each a fill amount from 0 to 1.
const FieldRule<std::vector<float>>& statValues() {
    // The rule is built on the first call and then lives until the program ends, so the returned
    // reference stays valid for the fields that share it.
    static const FieldRule<std::vector<float>> rule =
        [](const std::vector<float>& values) -> std::optional<std::string> {
        // The length is checked first, so that below an index is also a character's number and no
        // character lacks a value. A list that is too long is refused too.
        if (values.size() != kCharacters) return perCharacter(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The test is written as "not within the range" so that NaN is refused: each
            // comparison with NaN is false, and the negation turns that into a failure. 0 and 1
            // themselves pass, while 1.2 fails. The first bad value ends the check, and characters
            // are counted from 0 in the message.
            if (!(values[i] >= 0.0f && values[i] <= 1.0f))
                return "fill amounts from 0 to 1, not " + describeNumber(values[i]) + " for character " +
                       std::to_string(i);
        }
        // An empty result means the list is accepted; a text is the reason for refusing it.
        return std::nullopt;
    };
    return rule;
}

// The prices: one per character, none below 0, so that buying never adds cash.
const FieldRule<std::vector<int32_t>>& prices() {
    // This is built once and shared by reference, as in statValues(), but for whole numbers, where
    // NaN cannot occur.
    static const FieldRule<std::vector<int32_t>> rule =
        [](const std::vector<int32_t>& values) -> std::optional<std::string> {
        if (values.size() != kCharacters) return perCharacter(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A price of 0 is allowed and there is no upper limit. For example, -50 in the third
            // place gives "prices of 0 or more, not -50 for character 2".
            if (values[i] < 0)
                return "prices of 0 or more, not " + std::to_string(values[i]) + " for character " + std::to_string(i);
        }
        return std::nullopt;
    };
    return rule;
}

} // namespace

// The four stat lists and the price list are matched by position: entry i of each belongs to
// character i, so a new character needs an entry at the same place in all five. Fields hold data,
// while op() makes a method callable by name from a control; a method left out of the list cannot
// be bound that way.
void RobotSelectionHandler::describe(TypeBuilder<RobotSelectionHandler>& type) {
    using R = RobotSelectionHandler;
    type.field("currentRobot", &R::currentRobot)
        .field("stamina", &R::stamina)
        .field("health", &R::health)
        .field("energy", &R::energy)
        .field("power", &R::power)
        .field("cost", &R::cost)
        .field("staminaDetails", &R::staminaDetails, statValues())
        .field("healthDetails", &R::healthDetails, statValues())
        .field("energyDetails", &R::energyDetails, statValues())
        .field("powerDetails", &R::powerDetails, statValues())
        .field("costDetails", &R::costDetails, prices())
        .field("totalCoinsText", &R::totalCoinsText)
        .field("selectButton", &R::selectButton)
        .field("buyButton", &R::buyButton)
        .field("rightArrow", &R::rightArrow)
        .field("leftArrow", &R::leftArrow)
        .field("robotSprites", &R::robotSprites)
        .field("confirmationDialogue", &R::confirmationDialogue)
        .field("purchaseSuccessfulDialogue", &R::purchaseSuccessfulDialogue)
        .field("notEnoughCoinsDialogue", &R::notEnoughCoinsDialogue)
        .field("selectedImage", &R::selectedImage)
        .field("charnumber", &R::charnumber)
        // Controls of the screen.
        .op("ArrowClicked", &R::ArrowClicked)
        .op("BuyClicked", &R::BuyClicked)
        .op("NoClicked", &R::NoClicked)
        .op("YesClicked", &R::YesClicked)
        .op("OkButtonClicked", &R::OkButtonClicked)
        .op("SelectClicked", &R::SelectClicked)
        .op("BackClicked", &R::BackClicked)
        .op("watchVideoToGetCoins", &R::watchVideoToGetCoins)
        .op("OntoSpecificCharacter", &R::OntoSpecificCharacter)
        // The screen's own steps. The video reward is not among them: only a completed video pays it.
        .op("HideAllRobots", &R::HideAllRobots)
        .op("SetTotalCoins", &R::SetTotalCoins)
        .op("ShowDetailsofGun", &R::ShowDetailsofGun)
        .op("SwitchButtons", &R::SwitchButtons)
        .op("ManageArrowButtons", &R::ManageArrowButtons);
}

// The engine and UI types go in before the component whose fields and operations build on them.
// registerMainMenuTypes() makes the same two calls, so a registry given both menus receives them
// twice.
void registerCharacterSelectionTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerUiTypes(registry);
    registry.component<RobotSelectionHandler>("RobotSelectionHandler");
}

} // namespace df
