// Mission 1 played headless from the shipped gameplay scene as the app builds it: the loading overlay, the
// aeroplane cut scene and its skip control, the release, a free fall at a sky-diver's speed with the follow
// camera in its dive state, the canopy opening by itself near the ground and slowing the fall, companions
// and enemy divers under their canopies, and the touchdown completing the mission for its reward: inside
// the landing zone with the scripted player steering, and outside it when nobody touches the stick.
#include "app/bot_driver.h"
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/prefs_store.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "skydive/camera_manager.h"
#include "skydive/landing.h"
#include "skydive/sky_diver.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace df {
namespace {

using test::loggedLines;

constexpr const char* kLevel = "Level 1 Drop Zone";
constexpr const char* kDiver = "Level 1 Drop Zone/Player Diver";
constexpr const char* kZone = "Level 1 Drop Zone/Environment/Drop Zone/Landing Zone";
constexpr const char* kComplete = "Dialogs/Level Complete Dialog";

class SkyDiveMission : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("sky_dive"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void start(std::uint64_t seed, bool bot) {
        m_game.reset(); // the old game lets go of the progress store as it goes
        m_game = std::make_unique<test::ShippedGame>(seed);
        if (bot) world().addSystem<app::BotDriver>(world());
        m_cash = MyGameConstants::getCash();
        ASSERT_TRUE(m_game->loadLevel(1)) << loggedLines();
        // Looked up once: a path walks the scene, and the dive is followed frame by frame.
        m_diver = object(kDiver).getComponent<SkyDiver>();
        m_body = object(kDiver).getComponent<Rigidbody>();
        m_completeDialog = &object(kComplete);
    }

    World& world() { return m_game->world(); }
    PrefsStore& prefs() { return world().prefs(); }
    Gameplay_Script_Handler& mission() { return *Gameplay_Script_Handler::gsh; }
    GameObject& object(std::string_view path) { return m_game->object(path); }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    SkyDiver& diver() { return *m_diver; }
    Rigidbody& body() { return *m_body; }
    void runFrames(int n) { m_game->runFrames(static_cast<std::uint64_t>(n)); }
    bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        return m_game->runUntil(done, seconds, each);
    }
    float heightAboveGround() { return diver().transform().position().y; }

    // What a dive looked like, frame by frame, from the release to the complete dialog.
    struct Dive {
        float fastestFall = 0.0f;        // m/s
        float openedAt = -1.0f;          // height at which the parachute state began
        float slowestAfterOpening = 1e9f; // m/s, from 5 s after opening on
        float fastestAfterOpening = 0.0f;
        // The other divers as the player sinks past 40 m under its canopy.
        int othersUnderCanopy = 0;
        int othersFalling = 0;
        int companionsSwaying = 0;
    };
    Dive followTheDive() {
        Dive dive;
        double openedTime = -1.0;
        double t = 0.0;
        const bool ended = runUntil([&] { return m_completeDialog->activeInHierarchy(); }, 120.0, [&] {
            t += test::ShippedGame::kStep;
            const float fall = -body().velocity().y;
            if (diver().curSate == DiveState::dive) {
                dive.fastestFall = std::max(dive.fastestFall, fall);
            } else if (openedTime < 0.0) {
                openedTime = t;
                dive.openedAt = heightAboveGround();
            } else if (t > openedTime + 5.0 && heightAboveGround() > 8.0f) {
                if (dive.othersUnderCanopy + dive.othersFalling == 0 && heightAboveGround() < 40.0f) lookAtTheOthers(dive);
                dive.slowestAfterOpening = std::min(dive.slowestAfterOpening, fall);
                dive.fastestAfterOpening = std::max(dive.fastestAfterOpening, fall);
            }
        });
        EXPECT_TRUE(ended) << "the diver is at " << heightAboveGround() << " m\n" << loggedLines();
        return dive;
    }
    void lookAtTheOthers(Dive& dive) {
        GameObject& others = object(std::string(kLevel) + "/Released Divers");
        for (SkyDiver* other : others.getComponentsInChildren<SkyDiver>()) {
            (other->curSate == DiveState::parachute ? dive.othersUnderCanopy : dive.othersFalling)++;
            EXPECT_TRUE(other->Parachute && other->Parachute->activeInHierarchy()) << other->gameObject().name();
        }
        for (DummyCampanionHandler* companion : others.getComponentsInChildren<DummyCampanionHandler>()) {
            if (companion->counter > 0) ++dive.companionsSwaying;
        }
    }
    // The complete dialog pays the mission's reward and unlocks the next.
    void expectPaidAndUnlocked() {
        EXPECT_FALSE(shown("Dialogs/Level Fail Dialog"));
        EXPECT_EQ(MyGameConstants::getCash(), m_cash + 500);
        EXPECT_EQ(prefs().getInt(MyGameConstants::unlockedLevelPref), 2);
    }
    float distanceFromZone() {
        glm::vec3 off = diver().transform().position() - object(kZone).transform().position();
        off.y = 0.0f;
        return glm::length(off);
    }

    std::unique_ptr<test::ShippedGame> m_game;
    int m_cash = 0;
    SkyDiver* m_diver = nullptr;
    Rigidbody* m_body = nullptr;
    GameObject* m_completeDialog = nullptr;
};

TEST_F(SkyDiveMission, TheScriptedPlayerRidesTheAeroplaneFallsOpensAndLandsInTheZone) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        start(seed, true);
        EXPECT_TRUE(shown("Dialogs/Loading Screen"));
        EXPECT_TRUE(body().isKinematic) << "the aeroplane holds the diver";

        // After the overlay the level's opening starts the aeroplane cut scene, not the objectives.
        ASSERT_TRUE(runUntil([&] { return shown(std::string(kLevel) + "/First Level Cut Scene"); }, 5.0));
        EXPECT_FALSE(shown("Dialogs/Objectives Dialog"));
        EXPECT_TRUE(object("Cutscene Audio").getComponent<AudioSource>()->isPlaying());
        CameraManager* rig = CameraManager::Instance();
        ASSERT_NE(rig, nullptr);
        EXPECT_EQ(rig->activeStateID, "Dive") << "the diver put the rig in its dive state a second after start";
        EXPECT_TRUE(rig->isController);
        ASSERT_TRUE(runUntil([&] { return !body().isKinematic; }, 16.0)) << "the cut scene lets the diver go";
        EXPECT_FALSE(shown(std::string(kLevel) + "/First Level Cut Scene"));
        EXPECT_GT(heightAboveGround(), 1100.0f);
        EXPECT_TRUE(shown(std::string(kLevel) + "/Released Divers")) << "companions and enemy divers come along";

        const Dive dive = followTheDive();
        EXPECT_GT(dive.fastestFall, 45.0f) << "a free fall";
        EXPECT_LT(dive.fastestFall, 70.0f);
        EXPECT_LE(dive.openedAt, diver().diveGroundDis + 3.0f) << "the canopy opens by itself near the ground";
        EXPECT_GT(dive.openedAt, diver().diveGroundDis - 10.0f);
        EXPECT_GT(dive.slowestAfterOpening, 3.0f);
        EXPECT_LT(dive.fastestAfterOpening, 9.0f) << "slow under the canopy";
        EXPECT_TRUE(mission().DiverInTrigger) << "landed " << distanceFromZone() << " m from the zone's centre";
        expectPaidAndUnlocked();

        // The enemy divers opened their canopies by the same rule; the companions hang under theirs, swaying.
        EXPECT_GE(dive.othersUnderCanopy, 2);
        EXPECT_EQ(dive.othersFalling, 0);
        EXPECT_GE(dive.companionsSwaying, 2);

        runFrames(120);
        ASSERT_TRUE(runUntil([&] { return world().activeSceneName() == "MainMenu"; }, 5.0))
            << "the scripted player taps Next";
    }
}

// Nobody touches the stick: the diver falls where the aeroplane let it go, well off the zone, and the
// touchdown itself completes the mission, once.
TEST_F(SkyDiveMission, ATouchdownOutsideTheZoneCompletesTheMission) {
    start(1, false);
    ASSERT_TRUE(runUntil([&] { return !body().isKinematic; }, 20.0));
    const Dive dive = followTheDive();
    EXPECT_GT(dive.fastestFall, 45.0f);
    EXPECT_FALSE(mission().DiverInTrigger);
    EXPECT_GT(distanceFromZone(), 100.0f);
    EXPECT_LT(heightAboveGround(), 6.0f);
    EXPECT_FALSE(shown("Interface/Bullet Time Controls")) << "the touchdown takes the controls away";
    runFrames(120);
    expectPaidAndUnlocked(); // once, though the touchdown routine started on every frame the ray hit
}

// The skip control, once it shows, ends the cut scene and lets the diver go at once.
TEST_F(SkyDiveMission, TheSkipControlReleasesTheDiver) {
    start(1, false);
    const std::string skip = "Interface/Skip Button";
    ASSERT_TRUE(runUntil([&] { return shown(skip); }, 12.0)) << loggedLines();
    EXPECT_TRUE(body().isKinematic);
    m_game->tap(skip);
    EXPECT_FALSE(body().isKinematic);
    EXPECT_FALSE(shown(skip));
    EXPECT_FALSE(shown(std::string(kLevel) + "/First Level Cut Scene"));
    EXPECT_TRUE(shown(std::string(kLevel) + "/Released Divers"));
    runFrames(60);
    EXPECT_LT(body().velocity().y, -5.0f) << "falling";

    // The fall's own heads-up display: the altimeter, with nothing of a gunfight on the screen.
    ASSERT_TRUE(shown("Interface/Dive Altimeter"));
    const std::string height = object("Interface/Dive Altimeter/Height").getComponent<Text>()->text;
    EXPECT_TRUE(height.ends_with(" m") && height.find(',') == 1) << height;
    for (const char* gone : {"Interface/Health Bar", "Interface/Kill Counter", "Interface/Cross Hair",
                             "Interface/Combat Controls", "Interface/Ammo Counter"})
        EXPECT_FALSE(shown(gone)) << gone;
    EXPECT_TRUE(shown("Interface/Weapon Controls/Pause Button"));
    EXPECT_TRUE(shown("Interface/Move Controls/Move Stick")) << "the stick that steers the fall";
    EXPECT_TRUE(shown("Interface/Look Area"));
}

} // namespace
} // namespace df
