// The main menu: the scene start with its cash labels, music and loading overlay; the locks of the level
// selection and the start of a level; the rewarded video that opens one more level; the return from a
// mission; the back key; the quality presets, the volume sliders and the links; the splash and the banner.
#include "app/type_registration.h"
#include "menus/bannercall.h"
#include "menus/menus_script_handler.h"
#include "menus/splash_video.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics_service.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

namespace fs = std::filesystem;
// Serves both as the world's fixed step and as the frame length handed to runSeconds and
// runFrames, so a frame and a fixed step cover the same time.
constexpr float kFrame = 0.02f;
constexpr int kLevels = 8; // level buttons in the test menu

// What one build of the "MainMenu" scene made.
struct MenuObjects {
    // These pointers observe objects that the world owns. They hold good until another scene
    // replaces "MainMenu"; after a load of "GamePlay" the tests look at the world, the store and
    // the services, not at these.
    Menus_Script_Handler* menu = nullptr;
    GameObject* loading = nullptr;
    GameObject* mainMenu = nullptr;
    GameObject* levelSelection = nullptr;
    GameObject* rewardedButton = nullptr;
    GameObject* weaponSelection = nullptr;
    GameObject* settings = nullptr;
    GameObject* exitDialog = nullptr;
    Image* low = nullptr;
    Image* medium = nullptr;
    Image* high = nullptr;
    Slider* volume = nullptr;
    Slider* music = nullptr;
    std::vector<Text*> cashLabels;
    std::vector<GameObject*> locks; // element k: the lock overlay of level k + 1

    // Turns a level number counted from 1 into an index: level 4 reads locks[3]. There is no range
    // check, so pass 1 to kLevels. It reads the overlay's own flag, which is why a lock under a
    // hidden button still counts as locked.
    bool locked(int level) const { return locks[static_cast<std::size_t>(level - 1)]->activeSelf(); }
};

// A reward screen of another menu that asks for its own rewarded videos.
class OtherScreen : public Behaviour {
    DF_TYPE(OtherScreen)
public:
    // Nothing to describe: the type serves as the owner passed along with a video request, so that
    // the service has a requester other than the menu.
    static void describe(TypeBuilder<OtherScreen>&) {}
};

// Gives each test a new world, and with it an empty store, event list and ad state. The scene is
// rebuilt by each load while the world's prefs stay, so a test plays through several visits to the
// menu by changing prefs and loading again.
class MainMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app::registerAllTypes(TypeRegistry::global());
        // This type is local to the test file, so the app's own registration cannot include it; it
        // has to be added here before a test creates the component.
        TypeRegistry::global().component<OtherScreen>("MainMenuTestOtherScreen");
    }

    void SetUp() override {
        log::setEcho(false);
        // The captured log is shared by the whole process. Without the clearing, a log::contains
        // check could be met by a line that an earlier test wrote.
        log::clearCaptured();
        world = std::make_unique<World>(
            WorldOptions{.fixedDeltaTime = kFrame, .seed = 1, .buildList = {"Splash", "MainMenu", "GamePlay"}});
        // The null backend lets the tests ask a source whether it plays without an audio device.
        // The asset folder comes from the source tree, so a clip name such as "menu_music"
        // resolves to a real clip.
        world->addSystem<AudioSystem>(*world, std::make_unique<NullAudioBackend>(), fs::path(DF_SOURCE_DIR) / "assets");
        // pressBack depends on this map for its "escape" key. A fatal failure here makes the test
        // framework skip the test body, while TearDown still runs.
        ASSERT_TRUE(TouchInput::of(*world).loadMap(fs::path(DF_SOURCE_DIR) / "assets" / "input.json"));
        // Stands in for the system's opener: it records the program and its first argument, joined
        // by a space, and returns true as a successful launch would. It captures the fixture,
        // which outlives the world that holds the callback.
        Device::of(*world).setLauncher([this](const std::string& program, const std::vector<std::string>& args) {
            opened.push_back(program + " " + (args.empty() ? std::string() : args.front()));
            return true;
        });
        AdService::of(*world).setFill(AdFill::Placeholders);
        // The cash ledger is static and keeps a pointer to this world's store, so the binding has
        // to be renewed for each new world and taken back in TearDown.
        MyGameConstants::bindStore(&world->prefs());
        world->registerScene("MainMenu", [this](World& w) { build(w); });
        // One object is enough: the tests need this scene for its name and for the fact that
        // loading it removes the menu.
        world->registerScene("GamePlay", [](World& w) { w.createObject("GamePlayRoot"); });
    }

    void TearDown() override {
        // The world goes while the ledger is still bound to it; the next line then drops the
        // pointer, which would otherwise dangle until the next test binds a store of its own.
        world.reset();
        MyGameConstants::bindStore(nullptr);
        log::setEcho(true);
    }

    // Loads "MainMenu": the controller wakes, and its scene start runs with the first frame.
    void load() {
        // A fatal assertion in a helper returns from the helper alone. If the load fails, the test
        // records the failure but carries on with its next line.
        ASSERT_TRUE(world->loadSceneNow("MainMenu"));
        steps(1);
    }
    void run(double seconds) { world->runSeconds(seconds, kFrame); }
    void steps(int n) { world->runFrames(n, kFrame); }
    PrefsStore& prefs() { return world->prefs(); }
    Menus_Script_Handler& menu() { return *m.menu; }
    AdService& ads() { return AdService::of(*world); }
    // Returns the names in the order they were logged since the world was made. Nothing is
    // consumed, so a later call repeats the earlier names; tests that care about one event count
    // it.
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : AnalyticsService::of(*world).events()) names.push_back(e.name);
        return names;
    }
    void pressBack() {
        // The tap is scripted for the frame after the current one. Two frames then run, so the
        // tap's frame has passed and the menu has answered before the caller checks anything.
        TouchInput::of(*world).script().tapKey(world->time().frameCount() + 1, "escape");
        steps(2);
    }

    // A sound manager that survives the loads, with its sources and clips but no sliders of its own (it
    // came from the splash).
    SoundManager_Script& addSoundManager() {
        // Children, sources and clip names are all set between beginBatch and endBatch, so the
        // manager is complete when the batch closes.
        world->beginBatch();
        GameObject& root = world->createObject("SoundManager");
        for (int i = 0; i < 5; ++i) {
            GameObject& child = world->createObject("Source" + std::to_string(i), &root);
            // Child 1 gets no AudioSource, which is why the volume checks go through 2, 3 and 4
            // and leave 1 out. With play on awake off, a source that plays was started by the code
            // under test.
            if (i != 1) child.addComponent<AudioSource>().setPlayOnAwake(false);
        }
        auto& sound = root.addComponent<SoundManager_Script>();
        sound.mmSound = "menu_music";
        sound.buttonClick = "click";
        world->endBatch();
        return sound;
    }
    // Whether a click sounded since the last call.
    bool clicked() {
        // Source 2 carries the button click. The manager is used without a null check, so a test
        // must call addSoundManager before it calls this.
        AudioSource* click = SoundManager_Script::_instance->source(2);
        const bool playing = click->isPlaying();
        // Stopping the source makes the answer valid once: a second call without a new press gives
        // false. Tests therefore also call clicked() and ignore the result, to discard an earlier
        // click before the press they want to check.
        click->stop();
        return playing;
    }

    std::unique_ptr<World> world;
    // Refilled by each build, so a test must read it through m again after a load and not keep a
    // pointer from the scene before.
    MenuObjects m;
    std::vector<std::string> opened; // addresses handed to the system's opener
    // Optional change to the scene. Set it before load(); it stays set and so applies again to
    // each later build in the same test.
    std::function<void(MenuObjects&)> configure;

private:
    GameObject& object(World& w, const std::string& name, GameObject* parent = nullptr, bool active = true) {
        // The object is switched off right after its creation, before the caller adds components
        // to it, and inside the batch that build has opened.
        GameObject& o = w.createObject(name, parent);
        o.setActive(active);
        return o;
    }

    void build(World& w) {
        // Without this reset a second load would append to the old vectors: locks[0] to locks[7]
        // would still point into the scene that is gone, and the new locks would start at index 8.
        m = MenuObjects{};
        w.beginBatch();
        m.loading = &object(w, "Loading", nullptr, false);
        m.mainMenu = &object(w, "MainMenuPanel");
        m.levelSelection = &object(w, "LevelSelection", nullptr, false);
        // Its own flag starts as active although its parent is hidden, so a test that finds it off
        // after the level selection opens knows that the menu switched it off.
        m.rewardedButton = &object(w, "RewardedVideo", m.levelSelection);
        m.weaponSelection = &object(w, "WeaponSelection", nullptr, false);
        m.settings = &object(w, "Settings", nullptr, false);
        m.exitDialog = &object(w, "ExitDialog", nullptr, false);
        m.low = &object(w, "Low", m.settings).addComponent<Image>();
        m.medium = &object(w, "Medium", m.settings).addComponent<Image>();
        m.high = &object(w, "High", m.settings).addComponent<Image>();
        m.volume = &object(w, "VolumeSlider", m.settings).addComponent<Slider>();
        m.music = &object(w, "MusicSlider", m.settings).addComponent<Slider>();
        // Two labels, so that a refresh that reaches just the first one fails the test.
        for (const char* name : {"CashMain", "CashStore"})
            m.cashLabels.push_back(&object(w, name).addComponent<Text>());

        GameObject& root = object(w, "MenusHandler");
        Menus_Script_Handler& h = root.addComponent<Menus_Script_Handler>();
        m.menu = &h;
        for (int n = 1; n <= kLevels; ++n) {
            GameObject& button = object(w, "Level " + std::to_string(n), m.levelSelection);
            // The lock is made in the same pass that appends the button to the controller's list,
            // so locks[k] and level[k] belong to the same level. The overlays start out shown; an
            // open level is one whose lock the menu has hidden.
            m.locks.push_back(&object(w, "Lock", &button));
            object(w, "Number", &button);
            h.level.push_back(button);
        }
        h.loadingScreenObject = *m.loading;
        h.main_menu_screen = *m.mainMenu;
        h.level_selection = *m.levelSelection;
        h.rewardedAdsButton = *m.rewardedButton;
        h.WeaponSelection = *m.weaponSelection;
        h.settings_Dialoug = *m.settings;
        h.Exit_dialoge = *m.exitDialog;
        h.lowButton = m.low;
        h.mediumButton = m.medium;
        h.highButton = m.high;
        // Six different names, one for each button and state, so a picture set on the wrong button
        // or in the wrong state cannot pass as the right one.
        h.lowButton_ON = "low_on";
        h.mediumButton_ON = "medium_on";
        h.highButton_ON = "high_on";
        h.lowButton_OFF = "low_off";
        h.mediumButton_OFF = "medium_off";
        h.highButton_OFF = "high_off";
        h.volumeSlider = m.volume;
        h.musicSlider = m.music;
        // Each link has an address of its own, so a control that opens its neighbour's link is
        // caught.
        h.youTube_Link = "https://video.example/dropfront";
        h.gPlus_Link = "https://social.example/dropfront";
        h.twitterLink = "https://short.example/dropfront";
        h.currentPrivacyLink = "https://dropfront.example/privacy";
        for (Text* label : m.cashLabels) h.CoinsTextarray.push_back(label);
        // Runs last, when the fields and lists are filled, and still inside the batch, so a test
        // can replace or empty an entry before the controller starts to work with it.
        if (configure) configure(m);
        w.endBatch();
    }
};

TEST_F(MainMenu, AFirstRunShowsTheStartingCashLevelOneOpenAndFiveSecondsOfLoading) {
    addSoundManager();
    load();
    EXPECT_EQ(Menus_Script_Handler::msh, m.menu);
    EXPECT_EQ(Menus_Script_Handler::of(*world), m.menu);
    // Nothing is stored yet, so the labels show the starting cash of 10, and the next check finds
    // that amount written to the store too.
    for (Text* label : m.cashLabels) EXPECT_EQ(label->text, "10");
    EXPECT_EQ(prefs().getInt("cashEarned"), 10);
    EXPECT_TRUE(ads().overlay().bannerShowing);
    AudioSource* music = SoundManager_Script::_instance->source(0);
    ASSERT_TRUE(music->clip());
    EXPECT_EQ(music->clip()->name(), "menu_music");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(log::contains("Banner Call Sent Now Show Ad = Banner"));

    EXPECT_TRUE(m.mainMenu->activeSelf());
    EXPECT_FALSE(m.levelSelection->activeSelf());
    EXPECT_TRUE(m.loading->activeSelf());
    // The frame run by load() counts too: 0.02 + 4.9 = 4.92 seconds leaves the overlay up, and a
    // further 0.2 makes 5.12, just past the five seconds.
    run(4.9);
    EXPECT_TRUE(m.loading->activeSelf());
    run(0.2);
    EXPECT_FALSE(m.loading->activeSelf());
    EXPECT_FALSE(prefs().hasKey("Coming_From_GP"));

    // The play control hides the panel; character selection's select control opens the level selection.
    clicked();
    menu().playButton_new();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(m.mainMenu->activeSelf());
    menu().playButton();
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(m.levelSelection->activeSelf());
    EXPECT_TRUE(menu().inLevelSelection);
    EXPECT_EQ(menu().playerPrefUnlockValue, 1);
    for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(m.locked(n), n > 1) << "level " << n;
    EXPECT_TRUE(m.rewardedButton->activeSelf());
    // Compares the whole list, so an extra event from the start or from the play controls would
    // fail here as well.
    EXPECT_EQ(events(), std::vector<std::string>{"Showing_Level_Selection_Screen"});

    // The ledger refreshes the labels whenever it reads the cash while the menu lives, and not after.
    prefs().setInt("cashEarned", 250);
    MyGameConstants::getCash();
    for (Text* label : m.cashLabels) EXPECT_EQ(label->text, "250");
    // The labels go with the scene while the static ledger lives on. The getCash call below would
    // reach destroyed labels if their refresh were still attached.
    ASSERT_TRUE(world->loadSceneNow("GamePlay"));
    EXPECT_EQ(Menus_Script_Handler::msh, nullptr);
    prefs().setInt("cashEarned", 300);
    EXPECT_EQ(MyGameConstants::getCash(), 300) << "the labels' refresh went with the menu";
}

TEST_F(MainMenu, LocksFollowTheStoredCountAndALockedLevelIgnoresThePressSilently) {
    addSoundManager();
    struct Case {
        int unlocked;
        int firstLocked; // kLevels + 1: none
        bool videoButton;
    };
    // The cases stand on both sides of the end of the list: with 7 open, level 8 is the one lock
    // left and the video is still offered; with 8 none is left and the video goes; a stored 40,
    // more than there are buttons, must act like 8.
    for (const Case& c : {Case{3, 4, true}, Case{kLevels - 1, kLevels, true}, Case{kLevels, kLevels + 1, false},
                          Case{40, kLevels + 1, false}}) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked));
        prefs().setInt("UnlockedLevelsPrefs", c.unlocked);
        // The store outlives the loads, so the key is removed for each case; its absence later
        // proves that the presses of this case wrote nothing.
        prefs().deleteKey("SelectedLevelPrefs");
        load();
        menu().playButton();
        for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(m.locked(n), n >= c.firstLocked) << "level " << n;
        EXPECT_EQ(m.rewardedButton->activeSelf(), c.videoButton);
        clicked();
        // With every level open, firstLocked is 9, which has no button; that number belongs to the
        // loop below.
        if (c.firstLocked <= kLevels) {
            menu().PlayLevel(c.firstLocked);
            EXPECT_FALSE(clicked());
            EXPECT_FALSE(prefs().hasKey("SelectedLevelPrefs"));
            EXPECT_FALSE(m.weaponSelection->activeSelf());
        }
        // Levels without a button touch nothing.
        for (int n : {0, -1, kLevels + 1}) menu().PlayLevel(n);
        EXPECT_FALSE(clicked());
        EXPECT_FALSE(prefs().hasKey("SelectedLevelPrefs"));
        EXPECT_FALSE(m.weaponSelection->activeSelf());
        EXPECT_EQ(ads().overlay().kind, AdOverlay::Kind::None);
    }
}

TEST_F(MainMenu, LevelsOneFourAndSevenStartAtOnceTheOthersOpenWeaponSelection) {
    addSoundManager();
    prefs().setInt("UnlockedLevelsPrefs", kLevels);
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const bool direct = n == 1 || n == 4 || n == 7;
        // Ad state belongs to the world and survives a load. The interstitial from level 1 would
        // otherwise still be up when level 2 expects none.
        ads().closeInterstitial();
        load();
        // Gets past the opening overlay. After that, a visible loading object can be put down to
        // the level start, which is what the check on m.loading relies on.
        run(5.1);
        menu().playButton();
        clicked();
        menu().PlayLevel(n);
        EXPECT_TRUE(clicked());
        EXPECT_EQ(prefs().getInt("SelectedLevelPrefs"), n);
        EXPECT_EQ(m.weaponSelection->activeSelf(), !direct);
        EXPECT_EQ(m.loading->activeSelf(), direct);
        EXPECT_EQ(ads().overlay().kind, direct ? AdOverlay::Kind::Interstitial : AdOverlay::Kind::None);
        if (direct) {
            EXPECT_EQ(ads().overlay().placement, Menus_Script_Handler::kLevelStartInterstitial);
        }
        // The scene changes with the next frame, not inside PlayLevel, so the checks on the menu's
        // objects had to come before this step. Once a direct level has started, m is stale until
        // the next load.
        steps(1);
        EXPECT_EQ(world->activeSceneName(), direct ? "GamePlay" : "MainMenu");
    }
}

TEST_F(MainMenu, AWatchedVideoOpensOneMoreLevelOnceAndOnlyForTheMenusOwnRequest) {
    addSoundManager();
    // A one-second video makes the times below easy to place: run(1.1) is past its end, run(0.5)
    // is in its middle.
    ads().setRewardedVideoSeconds(1.0);
    prefs().setInt("UnlockedLevelsPrefs", 5);
    load();
    menu().playButton();
    clicked();

    menu().showRewardedAd();
    EXPECT_FALSE(clicked()) << "the video control has no click";
    EXPECT_TRUE(ads().rewardedVideoPlaying());
    run(1.1);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 6);
    EXPECT_EQ(menu().playerPrefUnlockValue, 6);
    EXPECT_FALSE(m.locked(6));
    EXPECT_TRUE(m.locked(7));
    EXPECT_TRUE(m.rewardedButton->activeSelf());
    run(2.0);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 6) << "one video, one level";
    const std::vector<std::string> names = events();
    // The event name carries the new count, 6 after a start from 5, and the count of 1 shows that
    // the reward was logged once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "User_Unlocked_Level_No_6_from_Rewarded_Ad"), 1);

    // A video another screen asked for pays that screen only, and one closed early pays nothing.
    auto& other = world->createObject("CharacterSelection").addComponent<OtherScreen>();
    int otherPaid = 0;
    // The request names its owner and its own reward callback. The menu is alive all the while, so
    // an unchanged count of 6 shows that it does not take a reward meant for another screen.
    ASSERT_TRUE(ads().showRewardedVideo(&other, [&otherPaid] { ++otherPaid; }));
    run(1.1);
    EXPECT_EQ(otherPaid, 1);
    menu().showRewardedAd();
    run(0.5);
    // Closed halfway. The second that follows runs past the point where the video would have
    // ended, so a late reward would show up.
    ads().closeRewardedVideo();
    run(1.0);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 6);

    // No video ready: the service says so, and nothing opens.
    ads().setRewardedVideoReady(false);
    menu().showRewardedAd();
    EXPECT_EQ(ads().overlay().message, AdService::kNoVideoMessage);
    run(1.1);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 6);

    // The last two levels: the video control goes once every button is open.
    ads().setRewardedVideoReady(true);
    // Starts from 6, so the two videos store 7 and then 8, the number of buttons.
    for (int expected : {7, 8}) {
        menu().showRewardedAd();
        run(1.1);
        EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), expected);
    }
    EXPECT_FALSE(m.locked(kLevels));
    EXPECT_FALSE(m.rewardedButton->activeSelf());
    const std::vector<std::string> later = events();
    EXPECT_EQ(std::count(later.begin(), later.end(), "User_Unlocked_Level_No_8_from_Rewarded_Ad"), 1);

    // A video still playing when the menu goes pays no one.
    menu().showRewardedAd();
    ASSERT_TRUE(world->loadSceneNow("GamePlay"));
    run(1.1);
    EXPECT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 8);
}

// A hidden button is a level still to come: the lock display steps over it, and the video control goes once
// no button is left locked.
TEST_F(MainMenu, ALevelStillToComeIsSteppedOverAndTheVideoGoesOnceEveryLevelIsOpen) {
    // Index 6 is the seventh button. It is hidden but still in the list, unlike the empty entry
    // that another test puts there.
    configure = [](MenuObjects& objects) { objects.menu->level[6]->setActive(false); };
    ads().setRewardedVideoSeconds(1.0);
    prefs().setInt("UnlockedLevelsPrefs", 6);
    load();
    menu().playButton();
    for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(m.locked(n), n > 6) << "level " << n;
    EXPECT_TRUE(m.rewardedButton->activeSelf());

    // One more: the seventh, still to come, and so the eighth after it; no button is left locked.
    menu().showRewardedAd();
    run(1.1);
    // The stored count moves by one, from 6 to 7, though the eighth lock opens as well: the step
    // over the hidden level happens in the display, not in the store.
    ASSERT_EQ(prefs().getInt("UnlockedLevelsPrefs"), 7);
    EXPECT_FALSE(m.locked(kLevels));
    EXPECT_FALSE(m.rewardedButton->activeSelf()) << "a further video would open nothing";

    // A fresh load has to reach the same picture from the stored 7 alone, without a reward
    // arriving just before.
    load();
    menu().playButton();
    EXPECT_FALSE(m.locked(kLevels));
    EXPECT_FALSE(m.rewardedButton->activeSelf());
}

// A level whose button the scene leaves out has no lock to tell whether it is open: it does not start.
TEST_F(MainMenu, ALevelWithoutItsButtonIsNamedAndDoesNotStart) {
    // Empties the controller's fourth entry and leaves the object itself in the scene. The list
    // keeps its length, so level 5 is still found at index 4.
    configure = [](MenuObjects& objects) { objects.menu->level[3] = Handle<GameObject>(); };
    addSoundManager();
    prefs().setInt("UnlockedLevelsPrefs", 2);
    load();
    menu().playButton();
    clicked();
    menu().PlayLevel(4);
    EXPECT_FALSE(clicked());
    EXPECT_FALSE(prefs().hasKey("SelectedLevelPrefs"));
    EXPECT_EQ(ads().overlay().kind, AdOverlay::Kind::None);
    steps(1);
    EXPECT_EQ(world->activeSceneName(), "MainMenu");
    EXPECT_TRUE(log::contains("Menus_Script_Handler: level 4 has no button in `level`, so it does not start"));

    // The other buttons follow the stored count around the gap.
    EXPECT_FALSE(m.locked(2));
    EXPECT_TRUE(m.locked(3));
    prefs().setInt("UnlockedLevelsPrefs", kLevels);
    // Applies the new stored count to the locks straight away, without another load. Level 4 is
    // left out of the check below because the controller has no reference to its button.
    menu().levelCheck();
    for (int n = 1; n <= kLevels; ++n) {
        if (n != 4) {
            EXPECT_FALSE(m.locked(n)) << "level " << n;
        }
    }
}

TEST_F(MainMenu, AReturnFromAMissionOpensTheLevelSelectionAndClearsTheFlagsAfterLoading) {
    addSoundManager();
    prefs().setString("Coming_From_GP", "Yes");
    prefs().setInt("characterSelection", 1);
    prefs().setInt("ChartBoastPart", 1);
    // Clears the click before the load and not after it, because this time the load itself is
    // expected to sound one.
    clicked();
    load();
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(m.levelSelection->activeSelf());
    EXPECT_TRUE(m.mainMenu->activeSelf()) << "the selection opens over the panel";
    EXPECT_TRUE(menu().inLevelSelection);
    // The default of -1 tells a stored 0 from a missing key: the flag is reset, not deleted.
    EXPECT_EQ(prefs().getInt("characterSelection", -1), 0);
    EXPECT_TRUE(m.loading->activeSelf());
    run(4.9);
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
    EXPECT_EQ(prefs().getInt("ChartBoastPart"), 1);
    run(0.2);
    EXPECT_FALSE(m.loading->activeSelf());
    EXPECT_FALSE(prefs().hasKey("Coming_From_GP"));
    // The two flags end differently: the return flag is deleted after this loading, while this one
    // stays at 1 through the whole return visit and is cleared by the next ordinary one.
    EXPECT_EQ(prefs().getInt("ChartBoastPart"), 1);

    // The next visit the ordinary way: the panel shows, and the flag left at 1 is cleared after loading.
    load();
    EXPECT_FALSE(m.levelSelection->activeSelf());
    run(5.1);
    EXPECT_EQ(prefs().getInt("ChartBoastPart", -1), 0);

    // A mission started within the loading time keeps the return flag for the next arrival.
    prefs().setString("Coming_From_GP", "Yes");
    prefs().setInt("characterSelection", 0);
    // Level 4 is open and is one of those that start at once, so the menu is gone after about two
    // frames, long before its five seconds are up.
    prefs().setInt("UnlockedLevelsPrefs", 4);
    load();
    EXPECT_EQ(prefs().getInt("characterSelection", -1), 0);
    menu().PlayLevel(4);
    steps(1);
    ASSERT_EQ(world->activeSceneName(), "GamePlay");
    // Waits out the loading time in the mission. The clearing belonged to the menu that has gone,
    // so the flag is still "Yes" and the next load opens the level selection again.
    run(5.1);
    EXPECT_EQ(prefs().getString("Coming_From_GP"), "Yes");
    load();
    EXPECT_TRUE(m.levelSelection->activeSelf());
}

TEST_F(MainMenu, WithoutASoundManagerEverythingButTheSoundsRuns) {
    prefs().setString("Coming_From_GP", "Yes");
    prefs().setInt("UnlockedLevelsPrefs", 2);
    load();
    EXPECT_TRUE(m.levelSelection->activeSelf());
    EXPECT_FALSE(m.locked(2));
    // Level 2 is one that opens weapon selection, so the menu stays for the checks that follow.
    // clicked() is not used in this test, since it needs a sound manager.
    menu().PlayLevel(2);
    EXPECT_TRUE(m.weaponSelection->activeSelf());
    menu().changeQuality_Settings(3);
    EXPECT_EQ(QualitySettings::of(*world).qualityLevel(), 5);
    m.music->setValue(0.1f);
    EXPECT_FALSE(prefs().hasKey("savedMusicVolume")) << "no manager takes the slider";
    run(5.1);
    EXPECT_FALSE(prefs().hasKey("Coming_From_GP"));
}

TEST_F(MainMenu, TheBackKeyLeavesTheLevelSelectionElseAsksToExitEveryTime) {
    addSoundManager();
    prefs().setInt("UnlockedLevelsPrefs", 2);
    load();
    menu().playButton();
    // Weapon selection, which takes the level selection's place while it shows: back returns to the level
    // selection, as the screen's own back control does.
    menu().PlayLevel(2);
    ASSERT_TRUE(m.weaponSelection->activeSelf());
    // Done by hand, since PlayLevel leaves the level selection as it is; the back key must now
    // bring it back rather than find it still open.
    m.levelSelection->setActive(false);
    clicked();
    pressBack();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(m.weaponSelection->activeSelf());
    EXPECT_TRUE(m.levelSelection->activeSelf());
    EXPECT_TRUE(menu().inLevelSelection);
    EXPECT_FALSE(m.exitDialog->activeSelf());

    pressBack();
    EXPECT_TRUE(m.mainMenu->activeSelf());
    EXPECT_FALSE(m.levelSelection->activeSelf());
    EXPECT_FALSE(menu().inLevelSelection);
    EXPECT_FALSE(m.exitDialog->activeSelf());
    EXPECT_EQ(ads().overlay().kind, AdOverlay::Kind::None);

    // The dialog is already open at the second press. Clearing the log and closing the
    // interstitial before each press makes the second one bring its own message and ad.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        log::clearCaptured();
        ads().closeInterstitial();
        pressBack();
        EXPECT_TRUE(m.exitDialog->activeSelf());
        EXPECT_TRUE(log::contains("Interstitial Call Sent Now Show Ad = AppExit Interstitial"));
        EXPECT_EQ(ads().overlay().kind, AdOverlay::Kind::Interstitial);
        EXPECT_EQ(ads().overlay().placement, Menus_Script_Handler::kExitInterstitial);
    }
    steps(3);
    EXPECT_EQ(ads().overlay().placement, Menus_Script_Handler::kExitInterstitial) << "held, the key asks once";
    menu().Application_quit();
    EXPECT_TRUE(Device::of(*world).quitRequested());
}

TEST_F(MainMenu, QualityPresetsSetTheLevelVSyncAntiAliasingAndButtonPictures) {
    addSoundManager();
    load();
    clicked();
    menu().settingsDialoug(true);
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(m.settings->activeSelf());

    struct Case {
        int preset, level, antiAliasing;
        const char *low, *medium, *high;
    };
    QualitySettings& quality = QualitySettings::of(*world);
    // Presets 1, 2 and 3 stand for quality levels 1, 3 and 5, with anti-aliasing for preset 3
    // alone. Preset 2 comes last, and the check of unknown presets below depends on that: it
    // expects level 3 and "medium_on" to remain.
    for (const Case& c :
         {Case{1, 1, 0, "low_on", "medium_off", "high_off"}, Case{3, 5, 1, "low_off", "medium_off", "high_on"},
          Case{2, 3, 0, "low_off", "medium_on", "high_off"}}) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        // Set to a value the presets do not use, so the 0 found afterwards was written by this
        // very call.
        quality.setVSyncCount(2);
        menu().changeQuality_Settings(c.preset);
        EXPECT_TRUE(clicked());
        EXPECT_EQ(quality.qualityLevel(), c.level);
        EXPECT_EQ(quality.vSyncCount(), 0);
        EXPECT_EQ(quality.antiAliasing(), c.antiAliasing);
        EXPECT_EQ(m.low->sprite, c.low);
        EXPECT_EQ(m.medium->sprite, c.medium);
        EXPECT_EQ(m.high->sprite, c.high);
    }
    // Any other preset only clicks.
    for (int preset : {0, 4}) {
        menu().changeQuality_Settings(preset);
        EXPECT_TRUE(clicked());
        EXPECT_EQ(quality.qualityLevel(), 3);
        EXPECT_EQ(quality.vSyncCount(), 0);
        EXPECT_EQ(m.medium->sprite, "medium_on");
    }
    menu().settingsDialoug(false);
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(m.settings->activeSelf());
}

TEST_F(MainMenu, TheSettingsSlidersShowAndSetTheSoundManagersVolumes) {
    // Stored before the sound manager is made, so the manager starts with these volumes and the
    // menu's sliders can show them.
    prefs().setFloat("savedVolume", 0.5f);
    prefs().setFloat("savedMusicVolume", 0.3f);
    SoundManager_Script& sound = addSoundManager();
    load();
    EXPECT_FLOAT_EQ(m.volume->value(), 0.5f);
    EXPECT_FLOAT_EQ(m.music->value(), 0.3f);

    // Moving the slider is the whole action: the change has to reach the source and the store by
    // itself, without a confirming call. The 0 is read back with a default of -1, which tells it
    // from a missing key.
    m.music->setValue(0.0f);
    EXPECT_FLOAT_EQ(sound.source(0)->volume(), 0.0f) << "the music goes silent at once";
    EXPECT_FLOAT_EQ(prefs().getFloat("savedMusicVolume", -1), 0.0f);
    EXPECT_FLOAT_EQ(sound.source(2)->volume(), 0.5f) << "the effects stay";
    m.volume->setValue(0.9f);
    for (std::size_t effects : {2u, 3u, 4u}) EXPECT_FLOAT_EQ(sound.source(effects)->volume(), 0.9f) << effects;
    EXPECT_FLOAT_EQ(prefs().getFloat("savedVolume", -1), 0.9f);
    EXPECT_FLOAT_EQ(sound.source(0)->volume(), 0.0f);
}

TEST_F(MainMenu, LinksOpenTheirAddressesAndBothStoreControlsLogTheRatingEvent) {
    addSoundManager();
    load();
    // Holds a pointer to the control, so one loop body can press each of them. The click is part
    // of the case because visitGooglePlus opens its link without one.
    struct Case {
        void (Menus_Script_Handler::*control)();
        std::string address;
        bool click;
    };
    for (const Case& c :
         {Case{&Menus_Script_Handler::rateUSButton, menu().rateUsAddress, true},
          Case{&Menus_Script_Handler::moreAppsButton, menu().moreAppsAddress, true},
          Case{&Menus_Script_Handler::visitYoutube, "https://video.example/dropfront", true},
          Case{&Menus_Script_Handler::visitTwitter, "https://short.example/dropfront", true},
          Case{&Menus_Script_Handler::visitGooglePlus, "https://social.example/dropfront", false},
          Case{&Menus_Script_Handler::privacyButton_Click, "https://dropfront.example/privacy", true}}) {
        SCOPED_TRACE(c.address);
        // Emptied for each control, so the comparison also fails if a press opens two addresses.
        opened.clear();
        clicked();
        (menu().*c.control)();
        EXPECT_EQ(clicked(), c.click);
        EXPECT_EQ(opened, std::vector<std::string>{std::string(Device::kOpener) + " " + c.address});
    }
    // If the two store addresses were equal, the first two cases could not tell the controls
    // apart.
    EXPECT_NE(menu().rateUsAddress, menu().moreAppsAddress);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"User_Rated_from_Main_Menu_Button", "User_Rated_from_Main_Menu_Button"}));
}

TEST_F(MainMenu, TheSplashMovesOnToTheMenuAndBannercallFollowsItsObject) {
    world->registerScene("Splash", [](World& w) { w.createObject("Splash").addComponent<SplashVideo>(); });
    ASSERT_TRUE(world->loadSceneNow("Splash"));
    // The splash component has no settings here, and two frames are enough for it to hand over to
    // the menu scene.
    steps(2);
    EXPECT_EQ(world->activeSceneName(), "MainMenu");
    ASSERT_NE(m.menu, nullptr);

    // The menu's own start has already asked for a banner. Hiding it first means that the banner
    // seen next comes from the new component.
    ads().hideBanner();
    GameObject& screen = world->createObject("StoreScreen");
    screen.addComponent<Bannercall>();
    EXPECT_TRUE(ads().overlay().bannerShowing);
    screen.setActive(false);
    EXPECT_FALSE(ads().overlay().bannerShowing);
    screen.setActive(true);
    EXPECT_TRUE(ads().overlay().bannerShowing);
}

// A scene file names the controller's fields and binds its operations, with a level button's number.
TEST(MainMenuScene, AFileBindsTheControllerAndALevelButtonPassesItsNumber) {
    log::setEcho(false);
    app::registerAllTypes(TypeRegistry::global());
    test::TempDir dir{"main_menu_scene"};
    fs::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the library reads it. In the text, "@id" names an object and "@id:Type" a
    // component on it, and the menu may refer to objects that are declared further down.
    std::ofstream(dir / "scenes" / "MainMenu.json") << R"({"objects": [
      {"@id": "menu", "name": "Menus", "components": [{"type": "Menus_Script_Handler",
        "level_selection": "@selection", "WeaponSelection": "@weapons", "level": ["@level1", "@level2"],
        "lowButton_ON": "Checkmark", "lowButton_OFF": "Panel", "lowButton": "@low:Image",
        "CoinsTextarray": ["@cash:Text"], "youTube_Link": "https://video.example/dropfront"}]},
      {"@id": "cash", "name": "Cash", "components": [{"type": "Text"}]},
      {"@id": "low", "name": "Low", "components": [{"type": "Image"}]},
      {"@id": "weapons", "name": "WeaponSelection", "active": false},
      {"@id": "selection", "name": "LevelSelection", "children": [
        {"@id": "level1", "name": "Level1", "children": [{"name": "Lock"}]},
        {"@id": "level2", "name": "Level2", "components": [{"type": "Button",
          "onClick": [{"target": "@menu:Menus_Script_Handler", "op": "PlayLevel", "arg": 2}]}],
         "children": [{"name": "Lock"}]}]}
    ]})";
    AssetLibrary library(dir.path());
    // The world loads its scenes through the library's resolver. Both the library and the folder
    // are declared before it and so are destroyed after it.
    World world{WorldOptions{.sceneResolver = library.resolver()}};
    MyGameConstants::bindStore(&world.prefs());
    // Opens level 2, the one whose button is bound in the file; a locked level would ignore the
    // press.
    world.prefs().setInt("UnlockedLevelsPrefs", 2);
    ASSERT_TRUE(world.loadSceneNow("MainMenu"));
    world.step(kFrame);
    Menus_Script_Handler* menu = Menus_Script_Handler::of(world);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->level.size(), 2u);
    EXPECT_EQ(menu->youTube_Link, "https://video.example/dropfront");
    EXPECT_EQ(menu->CoinsTextarray[0]->text, "10");
    menu->playButton();
    menu->changeQuality_Settings(1);
    EXPECT_EQ(menu->lowButton->sprite, "Checkmark");

    // Fires the binding read from the file instead of calling PlayLevel, so the 2 stored below can
    // have come from nowhere but the "arg" of that button. Level 2 opens weapon selection, so the
    // menu is still there for the last check.
    menu->level[1]->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(world.prefs().getInt("SelectedLevelPrefs"), 2);
    EXPECT_TRUE(menu->WeaponSelection->activeSelf());
    // The store lives inside the local world, which is destroyed when the test returns, so the
    // static ledger has to let go of it first.
    MyGameConstants::bindStore(nullptr);
    log::setEcho(true);
}

} // namespace
} // namespace df
