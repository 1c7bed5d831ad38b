// The level-complete statistics: the rows shown one by one, the head-shot and kill figures of the played
// level, accuracy within 62 to 90, the health bar as a percentage, and an empty row list writing nothing.
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "mission/stats_value_script_on_lev_complete.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace df {
namespace {

// Builds a small scene with a real mission controller and statistics panel, opens the
// level-complete dialog and compares the label texts with the expected figures. StatsScene sets
// everything up and keeps pointers to the parts. A test then calls completeLevel() once, and
// showAgain() whenever it needs new random draws. No test steps the world after that, so the panel
// must fill its rows and labels during the activation itself.
constexpr float kFrame = 0.02f;
constexpr int kLevel = 3;
// Each label starts with this text, so a test can tell a label the panel wrote from one it left
// alone.
constexpr const char* kUntouched = "-";

// The mission controller playing level 3, whose LevelModel counts `totalEnemies`, and its level-complete
// dialog holding the statistics panel with `rows` inactive rows, its four labels and the health bar.
struct StatsScene {
    StatsScene(int totalEnemies, int rows, float health = 1.0f) {
        log::setEcho(false);
        MyGameConstants::bindStore(&world.prefs());
        world.prefs().setInt(MyGameConstants::currentLevelPref, kLevel);
        world.prefs().setInt(MyGameConstants::unlockedLevelPref, kLevel + 1);

        levelObject = &world.createObject("Level");
        levelObject->setActive(false);
        levelObject->addComponent<LevelModel>().TotalNoEnemies = totalEnemies;

        healthBar = &world.createObject("HealthBar").addComponent<Image>();
        healthBar->type = ImageType::Filled;
        healthBar->setFillAmount(health);

        completeDialog = &world.createObject("CompleteDialog");
        // The dialog is closed before the panel is created under it, so the panel stays inactive
        // while its labels, bar and rows are attached.
        completeDialog->setActive(false);
        panelObject = &world.createObject("Stats", completeDialog);
        panel = &panelObject->addComponent<StatsValueScriptOnLevComplete>();
        auto label = [&](const char* name) {
            Text& text = world.createObject(name, panelObject).addComponent<Text>();
            text.text = kUntouched;
            return &text;
        };
        panel->HealthText = label("HealthText");
        panel->HeadShotText = label("HeadShotText");
        panel->KillCountText = label("KillCountText");
        panel->AccuracyText = label("AccuracyText");
        panel->Health = healthBar;
        for (int i = 0; i < rows; ++i) {
            GameObject& row = world.createObject("Row" + std::to_string(i), panelObject);
            // Rows start inactive, so an active row later shows that the panel turned it on.
            row.setActive(false);
            rowObjects.push_back(&row);
            panel->Stats.push_back(row);
        }

        GameObject& root = world.createObject("GameplayHandler");
        // The controller's object stays inactive until its dialog, levels and rewards are set.
        // Activating it earlier would let it wake with empty lists.
        root.setActive(false);
        mission = &root.addComponent<Gameplay_Script_Handler>();
        mission->level_complete = *completeDialog;
        // The level number is used directly as the index, so level 3 needs four slots; slots 0 to
        // 2 stay empty.
        mission->totalLevels.resize(kLevel + 1);
        mission->totalLevels[kLevel] = *levelObject;
        mission->LevelRewards.assign(kLevel + 1, 0);
        root.setActive(true);
        world.step(kFrame);
    }
    // The destructor body runs before the members are destroyed, so the constants let go of the
    // preferences while the world that holds them still exists.
    ~StatsScene() { MyGameConstants::bindStore(nullptr); }

    // The complete dialog opens, and with it the panel, as the last kill brings it up.
    void completeLevel() { mission->level_complete_dailoug(); }
    // The panel is shown again: fresh draws.
    void showAgain() {
        panelObject->setActive(false);
        panelObject->setActive(true);
    }

    // The fixed seed makes the random draws repeat from run to run. The pointers below refer to
    // objects of this world and are valid only as long as the scene.
    World world{WorldOptions{.fixedDeltaTime = kFrame, .seed = 11}};
    Gameplay_Script_Handler* mission = nullptr;
    GameObject* levelObject = nullptr;
    GameObject* completeDialog = nullptr;
    GameObject* panelObject = nullptr;
    StatsValueScriptOnLevComplete* panel = nullptr;
    Image* healthBar = nullptr;
    std::vector<GameObject*> rowObjects;
};

TEST(StatsValueScriptOnLevComplete, CompleteDialogShowsEveryRowAndTheLevelsFigures) {
    StatsScene s(10, 3, 0.75f);
    s.completeLevel();
    ASSERT_TRUE(s.completeDialog->activeSelf());
    EXPECT_FALSE(s.levelObject->activeSelf()) << "the dialog has put the level away after the panel was filled";
    for (GameObject* row : s.rowObjects) EXPECT_TRUE(row->activeSelf()) << row->name();
    EXPECT_EQ(s.panel->HealthText->text, "75 % ");
    EXPECT_EQ(s.panel->KillCountText->text, "10") << "the level's total, not the enemies killed";
    EXPECT_NE(s.panel->HeadShotText->text, kUntouched);
    EXPECT_NE(s.panel->AccuracyText->text, kUntouched);

    // The played level is still read while its object is inactive under the dialog.
    s.levelObject->getComponent<LevelModel>()->TotalNoEnemies = 12;
    s.showAgain();
    EXPECT_EQ(s.panel->KillCountText->text, "12");
}

// With a total of 10, a divisor of 1, 2 or 3 gives 10, 5 or 3 in whole numbers, 4 and 5 both give
// 2, and 6 to 9 give 1. No divisor in that range gives 0, so "0" is the figure for a draw of 0.
// Totals of 1 and 0 must give "0" as well.
TEST(StatsValueScriptOnLevComplete, HeadShotFigureIsTheTotalOverADrawnDivisor) {
    struct Case {
        int total;
        std::set<std::string> figures; // every figure the draws can give, for r = 0 to total - 1
    };
    const Case cases[] = {
        {10, {"0", "10", "5", "3", "2", "1"}},
        {1, {"0"}},
        {0, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        StatsScene s(c.total, 1);
        s.completeLevel();
        std::set<std::string> seen;
        // The figure is read before the panel is shown again, so the first entry comes from
        // completeLevel() itself.
        for (int draw = 0; draw < 400; ++draw) {
            seen.insert(s.panel->HeadShotText->text);
            EXPECT_EQ(s.panel->KillCountText->text, std::to_string(c.total));
            s.showAgain();
        }
        // Comparing whole sets fails both on a figure that never came up and on one that should
        // not exist.
        EXPECT_EQ(seen, c.figures);
    }
}

TEST(StatsValueScriptOnLevComplete, AccuracyIsDrawnFrom62To90BothIncluded) {
    StatsScene s(5, 1);
    s.completeLevel();
    std::set<int> seen;
    for (int draw = 0; draw < 2000; ++draw) {
        // This refers to the label's own string, which showAgain() rewrites, so it is read in full
        // before that call.
        const std::string& text = s.panel->AccuracyText->text;
        // Without this check, size() - 3 would wrap around on a shorter text and substr would
        // throw.
        ASSERT_GE(text.size(), 3u);
        ASSERT_EQ(text.substr(text.size() - 3), " % ");
        // stoi stops at the space, so "62 % " gives 62.
        const int accuracy = std::stoi(text);
        ASSERT_GE(accuracy, 62);
        ASSERT_LE(accuracy, 90);
        seen.insert(accuracy);
        s.showAgain();
    }
    // 90 - 62 + 1 = 29 different values.
    EXPECT_EQ(seen.size(), 29u) << "every percentage from 62 to 90 comes up";
}

TEST(StatsValueScriptOnLevComplete, HealthFigureIsTheBarsFillAsAPercentage) {
    const std::pair<float, const char*> cases[] = {{1.0f, "100 % "}, {0.0f, "0 % "}, {0.5f, "50 % "}, {0.333f, "33.3 % "}};
    for (const auto& [fill, text] : cases) {
        StatsScene s(4, 1, fill);
        s.completeLevel();
        EXPECT_EQ(s.panel->HealthText->text, text) << fill;
    }
}

TEST(StatsValueScriptOnLevComplete, NoRowsWriteNoLabel) {
    StatsScene s(10, 0);
    s.completeLevel();
    // The panel has to be showing, or untouched labels would prove nothing about the empty row
    // list.
    ASSERT_TRUE(s.panelObject->activeInHierarchy());
    for (const Handle<Text>& label : {s.panel->HealthText, s.panel->HeadShotText, s.panel->KillCountText, s.panel->AccuracyText})
        EXPECT_EQ(label->text, kUntouched) << label->gameObject().name();
}

} // namespace
} // namespace df
