// Missions 4 and 5 played end to end on the shipped gameplay scene, headless: the scripted player follows
// the bridge mission's radio waypoints along the river road, fights the soldiers there and sets the charge on
// the bridge; it climbs the radio station's hill and brings the transmitter down. A walk into the river fails
// the bridge mission with its reason on the fail dialog. The wins are played under several seeds.
#include "app/bot_driver.h"
#include "enemy/enemy_behaviour_ai.h"
#include "mission/gameplay_script_handler.h"
#include "platform/engine/prefs_store.h"
#include "platform/kit/bot_objective.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/target_marker.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace df {
namespace {

using test::loggedLines;

// Names of the level objects in the shipped scene. Longer paths are built by appending to them, so
// they must match the scene exactly.
constexpr const char* kBridge = "Level 4 Bridge";
constexpr const char* kRadioStation = "Level 5 Radio Station";

// Fixture that plays a whole mission on the shipped scene. start() stores the level and loads
// gameplay, confirmObjectives() dismisses the opening dialog, and playUntil() then runs frames
// while noting a trail for failure messages. Each test owns a fresh game, while the navigation
// cache is shared across a suite.
class MissionTest : public ::testing::Test {
protected:
    // Runs once per suite and not once per test, so the seeds of one mission can reuse the same
    // navigation data.
    static void SetUpTestSuite() { test::SuiteNavCache::open("missions"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void start(int level, std::uint64_t seed) {
        // A static flag outlives the game object, so it is reset before each new game to keep an
        // earlier test from influencing this one.
        EnemyBehaviourAI::IsFirstFire = false;
        m_game = std::make_unique<test::ShippedGame>(seed);
        World& world = m_game->world();
        // Both values must be stored before the scene loads, because gameplay picks its level from
        // them. Setting the unlocked level equal to the current one makes a win visible as an
        // increase.
        world.prefs().setInt(MyGameConstants::currentLevelPref, level);
        world.prefs().setInt(MyGameConstants::unlockedLevelPref, level);
        ASSERT_TRUE(world.loadSceneNow("GamePlay")) << loggedLines();
    }
    void TearDown() override { m_game.reset(); }

    test::ShippedGame& game() { return *m_game; }
    // Asks for activity in the hierarchy, so a panel that is active itself but lies under a hidden
    // dialog counts as not shown.
    bool shown(std::string_view path) { return m_game->object(path).activeInHierarchy(); }
    std::string textOf(std::string_view path) { return m_game->component<Text>(path).text; }
    FpsPlayer& player() { return m_game->component<FpsPlayer>("Player"); }
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // Rounds the time to whole frames and tests the condition before each one, then once more
        // after the last.
        for (auto n = std::lround(seconds / test::ShippedGame::kStep); n > 0; --n) {
            if (done()) return true;
            m_game->runFrames(1);
        }
        return done();
    }
    void confirmObjectives() {
        // Waits for the dialog before tapping, as a tap on a button that is not up yet would be
        // lost. The lambda is polled for at most 2.5 s.
        ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Objectives Dialog"); }, 2.5));
        m_game->tap("Dialogs/Objectives Dialog/Panel/OK Button");
    }
    // Where the bot was and what it followed, every few seconds: what a failed run shows.
    std::string trail() const { return m_trail.str(); }
    // Wraps the condition so that it also logs the bot's state. The entry is written before the
    // condition is evaluated, so the first one shows the starting position.
    bool playUntil(const std::function<bool()>& done, double seconds) {
        double next = 0.0;
        return runUntil(
            [&] {
                const double now = m_game->world().time().time();
                if (now >= next) {
                    // Spaces the entries by at least 3 s of game time, counted from the last one
                    // written; while game time stands still no entry is added.
                    next = now + 3.0;
                    const glm::vec3 p = player().transform().position();
                    // Null when no objective is current; the trail then says "nothing".
                    const BotObjective* mark = BotObjective::current(m_game->world());
                    m_trail << now << " s: at (" << p.x << ", " << p.y << ", " << p.z << "), health " << player().hitPoints
                            << ", following " << (mark ? mark->gameObject().name() : "nothing") << ", enemies "
                            << FpsBot::livingTargets(m_game->world()).size() << ", hits taken "
                            << log::count("Player Hitted !") + log::count("DamagePlayer") << "\n";
                }
                return done();
            },
            seconds);
    }

    std::unique_ptr<test::ShippedGame> m_game;
    // Grows over all playUntil calls of a test and is printed only when an assertion fails.
    std::ostringstream m_trail;
};

// The parameter is the game's random seed.
class BridgeWin : public MissionTest, public ::testing::WithParamInterface<std::uint64_t> {};

// The condition passed to playUntil doubles as a recorder: it runs once per frame and latches what
// appears only briefly, and the assertions afterwards check the collected record.
TEST_P(BridgeWin, TheScriptedPlayerFollowsTheRadioAlongTheRoadAndSetsTheCharge) {
    start(4, GetParam());
    // Taken before play, so the reward is checked as a difference and does not depend on the
    // starting balance.
    const int cash = MyGameConstants::getCash();
    EXPECT_TRUE(game().object(kBridge).activeSelf());
    confirmObjectives();
    EXPECT_NE(textOf("Dialogs/Objectives Dialog/Panel/Objective Text").find("bridge charge"), std::string::npos);
    // Added only after the objectives are confirmed, so the bot does not act while the dialog is
    // open.
    game().object("Player").addComponent<FpsBot>();

    // What the route showed on the way: each waypoint revealed after the one before, the radio's lines, the
    // arrows gone once passed, the charge's marker, and the bridge's radio armed by crossing the approach.
    const std::string route = std::string(kBridge) + "/Route/";
    std::vector<std::string> revealed, lines;
    bool markerShown = false, radioArmed = false, cutscene = false, playerOff = false;
    // The bomb's line, looked at 3 s of real time into its 5: no radio line's own hide has taken it down.
    constexpr double kLineLookedAt = 3.0;
    // Negative means the cutscene has not begun; otherwise it holds the real time at which it was
    // first seen.
    double bombEntered = -1.0;
    std::string bombLineLater;
    bool boxUpLater = false;
    // Starts at the full six, so the kill counter check has a valid figure even if the level is
    // never sampled.
    std::size_t alive = 6;
    const bool ended = playUntil(
        [&] {
            for (int k = 1; k <= 4; ++k) {
                const std::string name = "Waypoint " + std::to_string(k);
                // Each name is recorded at its first appearance only, so the vector's order is the
                // order of revealing. Two waypoints first seen in the same frame would be stored
                // by number.
                if (shown(route + name) && std::ranges::find(revealed, name) == revealed.end()) revealed.push_back(name);
            }
            if (shown("Dialogs/Conversation Dialogue")) {
                const std::string line = textOf("Dialogs/Conversation Dialogue/Line");
                // Compares with the last stored line only: a line standing for many frames counts
                // once, but the same line returning after another is stored again.
                if (lines.empty() || lines.back() != line) lines.push_back(line);
            }
            // The |= keeps a flag set once seen, since these objects may be hidden again before
            // the mission ends.
            markerShown |= shown(route + "Charge Marker");
            radioArmed |= game().component<BoxCollider>(route + "Bridge Radio").enabled();
            cutscene |= shown(route + "Bridge Charge/Cutscene");
            // Unscaled time is used because the line's display is measured in real seconds, which
            // a changed time scale does not stretch.
            const double real = game().world().time().unscaledTime();
            if (cutscene && bombEntered < 0.0) bombEntered = real;
            // An empty bombLineLater marks the sample as not yet taken, so the look happens once,
            // at the first frame 3 s or more after the cutscene appeared.
            if (bombEntered >= 0.0 && bombLineLater.empty() && real >= bombEntered + kLineLookedAt) {
                boxUpLater = shown("Dialogs/Conversation Dialogue");
                bombLineLater = textOf("Dialogs/Conversation Dialogue/Line");
                // A placeholder for an empty text; otherwise the next frame would sample again and
                // hide that the text was missing.
                if (bombLineLater.empty()) bombLineLater = "(no text)";
            }
            // Needs all three in the same frame: cutscene seen, player object off and interface
            // hidden.
            playerOff |= cutscene && !game().object("Player").activeSelf() && !shown("Interface");
            // Counted only while the level is shown, so the last valid figure is kept if the level
            // is hidden at the end. With two left alive, the counter must read "4 / 6".
            if (shown(kBridge)) alive = FpsBot::livingTargets(game().world()).size();
            return shown("Dialogs/Level Complete Dialog") || shown("Dialogs/Level Fail Dialog");
        },
        240.0);
    // The predicate stops on failure as well, so the run ends early in that case, and the complete
    // dialog has to be checked separately.
    ASSERT_TRUE(ended && shown("Dialogs/Level Complete Dialog")) << trail() << loggedLines();
    EXPECT_EQ(revealed, (std::vector<std::string>{"Waypoint 1", "Waypoint 2", "Waypoint 3", "Waypoint 4"}));
    ASSERT_GE(lines.size(), 6u) << trail();
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(lines.front().rfind("We have you on the river road", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "Charge set... there she goes! That bridge is finished.");
    EXPECT_TRUE(markerShown && radioArmed && cutscene);
    EXPECT_TRUE(playerOff) << "the cut scene takes the player and the controls away";
    EXPECT_TRUE(boxUpLater) << "the bomb's line still shows " << kLineLookedAt << " s after the volume fired";
    EXPECT_EQ(bombLineLater, "Charge set... there she goes! That bridge is finished.");
    // The soldiers count on the kill counter, and the last of them down did not end the mission.
    EXPECT_EQ(textOf("Interface/Kill Counter/Targets Killed"), std::to_string(6 - alive) + " / 6");
    EXPECT_FALSE(shown(route + "Road Arrow/Arrow")) << "the arrow is gone once the player passed it";
    EXPECT_GE(log::count("Activate"), 1) << "the checkpoint on the road";
    EXPECT_EQ(textOf("Dialogs/Level Complete Dialog/Panel/Reward/Reward Cash/Cash"), "1300");
    // The dialog's figure and the stored cash are checked separately, because showing a reward
    // does not prove that it was paid.
    EXPECT_EQ(MyGameConstants::getCash(), cash + 1300);
    EXPECT_EQ(game().world().prefs().getInt(MyGameConstants::unlockedLevelPref), 5);
}

// Straight off the bank, across the grass, into the water.
TEST_F(MissionTest, WalkingIntoTheRiverFailsTheBridgeMissionAndSaysWhy) {
    start(4, 1);
    confirmObjectives();
    GameObject& body = game().object("Player");
    // A yaw of 90 degrees turns the player from the road towards the river.
    body.transform().setRotation(glm::quat(glm::radians(glm::vec3(0.0f, 90.0f, 0.0f))));
    FpsInput& in = game().component<FpsInput>("Player");
    // With the mapping active, its own stick value could overwrite the one set below.
    in.setEnabled(false); // the touch mapping rests: these thumbs hold the stick forward
    ASSERT_TRUE(runUntil(
        [&] {
            // Set again before each frame, since runUntil calls this lambda ahead of every step.
            in.moveY = 1.0f;
            return shown("Dialogs/Level Fail Dialog");
        },
        20.0))
        << "at x " << body.transform().position().x << ", y " << body.transform().position().y;
    // The height shows that the player really fell and that the mission did not fail for another
    // reason.
    EXPECT_LT(body.transform().position().y, 2.5f) << "it fell";
    EXPECT_TRUE(shown("Dialogs/Level Fail Dialog/Panel/Fail Reason"));
    EXPECT_EQ(textOf("Dialogs/Level Fail Dialog/Panel/Fail Reason"), "You fell into the river.");
    EXPECT_FALSE(shown("Dialogs/Level Complete Dialog"));
    // A failure must leave the unlocked level at the value written by start().
    EXPECT_EQ(game().world().prefs().getInt(MyGameConstants::unlockedLevelPref), 4);
}

class RadioStationWin : public MissionTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(RadioStationWin, TheScriptedPlayerClimbsTheHillAndBringsTheTransmitterDown) {
    start(5, GetParam());
    const int cash = MyGameConstants::getCash();
    confirmObjectives();
    EXPECT_NE(textOf("Dialogs/Objectives Dialog/Panel/Objective Text").find("radio station"), std::string::npos);
    EXPECT_TRUE(game().component<TargetMarker>("Player").enabled()) << "the kit's guards hunt the player here";
    game().object("Player").addComponent<FpsBot>();
    const std::string station = std::string(kRadioStation) + "/Objective/Transmitter/";
    GameObject& wreck = game().object(station + "Fallen Dish/Transmitter Wreck");
    // Copied by value before play, because the object itself moves when the transmitter falls.
    const glm::vec3 wreckFrom = wreck.transform().position();
    GameObject& dish = game().object(station + "Fallen Dish");
    // The standing dish and the fallen one are separate objects; the standing dish's height serves
    // as the reference for how far the other has dropped.
    const glm::vec3 dishUp = game().object(station + "Transmitter/Dish").transform().position();
    float highest = 0.0f;
    const bool ended = playUntil(
        [&] {
            // The maximum is tracked per frame because the player may have come down again by the
            // time the mission ends.
            highest = std::max(highest, player().transform().position().y);
            return shown("Dialogs/Level Complete Dialog") || shown("Dialogs/Level Fail Dialog");
        },
        240.0);
    ASSERT_TRUE(ended && shown("Dialogs/Level Complete Dialog")) << trail() << loggedLines();
    EXPECT_GT(highest, 5.5f) << "it climbed to the summit";
    EXPECT_TRUE(wreck.activeSelf());
    // Being active would not prove movement, so the wreck must also have shifted by more than 0.3
    // from its starting place.
    EXPECT_GT(glm::distance(wreck.transform().position(), wreckFrom), 0.3f) << "the wreck came down";
    EXPECT_TRUE(dish.activeSelf());
    // At least 3 units below the mast position, which a dish merely swapped in at the top would
    // not reach.
    EXPECT_LT(dish.transform().position().y, dishUp.y - 3.0f) << "the dish fell off the mast";
    EXPECT_EQ(textOf("Dialogs/Level Complete Dialog/Panel/Reward/Reward Cash/Cash"), "1600");
    EXPECT_EQ(MyGameConstants::getCash(), cash + 1600);
    // The next mission the game holds: the sixth is not built yet, so the seventh opens.
    EXPECT_EQ(game().world().prefs().getInt(MyGameConstants::unlockedLevelPref), 7);
}

// Five seeds for each of the two missions make ten full playthroughs.
const auto kSeeds = ::testing::Values(1u, 2u, 3u, 4u, 5u);
// Turns the seed into the test's name suffix, so seed 3 appears as "Seed3" and a failing run can
// be selected by name.
std::string seedName(const ::testing::TestParamInfo<std::uint64_t>& info) { return "Seed" + std::to_string(info.param); }
INSTANTIATE_TEST_SUITE_P(Seeds, BridgeWin, kSeeds, seedName);
INSTANTIATE_TEST_SUITE_P(Seeds, RadioStationWin, kSeeds, seedName);

} // namespace
} // namespace df
