// The mission timer: its labels with and without minutes, the hurry colour below half the start, the stop
// flag, the fail at exactly zero through the mission controller, and the display shown only in level 6.
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "mission/time_script.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

constexpr float kFrame = 0.02f; // seconds: the game's frame and physics step
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// A gameplay scene cut down to what the timer touches: the mission controller with its fail dialog, the
// played level's object with its LevelModel, an enemy on it carrying the timer, and the countdown display
// with its label outside the level. The controller wakes at once and activates the level and the timer.
struct TimerScene {
    TimerScene(int level, float start, bool mm_ss) {
        log::setEcho(false);
        log::clearCaptured();
        MyGameConstants::bindStore(&world.prefs());
        world.prefs().setInt(MyGameConstants::currentLevelPref, level);
        world.prefs().setInt(MyGameConstants::unlockedLevelPref, level);

        failDialog = &world.createObject("FailDialog");
        failDialog->setActive(false);
        display = &world.createObject("TimerDisplay");
        display->setActive(false);
        label = &world.createObject("TimerLabel", display).addComponent<Text>();

        levelObject = &world.createObject("Level");
        levelObject->setActive(false);
        levelObject->addComponent<LevelModel>().TotalNoEnemies = 4;
        timer = &world.createObject("Enemy", levelObject).addComponent<TimeScript>();
        timer->TimerText = label;
        timer->TimerVal = start;
        timer->mm_ss = mm_ss;
        timer->Timer_parent = *display;

        GameObject& root = world.createObject("GameplayHandler");
        root.setActive(false);
        mission = &root.addComponent<Gameplay_Script_Handler>();
        mission->level_fail = *failDialog;
        mission->totalLevels.resize(static_cast<std::size_t>(level) + 1);
        mission->totalLevels[static_cast<std::size_t>(level)] = *levelObject;
        root.setActive(true);
    }
    ~TimerScene() { MyGameConstants::bindStore(nullptr); }

    // Runs frames until `seconds` of real time have passed since the scene was built; game time is the
    // same until an end dialog stops the clock.
    void runUntil(double seconds) { world.runSeconds(seconds - world.time().unscaledTime(), kFrame); }

    bool failed() const { return mission->level_complete_or_fail_event; }
    bool hurried() const { return label->color == kRed && label->fontStyle == FontStyle::BoldAndItalic; }
    bool calm() const { return label->color == kWhite && label->fontStyle == FontStyle::Normal; }

    World world{WorldOptions{.fixedDeltaTime = kFrame, .seed = 3}};
    Gameplay_Script_Handler* mission = nullptr;
    GameObject* failDialog = nullptr;
    GameObject* display = nullptr;
    GameObject* levelObject = nullptr;
    Text* label = nullptr;
    TimeScript* timer = nullptr;
};

// Checks are made a quarter second after a tick, clear of the frame that ends its one-second wait.
struct Checkpoint {
    double at; // seconds of game time
    const char* label;
    bool hurry; // red and bold-italic, else white and normal
};

struct LabelCase {
    const char* name;
    bool mm_ss;
    std::vector<Checkpoint> checkpoints;
};

TEST(TimeScript, LabelCountsDownAndHurriesBelowHalfTheStart) {
    const LabelCase cases[] = {
        {"seconds", false, {{0.25, "90", false}, {1.25, "89", false}, {2.25, "88", false}, {45.25, "45", false},
                            {46.25, "44", true}, {89.25, "1", true}}},
        {"minutes and seconds", true, {{0.25, "90", false}, {1.25, "01:29", false}, {30.25, "01:00", false},
                                       {31.25, "00:59", false}, {45.25, "00:45", false}, {46.25, "00:44", true},
                                       {89.25, "00:01", true}}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimerScene s(2, 90.0f, c.mm_ss);
        for (const Checkpoint& point : c.checkpoints) {
            SCOPED_TRACE(point.at);
            s.runUntil(point.at);
            EXPECT_EQ(s.label->text, point.label);
            EXPECT_EQ(s.hurried(), point.hurry);
            if (!point.hurry) {
                EXPECT_TRUE(s.calm());
            }
        }
        EXPECT_FLOAT_EQ(s.timer->intialTimerVal, 90.0f);
        if (c.mm_ss) {
            EXPECT_FLOAT_EQ(s.timer->minutes, 0.0f);
            EXPECT_FLOAT_EQ(s.timer->seconds, 1.0f);
        }
        EXPECT_FALSE(s.failed());
    }
}

TEST(TimeScript, StopFreezesCountAndLabelButKeepsTheHurryColour) {
    TimerScene s(2, 90.0f, true);
    s.runUntil(70.25);
    ASSERT_FLOAT_EQ(s.timer->TimerVal, 20.0f);
    ASSERT_EQ(s.label->text, "00:20");
    s.timer->Stop = true;

    // Whatever repaints the label meanwhile, the next tick makes it red again, stopped or not.
    s.label->color = kWhite;
    s.label->fontStyle = FontStyle::Normal;
    s.runUntil(71.25);
    EXPECT_TRUE(s.hurried());

    s.runUntil(130.0);
    EXPECT_FLOAT_EQ(s.timer->TimerVal, 20.0f);
    EXPECT_EQ(s.label->text, "00:20");
    EXPECT_FALSE(s.failed());
    EXPECT_FALSE(s.failDialog->activeSelf());
}

TEST(TimeScript, ReachingZeroOpensTheFailDialogAndTheDisplayShowsOnlyInLevelSix) {
    struct Case {
        int level;
        bool shown;
    };
    for (const Case c : {Case{6, true}, Case{2, false}}) {
        SCOPED_TRACE(c.level);
        TimerScene s(c.level, 90.0f, false);
        s.world.step(kFrame);
        EXPECT_EQ(s.display->activeSelf(), c.shown);

        s.runUntil(89.75);
        EXPECT_FLOAT_EQ(s.timer->TimerVal, 1.0f);
        EXPECT_FALSE(s.failed());
        EXPECT_FALSE(s.failDialog->activeSelf());

        s.runUntil(90.55);
        EXPECT_FLOAT_EQ(s.timer->TimerVal, 0.0f);
        EXPECT_TRUE(s.failed()) << "a fail check comes within half a second of the zero";
        EXPECT_TRUE(s.failDialog->activeSelf());
        EXPECT_FALSE(s.levelObject->activeSelf()) << "the fail dialog puts the level away";

        // The level's deactivation ended the timer's routines: the count stays at zero.
        s.runUntil(95.0);
        EXPECT_FLOAT_EQ(s.timer->TimerVal, 0.0f);
        EXPECT_EQ(s.label->text, "0");
        EXPECT_EQ(s.display->activeSelf(), c.shown);
    }
}

TEST(TimeScript, FractionalStartPassesZeroWithoutFailing) {
    struct Case {
        bool mm_ss;
        const char* label; // 40 ticks after a start of 30.5
    };
    for (const Case c : {Case{false, "-9.5"}, Case{true, "-00:10"}}) {
        SCOPED_TRACE(c.label);
        TimerScene s(6, 30.5f, c.mm_ss);
        s.runUntil(0.25);
        EXPECT_EQ(s.label->text, "30.5");
        s.runUntil(40.25);
        EXPECT_FLOAT_EQ(s.timer->TimerVal, -9.5f);
        EXPECT_EQ(s.label->text, c.label);
        EXPECT_TRUE(s.hurried());
        EXPECT_FALSE(s.failed());
        EXPECT_FALSE(s.failDialog->activeSelf());
        EXPECT_TRUE(s.levelObject->activeSelf());
    }
}

TEST(TimeScript, TimerStartAddsASecondTickAfterThreeSeconds) {
    TimerScene s(2, 90.0f, false);
    s.runUntil(0.25);
    s.timer->TimerStart();
    s.runUntil(3.125);
    EXPECT_FLOAT_EQ(s.timer->TimerVal, 87.0f) << "one tick a second until the extra one begins";
    s.runUntil(6.5);
    EXPECT_FLOAT_EQ(s.timer->TimerVal, 81.0f) << "ticks at 4, 5, 6 and at 4.25, 5.25, 6.25";
}

TEST(TimeScript, ReactivatedTimerGoesOnFromItsCount) {
    TimerScene s(2, 90.0f, false);
    GameObject& enemy = s.timer->gameObject();
    s.runUntil(10.25);
    enemy.setActive(false);
    s.runUntil(20.25);
    EXPECT_FLOAT_EQ(s.timer->TimerVal, 80.0f) << "an inactive timer does not count";
    enemy.setActive(true);
    s.runUntil(25.5);
    EXPECT_FLOAT_EQ(s.timer->TimerVal, 75.0f) << "a fresh pair of routines, one tick a second";
    EXPECT_EQ(s.label->text, "75");
}

TEST(TimerNumbers, PlainNumberAndTwoDigits) {
    const std::pair<float, const char*> plain[] = {
        {90.0f, "90"}, {30.5f, "30.5"}, {-0.5f, "-0.5"}, {0.0f, "0"}, {-0.0f, "0"}, {0.1f, "0.1"},
        {0.333f * 100.0f, "33.3"}, {1000000.0f, "1000000"}, {0.001f, "0.001"},
    };
    for (const auto& [value, text] : plain) EXPECT_EQ(plainNumber(value), text) << value;

    const std::pair<float, const char*> two[] = {
        {0.0f, "00"}, {5.0f, "05"}, {90.0f, "90"}, {120.0f, "120"}, {-5.0f, "-05"},
        {29.5f, "30"}, {-29.5f, "-30"}, {-0.4f, "00"}, {59.4f, "59"},
    };
    for (const auto& [value, text] : two) EXPECT_EQ(twoDigits(value), text) << value;
}

} // namespace
} // namespace df
