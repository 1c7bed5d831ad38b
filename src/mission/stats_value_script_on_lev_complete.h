// StatsValueScriptOnLevComplete: the statistics panel of the level-complete dialog, filled each time it is
// shown with the health left, head shots, kills and accuracy.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <vector>

namespace df {

class Image;
class LevelModel;
class Text;

class StatsValueScriptOnLevComplete : public Behaviour {
    DF_TYPE(StatsValueScriptOnLevComplete)

public:
    static void describe(TypeBuilder<StatsValueScriptOnLevComplete>& type);

    std::vector<Handle<GameObject>> Stats; // the rows, shown one by one; the figures are redrawn per row
    Handle<Text> HealthText;
    Handle<Text> HeadShotText;
    Handle<Text> KillCountText;
    Handle<Text> AccuracyText;
    Handle<Image> Health; // the player's health bar: its fill amount is the health left, 0 to 1

    // The health bar's fill as a percentage, then " % ".
    void HealthCounter();
    // A drawn figure: TotalNoEnemies over a random r in [0, TotalNoEnemies), 0 when r is 0.
    void HeadShotCounter();
    // The level's enemy total, not the enemies actually killed.
    void KillCounter();
    // A drawn whole percentage from 62 to 90, then " % ".
    void AccuracyCounter();

    void onEnable() override;

private:
    // The LevelModel of the level being played, through the mission controller; null when there is none.
    static const LevelModel* playedLevel();
};

} // namespace df
