// The sound manager: first-run volumes and sliders, a manager without sliders, the sliders storing what
// they are moved to across a restart, the music source's operations, the newest manager taking over across
// scene loads, and its listener riding with the main camera while it is on.
#include "sound/sound_manager_script.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/graphics/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "progress/my_game_constants.h"
#include "sound/sound_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace df {
namespace {

namespace fs = std::filesystem;
// Each test builds its own world with a silent audio backend, adds a manager with two bound
// sliders, and checks source volumes, playback and stored preferences. Setup happens inside a
// batch, so references, clip names and event bindings are in place before the manager starts. From
// then on a slider change travels through its event to the manager, which stores the value and
// applies it to the sources. The audio system is added before the manager in every test, and the
// static instance pointer is what carries over between scenes.
constexpr float kFrame = 1.0f / 60.0f;

// Plain pointers into the world that built the manager. They hold only while those objects live,
// so a test that crosses a scene load takes handles instead.
struct Manager {
    SoundManager_Script* script = nullptr;
    Slider* volume = nullptr;
    Slider* music = nullptr;
    AudioSource* source(std::size_t i) const { return script->source(i); }
};

// Ties a slider's change event to a manager operation looked up by name, the same kind of name a
// scene file gives under "op".
void bind(Slider& slider, SoundManager_Script& target, const char* operation) {
    slider.onValueChanged.addBinding(EventBinding{.object = &target.gameObject(),
                                                  .component = &target,
                                                  .op = SoundManager_Script::staticTypeInfo()->operation(operation)});
}

// A sound manager as a scene brings it: five children with sources on 0, 2, 3 and 4, and the settings
// dialog's sliders (400 px wide across the middle of the window, the music one above) bound to it.
Manager addManager(World& world, const std::string& menuMusic = "menu_music") {
    // Holds back the manager's start-up until endBatch. A caller may open a batch of its own
    // around this function and still change ranges or fields after it returns.
    world.beginBatch();
    GameObject& root = world.createObject("SoundManager");
    for (int i = 0; i < 5; ++i) {
        GameObject& child = world.createObject("Source" + std::to_string(i), &root);
        // Child 1 stays without a source, so indexes and sources do not line up one to one. Play
        // on awake is off so that a source sounds only when a test asks for it.
        if (i != 1) child.addComponent<AudioSource>().setPlayOnAwake(false);
    }
    GameObject& dialog = world.createObject("Settings");
    dialog.addComponent<Canvas>();
    dialog.addComponent<RectTransform>();
    auto slider = [&](const char* name, float y) -> Slider& {
        GameObject& object = world.createObject(name, &dialog);
        RectTransform& rect = object.addComponent<RectTransform>();
        // The offset is from the middle of the 1280 by 720 window, with y growing upwards. The
        // music slider at y 100 is therefore touched at screen height 460, and both sliders run
        // from x 440 to 840.
        rect.anchoredPosition = {0, y};
        rect.sizeDelta = {400, 40};
        return object.addComponent<Slider>();
    };
    Manager m;
    m.volume = &slider("VolumeSlider", 0);
    m.music = &slider("MusicSlider", 100);
    m.script = &root.addComponent<SoundManager_Script>();
    m.script->volumeSilder = m.volume;
    m.script->musicSilder = m.music;
    m.script->mmSound = menuMusic;
    m.script->gpSound = "gameplay_music";
    m.script->buttonClick = "click";
    // Bound before the batch ends, because the manager sets the sliders as it starts and those
    // first changes must already reach it to be stored.
    bind(*m.volume, *m.script, "changeVolume");
    bind(*m.music, *m.script, "changeMusic_Vol");
    world.endBatch();
    return m;
}

class SoundManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerSoundTypes(TypeRegistry::global()); }
    void SetUp() override {
        // Keeps expected log lines out of the test output. Clearing the captured lines as well
        // means a failure message quotes only this test's log.
        log::setEcho(false);
        log::clearCaptured();
    }
    void TearDown() override { log::setEcho(true); }
    static void addAudio(World& world) {
        // The null backend needs no sound device, while the clips are still looked up by name in
        // the project's real assets folder.
        world.addSystem<AudioSystem>(world, std::make_unique<NullAudioBackend>(), fs::path(DF_SOURCE_DIR) / "assets");
    }
    // The fixture is built anew for each test, so no test sees another's files.
    test::TempDir dir{"sound"};
};

TEST_F(SoundManagerTest, AFirstRunPlaysAtTheDefaultVolumesAndShowsTheSlidersThere) {
    World world;
    addAudio(world);
    const Manager m = addManager(world);
    EXPECT_EQ(SoundManager_Script::_instance.get(), m.script);
    EXPECT_TRUE(m.script->gameObject().survivesLoads());
    // Nothing is stored in a new world, so these are the defaults: 0.8 for effects and 0.4 for
    // music.
    EXPECT_FLOAT_EQ(m.volume->value(), 0.8f);
    EXPECT_FLOAT_EQ(m.music->value(), 0.4f);
    for (std::size_t effects : {2u, 3u, 4u}) EXPECT_FLOAT_EQ(m.source(effects)->volume(), 0.8f) << "child " << effects;
    EXPECT_FLOAT_EQ(m.source(0)->volume(), 0.4f);
    // The sliders' change events, bound to the manager, store what they were set to.
    EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::fxVolume, -1), 0.8f);
    // The fallback of -1 tells a stored value from a missing one: had the event not run, this
    // would read -1 and not 0.4.
    EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::musicVolume, -1), 0.4f);
}

TEST_F(SoundManagerTest, TheMusicSliderAtZeroSilencesAtOnceAndSurvivesARestart) {
    const fs::path file = dir / "progress.db";
    {
        // The store is declared before the world that borrows it, so the world is destroyed first.
        // Closing this block ends both, which makes the second half a true restart from the file.
        auto store = PrefsStore::open(file);
        ASSERT_TRUE(store) << store.error;
        World world(WorldOptions{.prefs = store.store.get()});
        addAudio(world);
        const Manager m = addManager(world);
        // Music has to be playing first, or the later check that it is silent but not stopped
        // would prove nothing.
        m.script->playMusic_Sound(m.script->mmSound);
        // Drag the music slider from its middle to past its left end.
        TouchInput::of(world).script().touchDown(1, 0, {640, 460}).touchMove(2, 0, {300, 460}).touchUp(3, 0);
        // Frames 1 and 2 bring the press and the move, so the checks below run with the finger
        // still down. The release at frame 3 falls in the second pair of frames.
        world.runFrames(2, kFrame);
        EXPECT_FLOAT_EQ(m.music->value(), 0);
        EXPECT_FLOAT_EQ(m.source(0)->volume(), 0) << "silenced at once";
        EXPECT_TRUE(m.source(0)->isPlaying()) << "silent, not stopped";
        for (std::size_t effects : {2u, 3u, 4u}) EXPECT_FLOAT_EQ(m.source(effects)->volume(), 0.8f);
        world.runFrames(2, kFrame);
    }
    auto reopened = PrefsStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    // Zero is a valid stored volume and must not be taken for "nothing stored", which would bring
    // the music back at 0.4.
    EXPECT_FLOAT_EQ(reopened.store->getFloat(MyGameConstants::musicVolume, -1), 0);
    World world(WorldOptions{.prefs = reopened.store.get()});
    addAudio(world);
    const Manager m = addManager(world);
    EXPECT_FLOAT_EQ(m.music->value(), 0);
    EXPECT_FLOAT_EQ(m.source(0)->volume(), 0);
    EXPECT_FLOAT_EQ(m.volume->value(), 0.8f);
}

TEST_F(SoundManagerTest, StoredVolumesAreClampedByTheSliderForTheClickAndJingleOnly) {
    World world;
    addAudio(world);
    world.prefs().setFloat(MyGameConstants::fxVolume, 0.9f);
    // This outer batch keeps the manager from starting when addManager closes its own, so the
    // narrower range is set before the stored 0.9 reaches the slider.
    world.beginBatch();
    const Manager m = addManager(world);
    m.volume->setRange(0, 0.5f);
    world.endBatch();
    // 0.9 is held to the top of the range, 0.5, and the sources below take the slider's value, not
    // the stored one.
    EXPECT_FLOAT_EQ(m.volume->value(), 0.5f);
    EXPECT_FLOAT_EQ(m.source(2)->volume(), 0.5f);
    EXPECT_FLOAT_EQ(m.source(3)->volume(), 0.5f);
    // The effects source takes the stored value, but the slider's event has stored and applied its own.
    EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::fxVolume, -1), 0.5f);
}

TEST_F(SoundManagerTest, WithoutSlidersTheStoredVolumesApplyHeldToTheirRange) {
    const struct {
        std::optional<float> effects, music; // stored, or nothing stored
        float heardEffects, heardMusic;
    } cases[] = {
        {{}, {}, 0.8f, 0.4f},
        {0.3f, 0.0f, 0.3f, 0.0f},
        {1.7f, -0.5f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that a volume stored by one case cannot leak into the
        // next.
        World world;
        addAudio(world);
        if (c.effects) world.prefs().setFloat(MyGameConstants::fxVolume, *c.effects);
        if (c.music) world.prefs().setFloat(MyGameConstants::musicVolume, *c.music);
        world.beginBatch();
        Manager m = addManager(world);
        // Cleared while the outer batch is open, so the manager starts without sliders. The slider
        // objects stay in the scene, but it no longer knows them.
        m.script->volumeSilder = nullptr;
        m.script->musicSilder = nullptr;
        world.endBatch();
        for (std::size_t effects : {2u, 3u, 4u}) EXPECT_FLOAT_EQ(m.source(effects)->volume(), c.heardEffects);
        EXPECT_FLOAT_EQ(m.source(0)->volume(), c.heardMusic);
        m.script->changeVolume();
        m.script->changeMusic_Vol();
        if (c.effects) {
            // The stored number stays as it was, even out of range: in the third case 1.7 is still
            // there although 1 is heard.
            EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::fxVolume, -1), *c.effects)
                << "without sliders the slider operations store nothing";
        } else {
            EXPECT_FALSE(world.prefs().hasKey(MyGameConstants::fxVolume));
        }
    }
}

TEST_F(SoundManagerTest, WhileItsListenerIsOnTheManagerHearsFromTheMainCamera) {
    World world;
    addAudio(world);
    world.beginBatch();
    const Manager m = addManager(world);
    // Added before the camera's listener, which makes it the older of the two. That order decides
    // which one hears once both are on.
    AudioListener& ears = m.script->gameObject().addComponent<AudioListener>();
    ears.setEnabled(false);
    world.endBatch();
    GameObject& camera = world.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.addComponent<Camera>();
    AudioListener& cameraEars = camera.addComponent<AudioListener>();
    camera.transform().setPosition({4, 1.6f, -9});
    world.step(kFrame);
    EXPECT_EQ(world.system<AudioSystem>()->activeListener(), &cameraEars);
    // The camera stands at (4, 1.6, -9), so a manager that followed it while off would have left
    // the origin.
    EXPECT_EQ(m.script->transform().position(), glm::vec3(0)) << "off, it stays where it is";

    ears.setEnabled(true);
    camera.transform().setPosition({5, 1.6f, -7});
    world.step(kFrame);
    EXPECT_EQ(world.system<AudioSystem>()->activeListener(), &ears) << "the older listener hears";
    EXPECT_EQ(m.script->transform().position(), glm::vec3(5, 1.6f, -7));
    // A new scene camera (the old one gone) is found again.
    world.destroy(camera);
    GameObject& next = world.createObject("Main Camera");
    next.setTag("MainCamera");
    next.addComponent<Camera>();
    // A position unlike both earlier ones, so a manager still holding on to the destroyed camera
    // would fail the check.
    next.transform().setPosition({-3, 2, 1});
    world.runFrames(2, kFrame);
    EXPECT_EQ(m.script->transform().position(), glm::vec3(-3, 2, 1));
}

TEST_F(SoundManagerTest, MusicStopsResumesFromItsStartAndClicksCutEachOtherOff) {
    World world;
    addAudio(world);
    const Manager m = addManager(world);
    m.script->playMusic_Sound(m.script->gpSound);
    // Sixty frames of game time move the playback position well past 0.5 seconds, which makes the
    // return to zero below visible.
    world.runSeconds(1.0, kFrame);
    ASSERT_TRUE(m.source(0)->isPlaying());
    EXPECT_GT(m.source(0)->time(), 0.5f);
    m.script->gp_Sound_Stop();
    EXPECT_FALSE(m.source(0)->isPlaying());
    m.script->gp_Sound_Resume();
    EXPECT_TRUE(m.source(0)->isPlaying());
    // No frame runs between resuming and this check, so the position is exactly zero.
    EXPECT_FLOAT_EQ(m.source(0)->time(), 0) << "from the beginning";
    EXPECT_EQ(m.source(0)->clip()->name(), "gameplay_music");

    m.script->buttonClickSound();
    world.step(kFrame);
    const VoiceId first = world.system<AudioSystem>()->voiceOf(*m.source(2));
    m.script->buttonClickSound();
    world.step(kFrame);
    EXPECT_NE(world.system<AudioSystem>()->voiceOf(*m.source(2)), first) << "the second click restarts the source";
    // Two steps have run since the first click, so a source that had simply played on would be at
    // about 2/60 of a second by now.
    EXPECT_LT(m.source(2)->time(), 2 * kFrame);

    m.script->playMusic_Sound("no_such_clip");
    EXPECT_EQ(m.source(0)->clip()->name(), "gameplay_music") << "a missing clip does nothing";
}

TEST_F(SoundManagerTest, TheNewestManagerWinsAcrossASceneLoadAndAPlainSceneKeepsIt) {
    World world;
    addAudio(world);
    // The scene loaders fill these by reference each time their scene is built, so they are empty
    // until the first load.
    Manager first, second;
    world.registerScene("MainMenu", [&](World& w) { first = addManager(w, "menu_music"); });
    world.registerScene("Level", [&](World& w) { second = addManager(w, "wind"); });
    world.registerScene("Empty", [](World& w) { w.createObject("Nothing"); });

    ASSERT_TRUE(world.loadSceneNow("MainMenu"));
    first.script->playMusic_Sound(first.script->mmSound);
    // The change event stores 0.1 in the world's preferences, which outlast the scene. The second
    // manager picks it up from there.
    first.music->setValue(0.1f);
    world.runFrames(3, kFrame);
    // Handles turn false when their object is destroyed, so they can be tested safely after the
    // loads, unlike the raw pointers in `first`.
    Handle<SoundManager_Script> old = first.script;
    Handle<AudioSource> oldMusic = first.source(0);

    world.loadScene("Empty");
    world.runFrames(2, kFrame);
    EXPECT_EQ(SoundManager_Script::_instance.get(), old.get()) << "a scene without one keeps the manager";
    ASSERT_TRUE(oldMusic);
    EXPECT_TRUE(oldMusic->isPlaying()) << "the music goes on across the load";

    world.loadScene("Level");
    world.runFrames(2, kFrame);
    EXPECT_FALSE(old) << "the old manager's whole object is gone";
    EXPECT_FALSE(oldMusic);
    // Zero voices also shows that the new manager does not start its own music on loading; someone
    // has to call playMusic_Sound.
    EXPECT_EQ(world.system<AudioSystem>()->voiceCount(), 0u) << "the old music stopped";
    ASSERT_EQ(SoundManager_Script::_instance.get(), second.script);
    EXPECT_EQ(second.script->mmSound, "wind");
    EXPECT_FLOAT_EQ(second.music->value(), 0.1f) << "the new sliders show the stored volume";
    EXPECT_FLOAT_EQ(second.source(0)->volume(), 0.1f);
}

TEST_F(SoundManagerTest, AScenesSlidersAndButtonsBindToTheManagerByName) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Settings"]})";
    std::ofstream(dir / "scenes" / "Settings.json") << R"({"objects": [
      {"name": "SoundManager", "components": [{"type": "SoundManager_Script", "@id": "sound",
         "volumeSilder": "@effects:Slider", "musicSilder": "@music:Slider"}],
       "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
      {"name": "Settings", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"@id": "effects", "name": "Effects", "components": [
          {"type": "RectTransform", "sizeDelta": [400, 40]},
          {"type": "Slider", "onValueChanged": [{"target": "@sound", "op": "changeVolume"}]}]},
        {"@id": "music", "name": "Music", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [400, 40]},
          {"type": "Slider", "onValueChanged": [{"target": "@sound", "op": "changeMusic_Vol"}]}]}]}
    ]})";
    // Declared before the world, which takes its scene resolver from here, so the library is still
    // alive when the world is destroyed.
    AssetLibrary library(dir.path());
    World world(WorldOptions{.sceneResolver = library.resolver()});
    library.attach(world);
    addAudio(world);
    // The text after << is evaluated only on failure, so the last captured line is not read when
    // the load succeeds.
    ASSERT_TRUE(world.loadSceneNow("Settings")) << log::captured().back().text;
    auto* manager = SoundManager_Script::_instance.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_FLOAT_EQ(manager->source(0)->volume(), 0.4f);
    // A tap three quarters along the music slider moves it, and its event stores the value.
    TouchInput::of(world).script().touchDown(1, 0, {740, 460}).touchUp(2, 0);
    world.runFrames(2, kFrame);
    // The slider starts at x 440 and is 400 wide, so a tap at 740 gives (740 - 440) / 400 = 0.75.
    EXPECT_FLOAT_EQ(manager->musicSilder->value(), 0.75f);
    EXPECT_FLOAT_EQ(manager->source(0)->volume(), 0.75f);
    EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::musicVolume, -1), 0.75f);
    // The effects slider was never touched; its default was stored when the manager set it at
    // start-up.
    EXPECT_FLOAT_EQ(world.prefs().getFloat(MyGameConstants::fxVolume, -1), 0.8f);
}

} // namespace
} // namespace df
