// StatsValueScriptOnLevComplete: the rows shown in turn and the four figures.
#include "mission/stats_value_script_on_lev_complete.h"

#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "mission/time_script.h"
#include "platform/engine/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <string>

namespace df {
namespace {

// Fills the statistics panel whenever it is enabled. onEnable activates the rows and calls the
// four counters, which write their labels through setLabel. Health comes from the health bar's
// fill and the kill count from the level that playedLevel finds, while head shots and accuracy are
// random draws and differ between showings.
constexpr const char* kPercentSuffix = " % ";
constexpr int kLowestAccuracy = 62; // percent, both ends shown
constexpr int kHighestAccuracy = 90;

// A label handle that resolves to null is skipped, so a panel may leave out any of its labels.
void setLabel(const Handle<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->setText(text);
}

} // namespace

void StatsValueScriptOnLevComplete::describe(TypeBuilder<StatsValueScriptOnLevComplete>& type) {
    type.field("Stats", &StatsValueScriptOnLevComplete::Stats)
        .field("HealthText", &StatsValueScriptOnLevComplete::HealthText)
        .field("HeadShotText", &StatsValueScriptOnLevComplete::HeadShotText)
        .field("KillCountText", &StatsValueScriptOnLevComplete::KillCountText)
        .field("AccuracyText", &StatsValueScriptOnLevComplete::AccuracyText)
        .field("Health", &StatsValueScriptOnLevComplete::Health)
        .op("HealthCounter", &StatsValueScriptOnLevComplete::HealthCounter)
        .op("HeadShotCounter", &StatsValueScriptOnLevComplete::HeadShotCounter)
        .op("KillCounter", &StatsValueScriptOnLevComplete::KillCounter)
        .op("AccuracyCounter", &StatsValueScriptOnLevComplete::AccuracyCounter);
}

void StatsValueScriptOnLevComplete::onEnable() {
    // The rows are activated in one pass without waiting. With four rows the random figures are
    // drawn four times and the last draw stays; an empty Stats writes no figure.
    for (const Handle<GameObject>& row : Stats) {
        if (GameObject* object = row.get()) object->setActive(true);
        HealthCounter();
        HeadShotCounter();
        KillCounter();
        AccuracyCounter();
    }
}

const LevelModel* StatsValueScriptOnLevComplete::playedLevel() {
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    return mission ? mission->currentLevel() : nullptr;
}

void StatsValueScriptOnLevComplete::HealthCounter() {
    // A fill of 0.75 reads "75 % ", trailing space included. Without a bar the label keeps its
    // text.
    if (const Image* bar = Health.get()) setLabel(HealthText, plainNumber(bar->fillAmount() * 100.0f) + kPercentSuffix);
}

void StatsValueScriptOnLevComplete::HeadShotCounter() {
    const LevelModel* level = playedLevel();
    if (!level) return;
    const int32_t total = level->TotalNoEnemies;
    // range() gives its lower end when the range is empty: no enemies draw 0.
    const int32_t r = world().random().range(0, total);
    // Testing r first avoids a division by zero. The division drops the fraction: 10 enemies and r
    // = 3 show 3, r = 1 shows 10.
    setLabel(HeadShotText, std::to_string(r == 0 ? 0 : total / r));
}

void StatsValueScriptOnLevComplete::KillCounter() {
    if (const LevelModel* level = playedLevel()) setLabel(KillCountText, std::to_string(level->TotalNoEnemies));
}

void StatsValueScriptOnLevComplete::AccuracyCounter() {
    // The upper end is exclusive, so the + 1 is what lets 90 be drawn.
    const int accuracy = world().random().range(kLowestAccuracy, kHighestAccuracy + 1);
    setLabel(AccuracyText, std::to_string(accuracy) + kPercentSuffix);
}

} // namespace df
