// Scene loads: by name and build index at the end of the frame, survivors, reloads and refused scenes.
#include "support/recorder.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <map>

namespace df {
namespace {

using test::Journal;
using test::Recorder;

// Fixture with three scenes built by code. Each makes a single root object whose recorder writes
// lines such as "Splash.update" to the shared journal, and counts how often it was built.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        for (const char* name : {"Splash", "MainMenu", "GamePlay"}) {
            // Capturing the bare pointer is fine although the loop variable ends, because it
            // points at a string literal, which lives as long as the program.
            world.registerScene(name, [this, name](World& w) {
                ++builds[name];
                GameObject& root = w.createObject(std::string(name) + " root");
                root.addComponent<Recorder>(journal, name);
            });
        }
    }
    Journal journal; // outlives the world, whose destruction still writes to it
    // The position in the build list is the build index: Splash is 0, MainMenu 1 and GamePlay 2.
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 1, .buildList = {"Splash", "MainMenu", "GamePlay"}}};
    std::map<std::string, int> builds;
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndReplacesObjects) {
    ASSERT_TRUE(world.loadSceneNow("Splash"));
    EXPECT_EQ(world.activeSceneName(), "Splash");
    EXPECT_EQ(world.activeSceneIndex(), 0);
    world.step(0.02f);
    journal.clear();

    struct Loader : Behaviour {
        // The load is asked for in the middle of a frame, while objects are still being updated.
        void update() override { world().loadScene(2); }
    };
    world.find("Splash root")->addComponent<Loader>();
    world.step(0.0f); // a frame with no physics step keeps the journal short
    // Splash still gets its late update before it is torn down, and only then does GamePlay wake.
    // The new scene gets no start or update in this frame.
    EXPECT_EQ(journal, (Journal{"Splash.update", "Splash.late", "Splash.disable", "Splash.destroy", "GamePlay.awake",
                                "GamePlay.enable"}));
    EXPECT_EQ(world.activeSceneName(), "GamePlay");
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(world.find("Splash root"), nullptr);
    EXPECT_NE(world.find("GamePlay root"), nullptr);
}

TEST_F(SceneTest, SurvivorsKeepTheirStateAcrossLoads) {
    world.loadSceneNow("MainMenu");
    GameObject& sound = world.createObject("Sound manager");
    sound.setSurvivesLoads(true);
    // The child is not marked itself; it survives because its parent does.
    GameObject& child = world.createObject("clip", &sound);
    auto& recorder = sound.addComponent<Recorder>(journal, "sound");
    world.step(0.02f);
    world.loadScene("GamePlay");
    world.step(0.02f);
    world.reloadScene();
    world.step(0.02f);
    // One build from the load and one from the reload.
    EXPECT_EQ(builds["GamePlay"], 2);
    EXPECT_EQ(world.find("Sound manager"), &sound);
    EXPECT_EQ(world.find("Sound manager/clip"), &child);
    // A second start would mean the survivor had been treated as a new object.
    EXPECT_EQ(test::only(journal, "sound.start").size(), 1u);
    EXPECT_EQ(test::only(journal, "sound.destroy").size(), 0u);
    EXPECT_TRUE(recorder.isActiveAndEnabled());
}

TEST_F(SceneTest, UnknownSceneIsRefusedAndTheCurrentOneStays) {
    world.loadSceneNow("MainMenu");
    world.loadScene("Nowhere");
    world.step(0.02f);
    // Valid indices end at 2, so this one is refused with a log line and without an exception.
    world.loadScene(7);
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "MainMenu");
    EXPECT_NE(world.find("MainMenu root"), nullptr);
    EXPECT_TRUE(log::contains("scene load refused: no scene named \"Nowhere\""));
    EXPECT_TRUE(log::contains("scene load refused: no scene at build index 7 (the build list has 3)"));
}

TEST_F(SceneTest, SceneEndsTheRoutinesOfItsObjects) {
    struct Looper : Behaviour {
        // The counter lives in the test, because the looper is destroyed along with its scene.
        int* runs = nullptr;
        Routine loop() {
            for (;;) {
                // Waiting comes before counting, so starting the routine adds nothing and each
                // later frame adds one.
                co_await nextFrame();
                ++*runs;
            }
        }
    };
    world.loadSceneNow("MainMenu");
    int runs = 0;
    auto& looper = world.find("MainMenu root")->addComponent<Looper>();
    looper.runs = &runs;
    looper.startRoutine(looper.loop());
    world.runFrames(3, 0.02f);
    world.loadScene("GamePlay");
    world.runFrames(3, 0.02f);
    EXPECT_EQ(runs, 4) << "three frames, then one more in the frame the load was asked in";
    // An unchanged counter could also mean a paused routine; the live count shows it was ended.
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

} // namespace
} // namespace df
