// A gameplay scene built in code for the mission tests: the mission controller with its dialogs, labels
// and control groups, seven inactive level objects with their LevelModels, and the player rig from the
// "Player" template under an inactive first-person object, on a floor with a navigation mesh. The scene is
// registered as "GamePlay" (build index 2) beside an empty "MainMenu", so that restart, home and next load
// real scenes.
#pragma once

#include "app/type_registration.h"
#include "mission/cutscene_sound_handler.h"
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/screen_fader.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_npc.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/target_marker.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/ad_service.h"
#include "platform/services/device.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace df::test {

// The world's fixed step and the frame length passed by the run helpers share this value, so one
// second asked of run() is 50 frames.
inline constexpr float kMissionFrame = 0.02f; // the game's fixed step and the tests' frame (seconds)
// Level lists get kMissionLevels + 1 = 8 elements, which lets a level number index them directly.
inline constexpr int kMissionLevels = 7;      // levels 1 to 7; element 0 of every level list is no level
// Must match the position of "GamePlay" in the buildList that SetUp passes: "Splash" is 0,
// "MainMenu" 1, "GamePlay" 2.
inline constexpr int kGamePlayIndex = 2;
// Tiny but above zero: a 0.02 s frame scaled by it still advances about 2e-9 s, so a stopped game
// has to be compared with this value and not with 0.
inline constexpr float kStoppedTimeScale = 0.0000001f;
// Weapon slots of the "PlayerWeapons" loadout that the mission levels name.
inline constexpr int kSniperSlot = 7;
inline constexpr int kMachineGunSlot = 8;
// buildPlayer empties this slot's ammunition, and buildLevels names the same slot in each
// LevelModel, so the two must stay in step.
inline constexpr int kGrenadeSlot = 9;

// The test's handles to one level, filled by buildLevels, which gives the same objects to the
// LevelModel. The pointers do not own anything; the world does.
struct MissionLevel {
    GameObject* object = nullptr; // "Level n", inactive until the controller picks it
    LevelModel* model = nullptr;
    GameObject* playerPos = nullptr;
    GameObject* environment = nullptr;
    GameObject* enemies = nullptr;
    GameObject* cutScene = nullptr;
    GameObject* aeroplane = nullptr;
    GameObject* companion = nullptr;
    GameObject* aiNodes = nullptr;
    std::vector<GameObject*> characters; // three models
};

// What one build of the scene made; rebuilt by every load of "GamePlay".
struct MissionObjects {
    // Set by buildController, the last build step before `configure`, so it is already valid there
    // but null until the first load.
    Gameplay_Script_Handler* gsh = nullptr;
    GameObject* objectiveDialog = nullptr;
    Text* objectiveLabel = nullptr;
    // Zero-based, unlike the object names: gp[0] is "gp_1" and gp[3] is "gp_4".
    std::array<GameObject*, 4> gp{}; // gp_1 .. gp_4
    GameObject* loading = nullptr;
    GameObject* pauseDialog = nullptr;
    GameObject* failDialog = nullptr;
    GameObject* completeDialog = nullptr;
    Text* rewardLabel = nullptr; // inside the complete dialog, below LevelRewardCash
    GameObject* rateUs = nullptr;
    Text* targetsKilled = nullptr;
    GameObject* miniMap = nullptr;
    GameObject* failReason = nullptr;
    Text* failReasonLabel = nullptr; // under failReason, with the lost companion's text
    Rigidbody* parachute = nullptr;
    GameObject* screenFader = nullptr;
    GameObject* crossHair = nullptr;
    GameObject* ammoCounter = nullptr;
    GameObject* ammoCounterBg = nullptr;
    AudioSource* cutsceneAudio = nullptr;
    GameObject* particles = nullptr;
    GameObject* skip = nullptr;
    GameObject* chest = nullptr;
    Animation* chestAnim = nullptr;
    GameObject* chestOpenButton = nullptr;
    Text* tapToOpen = nullptr;
    GameObject* claim = nullptr;
    GameObject* sunshine = nullptr;
    AudioSource* swoosh = nullptr;
    AudioSource* reload = nullptr;
    GameObject* chestBase = nullptr;
    GameObject* chestHead = nullptr;
    std::vector<GameObject*> chestItems; // by level; [0] is null
    Image* boost = nullptr;
    Image* simple = nullptr;
    GameObject* mainFps = nullptr;
    FpsPlayer* player = nullptr;
    WeaponInventory* inventory = nullptr;
    TargetMarker* marker = nullptr;
    std::vector<MissionLevel> levels; // by level number; [0] is empty
    std::vector<KitNpc*> enemies;     // spawned by spawnEnemy, in order

    // Takes a level number from 1 to 7 without a bounds check. Level 0 yields an entry of null
    // pointers, and before the first build the vector is empty, so call it from `configure` or
    // after load().
    MissionLevel& level(int n) { return levels[static_cast<std::size_t>(n)]; }
};

// Fixture that prepares a world but loads no scene by itself. A test sets `configure` if it needs
// level content, calls load(), then advances time with run(), steps() or runUntil() and reads the
// results through `m`. Each load of "GamePlay" runs build() again and replaces `m`, so pointers
// copied out of it before a restart must be fetched anew.
class MissionScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Log capture is shared by the tests of a process, so it is emptied here to keep one
        // test's lines out of the next one's counts.
        log::setEcho(false);
        log::clearCaptured();
        app::registerAllTypes(TypeRegistry::global());
        // The KitNpc types are registered separately from the application's, because spawnEnemy
        // instantiates the "KitNpc" template and looks up its component.
        registerKitNpcTypes(TypeRegistry::global());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's full name make the directory unique, so tests run in
        // parallel processes do not share navigation data.
        m_cacheDir = std::filesystem::temp_directory_path() /
                     ("df_mission_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Process ids get reused, so a run that ended before TearDown may have left a directory of
        // the same name.
        std::filesystem::remove_all(m_cacheDir);
        setNavCacheDirectory(m_cacheDir);

        // The fixed seed keeps random choices repeatable between runs. The order of buildList
        // defines the scene indices, among them kGamePlayIndex.
        world = std::make_unique<World>(
            WorldOptions{.fixedDeltaTime = kMissionFrame, .seed = 1, .buildList = {"Splash", "MainMenu", "GamePlay"}});
        PhysicsWorld::of(*world);
        NavSystem::of(*world);
        // The null device lets the tests run without sound hardware, and voicePlaying depends on
        // it: it casts the backend to NullAudioBackend.
        world->addSystem<AudioSystem>(*world,
                                      AudioOptions{.device = AudioOptions::Device::Null,
                                                   .assetDir = std::filesystem::path(DF_SOURCE_DIR) / "assets"});
        world->addSystem<TracerSystem>(*world);
        world->addSystem<DecalPool>(*world, 64);
        library = std::make_unique<AssetLibrary>(std::filesystem::path(DF_SOURCE_DIR) / "assets");
        library->attach(*world);
        TouchInput& input = TouchInput::of(*world);
        EXPECT_TRUE(input.loadMap(std::filesystem::path(DF_SOURCE_DIR) / "assets" / "input.json"));
        // Nothing is really opened: the request is recorded and reported as successful. Only the
        // first argument is kept, so a program "p" with arguments "a" and "b" is stored as "p a".
        Device::of(*world).setLauncher([this](const std::string& program, const std::vector<std::string>& args) {
            opened.push_back(program + " " + (args.empty() ? std::string() : args.front()));
            return true;
        });
        // The constants keep a raw pointer to this world's store, which is why TearDown binds null
        // again.
        MyGameConstants::bindStore(&world->prefs());

        // Only names and builder functions are stored here; the builders run when a scene is
        // loaded. The menu needs a single object because tests only check that it was reached.
        world->registerScene("MainMenu", [](World& w) { w.createObject("MainMenuRoot"); });
        world->registerScene("GamePlay", [this](World& w) { build(w); });
    }

    // Undoes SetUp by hand, since the world must go before the library attached to it, while the
    // members' own destruction would run the other way round. The global bindings to the store and
    // the cache directory are cleared as well, so the next test starts without them, and the files
    // are deleted last.
    void TearDown() override {
        world.reset();
        library.reset();
        MyGameConstants::bindStore(nullptr);
        setNavCacheDirectory({});
        std::filesystem::remove_all(m_cacheDir);
    }

    // Loads "GamePlay": the controller wakes, activates the stored level and starts its loading overlay.
    void load() { ASSERT_TRUE(world->loadSceneNow("GamePlay")); }

    // Both helpers pass the fixed step as the frame length; steps() is for checks that depend on
    // an exact number of frames.
    void run(double seconds) { world->runSeconds(seconds, kMissionFrame); }
    void steps(int n) { world->runFrames(n, kMissionFrame); }
    // Runs frame by frame until `done` holds, at most `seconds`; whether it came.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // Rounding matters because the float 0.02f is not exactly 0.02: a plain cast could lose a
        // frame. For 2.5 s this gives 125 frames; zero or negative seconds give none, leaving only
        // the final check.
        for (long n = std::lround(seconds / kMissionFrame); n > 0; --n) {
            // Tested before stepping, so a condition that already holds costs no frame.
            if (done()) return true;
            steps(1);
        }
        // Covers the state after the last step, which the loop itself has not looked at.
        return done();
    }
    PrefsStore& prefs() { return world->prefs(); }
    // Needs a built scene. Loading "MainMenu" does not clear `m`, since only build() resets it, so
    // this must not be used after leaving gameplay.
    Gameplay_Script_Handler& gsh() { return *m.gsh; }
    float timeScale() const { return world->time().timeScale(); }
    ScriptedInput& script() { return TouchInput::of(*world).script(); }
    std::uint64_t frame() const { return world->time().frameCount(); }

    // A kit soldier under the level's Enemies object whose death counts for the kill counter, as the level
    // content binds it. For use inside `configure`.
    KitNpc& spawnEnemy(MissionLevel& level, const glm::vec3& at) {
        // Placed under the level's Enemies object, which starts inactive, so the soldier stays
        // inactive until that object and the level above it are switched on.
        GameObject* npc = library->instantiate(*world, "KitNpc", &level.enemies->transform(), at);
        EXPECT_NE(npc, nullptr) << "the KitNpc template loads";
        KitNpc& kit = *npc->getComponent<KitNpc>();
        // The death event calls the level model's operation by its registered name, so renaming
        // EnemiesKilled in the type information breaks this lookup and not the compilation.
        kit.onDeath.addBinding(EventBinding{.object = level.object,
                                            .component = level.model,
                                            .op = LevelModel::staticTypeInfo()->operation("EnemiesKilled")});
        // build() replaces `m` before it calls `configure`, so the list holds only the soldiers of
        // the current load.
        m.enemies.push_back(&kit);
        return kit;
    }

    // A sound manager that survives the scene loads, with its five children and the game's clips.
    SoundManager_Script& addSoundManager() {
        // Waking is held back until endBatch, so the script finds its five children and its clip
        // names in place when it wakes.
        world->beginBatch();
        GameObject& root = world->createObject("SoundManager");
        for (int i = 0; i < 5; ++i) {
            GameObject& child = world->createObject("Source" + std::to_string(i), &root);
            // The child at index 1 deliberately stays without an AudioSource, so code walking the
            // children by index must allow for that gap. The others stay silent until told to
            // play.
            if (i != 1) child.addComponent<AudioSource>().setPlayOnAwake(false);
        }
        // Added disabled, so a test sees the listener enabled only if something turned it on.
        root.addComponent<AudioListener>().setEnabled(false);
        auto& sound = root.addComponent<SoundManager_Script>();
        sound.gpSound = "gameplay_music";
        sound.buttonClick = "click";
        sound.levelComplete = "level_complete";
        sound.levelFail = "level_fail";
        world->endBatch();
        return sound;
    }

    // Looks the name up in this world's clip store. voicePlaying compares clips by pointer, so
    // both sides have to come from the same store.
    std::shared_ptr<const AudioClip> clip(const std::string& name) {
        return world->system<AudioSystem>()->clips().clip(name);
    }

    // Whether the sound backend plays the clip on any voice, a source's own or a one-shot, as of the last
    // frame. Voices are numbered from 1 in the order they start.
    bool voicePlaying(const std::string& clipName) {
        // Gives null for any other backend; the check after it then reports the failure and the
        // function returns false without dereferencing it.
        const auto* backend = dynamic_cast<const NullAudioBackend*>(&world->system<AudioSystem>()->backend());
        EXPECT_NE(backend, nullptr) << "the tests' sound is the null backend";
        const std::shared_ptr<const AudioClip> wanted = clip(clipName);
        // A null clip ends the search here, since it would otherwise equal the clip of a voice
        // that has none.
        if (!backend || !wanted) return false;
        // Searches ids 1 to 4095 and skips those for which the backend has no voice. As ids follow
        // starting order, a voice started after the 4095th would not be found.
        for (VoiceId id = 1; id < 4096; ++id) {
            if (const VoiceState* voice = backend->voice(id); voice && voice->playing && voice->clip == wanted) return true;
        }
        return false;
    }

    // Runs inside every build of "GamePlay", before anything in it wakes: level content for one test.
    std::function<void(MissionObjects&)> configure;
    // Destroyed first, explicitly, in TearDown; objects reached through `m` do not outlive it.
    std::unique_ptr<World> world;
    std::unique_ptr<AssetLibrary> library;
    // Non-owning handles, all null or empty until the first load of "GamePlay".
    MissionObjects m;
    std::vector<std::string> opened; // addresses handed to the system's opener

private:
    // Creates the object and sets its own active flag straight away. The build functions call this
    // inside the batch, so an object made inactive here does not wake when the batch ends.
    GameObject& object(World& w, const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = w.createObject(name, parent);
        o.setActive(active);
        return o;
    }
    // The label's object is active by itself, so under an inactive dialog it becomes visible
    // together with the dialog.
    Text& label(World& w, const std::string& name, GameObject* parent = nullptr) {
        return object(w, name, parent).addComponent<Text>();
    }

    // The order of the steps is a dependency chain: the levels store the player and its
    // first-person object, and the controller takes references to everything made before it.
    // `configure` comes after them so that a test can change any of it, and still before endBatch,
    // when the scene wakes.
    void build(World& w) {
        // Drops the handles of the previous load. Without it the vectors filled by push_back, such
        // as chestItems and enemies, would grow with each restart and no longer match the level
        // numbers.
        m = MissionObjects{};
        w.beginBatch();
        makeFloor(w);
        buildPlayer(w);
        buildInterface(w);
        buildLevels(w);
        buildController(w);
        if (configure) configure(m);
        w.endBatch();
    }

    void buildPlayer(World& w) {
        m.mainFps = &object(w, "MainFPS", nullptr, false);
        // Parented to the inactive "MainFPS", so the player does not wake with the scene but only
        // once that object is activated.
        GameObject* rig = library->instantiate(w, "Player", &m.mainFps->transform());
        ASSERT_NE(rig, nullptr) << "the Player template loads";
        m.player = rig->getComponent<FpsPlayer>();
        // The inventory sits on the player's weapon object and not on the rig's root, hence the
        // detour through the player component.
        m.inventory = m.player->weaponObject->getComponent<WeaponInventory>();
        // The mission's rig owns only the hands and the knife: everything else comes from stored progress
        // and the level.
        for (int slot = 2; slot < m.inventory->slotCount(); ++slot) m.inventory->weapon(slot)->owned = false;
        // Ownership and ammunition are separate, so the slot is emptied too; grenades found later
        // were then granted during play.
        m.inventory->weapon(kGrenadeSlot)->ammo = 0;
        m.inventory->firstWeapon = 0;
        m.marker = rig->getComponent<TargetMarker>();
        // Starts off, so a test can tell whether the mission enabled it.
        m.marker->setEnabled(false);
    }

    // Dialogs and overlays start inactive, so finding one active shows that the controller opened
    // it. The gp groups, the free-standing labels and the sound objects start active.
    void buildInterface(World& w) {
        m.objectiveDialog = &object(w, "ObjectiveDialog", nullptr, false);
        m.objectiveLabel = &label(w, "Objectives", m.objectiveDialog);
        for (std::size_t i = 0; i < m.gp.size(); ++i) m.gp[i] = &object(w, "gp_" + std::to_string(i + 1));
        m.loading = &object(w, "Loading", nullptr, false);
        m.pauseDialog = &object(w, "PauseDialog", nullptr, false);
        m.failDialog = &object(w, "FailDialog", nullptr, false);
        m.completeDialog = &object(w, "CompleteDialog", nullptr, false);
        GameObject& rewardCash = object(w, "RewardCash", m.completeDialog);
        // Builds the chain RewardCash, Frame, RewardLabel. The depth matters: buildController
        // reaches RewardCash by climbing exactly two parents from the label.
        m.rewardLabel = &label(w, "RewardLabel", &object(w, "Frame", &rewardCash));
        m.rateUs = &object(w, "RateUs", nullptr, false);
        m.targetsKilled = &label(w, "TargetsKilled");
        m.miniMap = &object(w, "MiniMap", nullptr, false);
        m.failReason = &object(w, "FailReason", nullptr, false);
        m.failReasonLabel = &label(w, "Label", m.failReason);
        m.failReasonLabel->text = "Your companion did not make it.";
        GameObject& diver = object(w, "Diver");
        // Hangs 30 units up and, being kinematic, is not moved by gravity. It falls only after
        // something clears that flag, which makes the parachute release observable.
        diver.transform().setPosition({0.0f, 30.0f, 0.0f});
        diver.addComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
        m.parachute = &diver.addComponent<Rigidbody>();
        m.parachute->isKinematic = true;
        m.screenFader = &object(w, "ScreenFader", nullptr, false);
        m.crossHair = &object(w, "CrossHair", nullptr, false);
        m.ammoCounter = &object(w, "AmmoCounter", nullptr, false);
        m.ammoCounterBg = &object(w, "AmmoCounterBg", nullptr, false);
        GameObject& cutsceneAudio = object(w, "CutsceneAudio");
        m.cutsceneAudio = &cutsceneAudio.addComponent<AudioSource>();
        // Keeps the source silent at scene start, so a cutscene sound heard later was started by
        // the handler.
        m.cutsceneAudio->setPlayOnAwake(false);
        auto& sounds = cutsceneAudio.addComponent<CutsceneSoundHandler>();
        sounds.AeroplaneSound = "aeroplane_engine";
        sounds.MaleSound = "male_voice";
        sounds.AirSound = "wind";
        m.particles = &object(w, "CutSceneParticles", nullptr, false);
        m.skip = &object(w, "Skip", nullptr, false);

        m.chest = &object(w, "ChestBox", nullptr, false);
        m.chestAnim = &m.chest->addComponent<Animation>();
        auto opening = std::make_shared<AnimationClip>();
        opening->name = "Opening";
        opening->length = 1.6f;
        // Turns the child at path "Head" from 0 to -100 degrees about x over the clip's 1.6 s. The
        // path has to match the name of the object created under the chest below.
        opening->curves.push_back({.path = "Head", .rotation = {{0.0f, {0, 0, 0}}, {1.6f, {-100.0f, 0, 0}}}});
        m.chestAnim->addClip(opening);
        // The lid must stay shut until the animation is played on request, not when the chest
        // becomes active.
        m.chestAnim->setPlayAutomatically(false);
        m.chestHead = &object(w, "Head", m.chest);
        m.chestBase = &object(w, "Base", m.chest);
        m.chestOpenButton = &object(w, "OpenButton", nullptr, false);
        m.tapToOpen = &label(w, "TapToOpen");
        // label() creates active objects, so this one is switched off by hand.
        m.tapToOpen->gameObject().setActive(false);
        m.tapToOpen->text = "Tap To Open";
        m.claim = &object(w, "Claim", nullptr, false);
        m.sunshine = &object(w, "Sunshine", nullptr, false);
        // Makes a source with its clip already set but the component disabled. Returning its
        // address is fine, because the world owns the component and the local is only a reference.
        auto sound = [&](const char* name, const char* clipName) {
            AudioSource& source = object(w, name).addComponent<AudioSource>();
            source.setClip(clip(clipName));
            source.setEnabled(false);
            return &source;
        };
        m.swoosh = sound("Swoosh", "swoosh");
        m.reload = sound("Reload", "reload");
        // Fills index 0, so that the item of level n lands at index n.
        m.chestItems.push_back(nullptr);
        for (int n = 1; n <= kMissionLevels; ++n) {
            // Levels 2 and 3 get their own names, "GunGroup" and "GernadeGroup"; the others are
            // numbered, for example "Item1" and "Item4".
            const std::string name = n == 2 ? "GunGroup" : n == 3 ? "GernadeGroup" : "Item" + std::to_string(n);
            GameObject& item = object(w, name, m.chest, false);
            // Each item gets the same two children, so code that looks inside an item finds the
            // same layout at every level.
            object(w, "Mesh", &item);
            object(w, "Gun", &item);
            m.chestItems.push_back(&item);
        }
        m.boost = &object(w, "Boost").addComponent<Image>();
        m.simple = &object(w, "Simple").addComponent<Image>();
    }

    void buildLevels(World& w) {
        // Sized once before the loop, so the reference `l` and pointers into the vector stay
        // valid, and element 0 remains empty.
        m.levels.resize(kMissionLevels + 1);
        for (int n = 1; n <= kMissionLevels; ++n) {
            MissionLevel& l = m.levels[static_cast<std::size_t>(n)];
            const std::string suffix = " " + std::to_string(n);
            l.object = &object(w, "Level" + suffix, nullptr, false);
            l.playerPos = &object(w, "PlayerPos" + suffix, l.object);
            // Position and heading differ by level, so a test can tell whose start was used: level
            // 3 stands at (3, 0, -2) turned by 90 degrees.
            l.playerPos->transform().setPosition({static_cast<float>(n), 0.0f, -2.0f});
            l.playerPos->transform().setRotation(fromEuler({0.0f, 30.0f * static_cast<float>(n), 0.0f}));
            // From here to the AI nodes the children start inactive in their own right, so
            // activating the level does not show them; each has to be switched on separately.
            l.environment = &object(w, "Environment" + suffix, l.object, false);
            l.enemies = &object(w, "Enemies" + suffix, l.object, false);
            l.cutScene = &object(w, "CutScene" + suffix, l.object, false);
            l.aeroplane = &object(w, "Aeroplane" + suffix, l.object, false);
            l.companion = &object(w, "Companion" + suffix, l.object, false);
            l.aiNodes = &object(w, "AiNodes" + suffix, l.object, false);
            for (int k = 0; k < 3; ++k)
                l.characters.push_back(&object(w, "Character" + std::to_string(k) + suffix, l.object));

            // The level object is inactive, so its model does not wake until the controller
            // activates that level.
            l.model = &l.object->addComponent<LevelModel>();
            LevelModel& model = *l.model;
            model.playerPos = *l.playerPos;
            // Needs buildPlayer to have run. All seven models share the one player and
            // first-person object.
            model.player = m.player;
            model.MainFPS = *m.mainFps;
            model.Environment = *l.environment;
            model.Enemies = *l.enemies;
            model.FirstWeapon = Weapons::M1911;
            // A fixed figure that spawnEnemy does not adjust; a test with another number of
            // soldiers sets it in `configure`.
            model.TotalNoEnemies = 3;
            model.SniperIndex = kSniperSlot;
            model.MGIndex = kMachineGunSlot;
            model.GernadesIndex = kGrenadeSlot;
            // Differs from the empty grenade slot left by buildPlayer, so a grant of grenades by
            // the level is visible.
            model.GernadesValue = 4;
            for (GameObject* c : l.characters) model.charachters.push_back(*c);
            model.cutSceneObj = *l.cutScene;
            model.FirstLevelCutScene = *l.aeroplane;
            model.CompanionObj = *l.companion;
            model.AiControllerNodes = *l.aiNodes;
        }
    }

    // Runs after the other build steps because it dereferences the handles they stored in `m`.
    void buildController(World& w) {
        GameObject& root = object(w, "GameplayHandler");
        Gameplay_Script_Handler& g = root.addComponent<Gameplay_Script_Handler>();
        m.gsh = &g;
        g.objective_dailoug = *m.objectiveDialog;
        g.objectives = m.objectiveLabel;
        // An empty entry keeps the texts aligned with level numbers: 1 to 7 are the levels, and
        // the secondary objective follows at index 8.
        g.objectiveTexts.push_back("");
        for (int n = 1; n <= kMissionLevels; ++n) g.objectiveTexts.push_back("Objective of level " + std::to_string(n));
        g.objectiveTexts.push_back("Secondary objective");
        g.gp_1 = *m.gp[0];
        g.gp_2 = *m.gp[1];
        g.gp_3 = *m.gp[2];
        g.gp_4 = *m.gp[3];
        g.loadingScreenObject = *m.loading;
        g.pause_dailoug = *m.pauseDialog;
        g.level_fail = *m.failDialog;
        g.level_complete = *m.completeDialog;
        // Both lists start with a filler for the same reason, and are then extended together in
        // the loop.
        g.totalLevels.push_back(nullptr);
        g.LevelRewards.push_back(0);
        for (int n = 1; n <= kMissionLevels; ++n) {
            g.totalLevels.push_back(*m.level(n).object);
            // Each level pays a different sum, 300 for level 3 for example, so paying out the
            // wrong level's reward shows in the total.
            g.LevelRewards.push_back(100 * n);
        }
        // Climbs from the label to Frame and on to RewardCash, so the controller is given the
        // container while the test keeps the text below it.
        g.LevelRewardCash = m.rewardLabel->gameObject().transform().parent()->parent()->gameObject();
        g.rate_us_dialoug = *m.rateUs;
        g.TargetsKilled = m.targetsKilled;
        g.MiniMap = *m.miniMap;
        g.LevelFailReason = *m.failReason;
        // The controller receives the object, while `m` keeps the Rigidbody on it so that tests
        // can read its state.
        g.ParachuteRigidBody = m.parachute->gameObject();
        g.ScreenFader = *m.screenFader;
        g.CrossHair = *m.crossHair;
        g.AmmoCounter = *m.ammoCounter;
        g.AmmoCounterBg = *m.ammoCounterBg;
        g.CutsceneAudioHandler = m.cutsceneAudio->gameObject();
        g.cutSceneParticles = *m.particles;
        g.skipButton = *m.skip;
        g.ChestBox = *m.chest;
        g.ChestBoxAnim = m.chestAnim;
        g.ChestBoxOpenButton = *m.chestOpenButton;
        g.TapToOpen = m.tapToOpen;
        g.ClaimButton = *m.claim;
        g.Sunshine = *m.sunshine;
        g.Swoosh = m.swoosh;
        g.Reload = m.reload;
        g.ChestBoxBase = *m.chestBase;
        g.ChestBoxHead = *m.chestHead;
        // Copies the leading null too, which keeps the item of level n at index n.
        for (GameObject* item : m.chestItems) g.ChestBoxItems.push_back(item);
        g.BoostImage = m.boost;
        g.SimpleImage = m.simple;
        // Connects the player's death to the controller by operation name, as the shipped scene's
        // event bindings do; the player is rebuilt with each load, so the binding is made each
        // time.
        m.player->onDeath.addBinding(EventBinding{
            .object = root, .component = &g, .op = Gameplay_Script_Handler::staticTypeInfo()->operation("PlayerDied")});
    }

    // Set in SetUp before the navigation system is requested, and deleted in TearDown.
    std::filesystem::path m_cacheDir;
};

} // namespace df::test
