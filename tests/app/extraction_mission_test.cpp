// Mission 7 played headless from the shipped gameplay scene as the app builds it: the scripted player flies
// the helicopter from the base through the valley and sets it down in the landing zone for the reward, with
// the rotors, the engine sound and the paratrooper in the door following the controls; and each way of
// losing it fails it: flying into the valley's wall wrecks the craft, and the clock runs out on a hover.
#include "app/bot_driver.h"
#include "controls/control_panel.h"
#include "controls/heli_bot.h"
#include "controls/heli_crash.h"
#include "controls/helicopter_controller.h"
#include "mission/gameplay_script_handler.h"
#include "mission/time_script.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "scripting/heli_landing_zone.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace df {
namespace {

using test::loggedLines;

constexpr const char* kLevel = "Level 7 Extraction";
constexpr const char* kHeli = "Level 7 Extraction/Helicopter";
constexpr const char* kComplete = "Dialogs/Level Complete Dialog";
constexpr const char* kFail = "Dialogs/Level Fail Dialog";
constexpr const char* kFailReason = "Dialogs/Level Fail Dialog/Panel/Fail Reason";
constexpr const char* kObjectivesOk = "Dialogs/Objectives Dialog/Panel/OK Button";
constexpr int kReward = 2500;

class ExtractionMission : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("extraction"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void start(std::uint64_t seed, bool bot) {
        m_game.reset(); // the old game lets go of the progress store as it goes
        m_game = std::make_unique<test::ShippedGame>(seed);
        if (bot) world().addSystem<app::BotDriver>(world());
        m_cash = MyGameConstants::getCash();
        ASSERT_TRUE(m_game->loadLevel(7)) << loggedLines();
        // Looked up once: a path walks the scene, and the flight is followed frame by frame.
        heli = &m_game->component<HelicopterController>(kHeli);
        crash = &m_game->component<HeliCrash>(kHeli);
        body = heli->HelicopterModel.get();
        panel = heli->ControlPanel.get();
        zone = &m_game->component<HeliLandingZone>(std::string(kLevel) + "/Landing Zone");
        timer = &m_game->component<TimeScript>(std::string(kLevel) + "/Timer");
        trooper = &m_game->component<Animator>(std::string(kHeli) + "/Paratrooper");
        completeDialog = &object(kComplete);
        failDialog = &object(kFail);
        ASSERT_TRUE(body && panel);
    }

    World& world() { return m_game->world(); }
    PrefsStore& prefs() { return world().prefs(); }
    GameObject& object(std::string_view path) { return m_game->object(path); }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    std::uint64_t next() { return m_game->frame() + 1; }
    void runFrames(int n) { m_game->runFrames(static_cast<std::uint64_t>(n)); }
    bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        return m_game->runUntil(done, seconds, each);
    }
    float height() { return body->position().y; }
    // A person's thumb on the up key, holding `y`: pressed and let go only on a change.
    void holdAt(float y) {
        const bool want = height() + 0.5f * body->velocity().y < y;
        if (want != m_upHeld)
            want ? m_game->script().pressKey(next(), "space") : m_game->script().releaseKey(next(), "space");
        m_upHeld = want;
    }
    // Past the loading overlay, the objectives confirmed as a person does.
    void confirmObjectives() {
        ASSERT_TRUE(runUntil([&] { return shown("Dialogs/Objectives Dialog"); }, 5.0)) << loggedLines();
        m_game->tap(kObjectivesOk);
        ASSERT_FALSE(shown("Dialogs/Objectives Dialog"));
    }
    void expectFailedWithNothingStored(const std::string& reason) {
        ASSERT_TRUE(runUntil([&] { return failDialog->activeInHierarchy(); }, crash->failDelay + 3.0)) << loggedLines();
        EXPECT_EQ(m_game->component<Text>(kFailReason).text, reason);
        EXPECT_FALSE(completeDialog->activeInHierarchy());
        runFrames(60);
        EXPECT_EQ(MyGameConstants::getCash(), m_cash) << "no reward";
        EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 7) << "nothing unlocked";
    }

    std::unique_ptr<test::ShippedGame> m_game;
    int m_cash = 0;
    bool m_upHeld = false;
    HelicopterController* heli = nullptr;
    HeliCrash* crash = nullptr;
    Rigidbody* body = nullptr;
    ControlPanel* panel = nullptr;
    HeliLandingZone* zone = nullptr;
    TimeScript* timer = nullptr;
    Animator* trooper = nullptr;
    GameObject* completeDialog = nullptr;
    GameObject* failDialog = nullptr;
};

// What a flight looked like, frame by frame, from the overlay to the complete dialog.
struct Flight {
    float highest = 0.0f;
    float fastest = 0.0f;         // m/s across the ground
    int rotorMismatches = 0;      // frames in which a rotor's spin was not the one the engine force gives
    float mainRotorTurned = 0.0f; // degrees the main rotor turned in all
    int soundSilentInFlight = 0;  // frames in the air with the engine sound not playing
    int pitchMismatches = 0;      // frames whose pitch was not the one the engine force gives
    float lowestPitch = 10.0f, highestPitch = 0.0f;
    int sidewaysFrames = 0; // frames with a sideways command on
    int leaningFrames = 0;  // of those, frames with the paratrooper leaning
};

TEST_F(ExtractionMission, TheScriptedPlayerFliesTheValleyAndSetsDownInTheZone) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        start(seed, true);
        EXPECT_TRUE(shown("Dialogs/Loading Screen"));
        HeliRotorController* mainRotor = heli->MainRotorController.get();
        HeliRotorController* tailRotor = heli->SubRotorController.get();
        AudioSource* sound = heli->HelicopterSound.get();
        ASSERT_TRUE(mainRotor && tailRotor && sound);

        Flight flight;
        float lastAngle = mainRotor->rotateDegree;
        const bool completed =
            runUntil([&] { return completeDialog->activeInHierarchy(); }, 240.0,
                     [&] {
                         flight.highest = std::max(flight.highest, height());
                         flight.fastest =
                             std::max(flight.fastest, glm::length(glm::vec2(body->velocity().x, body->velocity().z)));
                         const float force = heli->EngineForce();
                         const float shown = (force < 10.0f && !heli->IsOnGround) ? 15.0f : force;
                         if (heli->isStart) {
                             if (std::abs(mainRotor->RotarSpeed() - std::min(shown * 80.0f, 3000.0f)) > 0.01f ||
                                 std::abs(tailRotor->RotarSpeed() - std::min(shown * 40.0f, 3000.0f)) > 0.01f)
                                 ++flight.rotorMismatches;
                             if (std::abs(sound->pitch() - std::clamp(shown / 40.0f, 0.0f, 1.2f)) > 1e-4f)
                                 ++flight.pitchMismatches;
                             flight.lowestPitch = std::min(flight.lowestPitch, sound->pitch());
                             flight.highestPitch = std::max(flight.highestPitch, sound->pitch());
                         }
                         if (height() > 2.0f && !sound->isPlaying()) ++flight.soundSilentInFlight;
                         flight.mainRotorTurned += std::abs(deltaAngle(lastAngle, mainRotor->rotateDegree));
                         lastAngle = mainRotor->rotateDegree;
                         if (panel->IsLeft || panel->IsRight) {
                             ++flight.sidewaysFrames;
                             if (trooper->getBool("isLeft") || trooper->getBool("isRight")) ++flight.leaningFrames;
                         }
                     });
        const HeliBot* bot = body->gameObject().getComponent<HeliBot>();
        ASSERT_TRUE(completed) << "the craft is at " << body->position().x << ", " << height() << ", "
                               << body->position().z << (bot ? " in phase " + std::to_string(int(bot->phase())) : "")
                               << (crash->crashed() ? ", crashed" : "") << "\n"
                               << loggedLines();
        ASSERT_NE(bot, nullptr) << "the bot driver handed the helicopter to the scripted player";
        std::printf("[ landed   ] seed %d: at (%.1f, %.1f) after %.0f s, cruising up to %.1f m\n", int(seed),
                    body->position().x, body->position().z, world().time().time(), flight.highest);
        EXPECT_TRUE(zone->landed());
        EXPECT_TRUE(zone->craftInside()) << "set down inside the zone";
        EXPECT_FALSE(crash->crashed());
        EXPECT_FALSE(failDialog->activeInHierarchy());
        EXPECT_EQ(MyGameConstants::getCash(), m_cash + kReward);

        EXPECT_GT(flight.highest, 18.0f) << "climbed to its cruise height";
        EXPECT_LT(flight.highest, 40.0f);
        EXPECT_GT(flight.fastest, 15.0f) << "cruised";
        EXPECT_EQ(flight.rotorMismatches, 0) << "the rotors spin with the engine force";
        EXPECT_GT(flight.mainRotorTurned, 3600.0f);
        EXPECT_EQ(flight.soundSilentInFlight, 0) << "the engine sound plays in flight";
        EXPECT_EQ(flight.pitchMismatches, 0) << "its pitch follows the engine force";
        EXPECT_LT(flight.lowestPitch, 1.0f);
        EXPECT_FLOAT_EQ(flight.highestPitch, 1.2f);
        EXPECT_GT(flight.sidewaysFrames, 0) << "the scripted player leaned into its turns";
        EXPECT_EQ(flight.leaningFrames, flight.sidewaysFrames)
            << "the paratrooper leans while the craft turns sideways";
    }
}

// A person flies straight at the valley's side: the contact at cruise speed wrecks the craft.
TEST_F(ExtractionMission, FlyingIntoTheValleyWallCrashesAndFailsTheMission) {
    start(1, false);
    confirmObjectives();
    m_game->script().pressKey(next(), "space");
    m_upHeld = true;
    ASSERT_TRUE(runUntil([&] { return height() > 20.0f; }, 10.0)) << loggedLines();
    // A quarter turn to the right, then full ahead at the wall.
    m_game->script().pressKey(next(), "e");
    ASSERT_TRUE(runUntil(
        [&] {
            const glm::vec3 f = body->rotation() * kForward;
            return f.x > 0.98f;
        },
        10.0, [&] { holdAt(25.0f); }));
    m_game->script().releaseKey(next(), "e").pressKey(next(), "w");
    float fastest = 0.0f;
    ASSERT_TRUE(runUntil([&] { return crash->crashed(); }, 60.0,
                         [&] {
                             holdAt(25.0f);
                             fastest = std::max(fastest, glm::length(body->velocity()));
                         }))
        << "the craft is at " << body->position().x << ", " << height() << ", " << body->position().z;
    EXPECT_GT(fastest, crash->crashSpeed);
    EXPECT_TRUE(heli->isBlast);
    EXPECT_TRUE(object(std::string(kHeli) + "/Blast").activeInHierarchy()) << "the wreck burns";
    expectFailedWithNothingStored("The helicopter crashed.");
}

// A hover anywhere but the zone while the clock runs down: the mission fails for the time.
TEST_F(ExtractionMission, TheClockRunningOutOnAHoverFailsTheMission) {
    start(1, false);
    confirmObjectives();
    timer->TimerVal = 6.0f; // the last seconds of the clock
    ASSERT_TRUE(runUntil([&] { return failDialog->activeInHierarchy(); }, 15.0, [&] { holdAt(10.0f); }));
    EXPECT_GT(height(), 6.0f) << "still hovering";
    EXPECT_FALSE(crash->crashed());
    EXPECT_EQ(m_game->component<Text>(kFailReason).text, Gameplay_Script_Handler::gsh->timeUpReason);
    runFrames(60);
    EXPECT_EQ(MyGameConstants::getCash(), m_cash);
    EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 7);
}

} // namespace
} // namespace df
