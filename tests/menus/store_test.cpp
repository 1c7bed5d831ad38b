// The store screen, tapped through the touch input: grenades and double health bought for cash at and
// around their prices, the double-health control hidden once bought, the two rewarded videos paying once
// and only for the store's own requests, the message dialog, a purchase reaching the progress file whole in
// its frame's commit, and double health doubling the hit points of the next mission's player.
#include "menus/menus_types.h"
#include "menus/store_handler_script.h"
#include "mission/mission_scene.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/prefs_store_fixture.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/services/ad_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "sound/sound_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace df::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGernadePrice = 1000;
constexpr int kHealthPrice = 500;
constexpr glm::vec2 kCentre{640, 360}; // of the 1280 x 720 window, in pixels

// The store panel as the main menu's scene holds it, built in code: the script on the panel, a button for
// each control bound to its operation, the two labels and the message dialog with its close button.
struct StoreScreen {
    GameObject* panel = nullptr; // inactive until opened
    StoreHandlerScript* store = nullptr;
    GameObject* doubleHealthBtn = nullptr;
    GameObject* dialog = nullptr;
    Text* warning = nullptr;
    Text* cash = nullptr;
    Text* gernades = nullptr;
};

// Where each control sits, from the middle of the window.
constexpr glm::vec2 kBuyGernades{-450, 200};
constexpr glm::vec2 kBuyHealth{-150, 200};
constexpr glm::vec2 kCashVideo{150, 200};
constexpr glm::vec2 kGernadeVideo{450, 200};
constexpr glm::vec2 kCloseMessage{0, -150};
constexpr glm::vec2 kHideMessage{300, -150};

StoreScreen buildStore(World& world) {
    StoreScreen s;
    world.beginBatch();
    GameObject& canvas = world.createObject("MenuCanvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    s.panel = &world.createObject("StoreDialogue", &canvas);
    s.panel->addComponent<RectTransform>();
    s.panel->setActive(false);
    s.store = &s.panel->addComponent<StoreHandlerScript>();
    s.store->priceOfGernades = kGernadePrice;
    s.store->priceOfHealth = kHealthPrice;

    auto button = [&](const std::string& name, GameObject& parent, glm::vec2 at, const char* op,
                      Argument argument = {}) -> GameObject& {
        GameObject& object = world.createObject(name, &parent);
        RectTransform& rect = object.addComponent<RectTransform>();
        rect.anchoredPosition = at;
        rect.sizeDelta = {160, 80};
        object.addComponent<Button>().onClick.addBinding(
            EventBinding{.object = s.panel,
                         .component = s.store,
                         .op = StoreHandlerScript::staticTypeInfo()->operation(op),
                         .argument = std::move(argument)});
        return object;
    };
    auto label = [&](const std::string& name, GameObject& parent) -> Text& {
        GameObject& object = world.createObject(name, &parent);
        object.addComponent<RectTransform>();
        return object.addComponent<Text>();
    };
    button("Buy3GernadesBtn", *s.panel, kBuyGernades, "Buy3Gernades");
    s.doubleHealthBtn = &button("DoubleHealthBtn", *s.panel, kBuyHealth, "DoubleHealth");
    button("CashVideoBtn", *s.panel, kCashVideo, "WatchVideoClickedForCash");
    button("GernadeVideoBtn", *s.panel, kGernadeVideo, "WatchVideoClickedForGernades");
    s.cash = &label("CashText", *s.panel);
    s.gernades = &label("GernadeText", *s.panel);
    s.dialog = &world.createObject("TextDialogue", s.panel);
    s.dialog->addComponent<RectTransform>();
    s.dialog->setActive(false);
    s.warning = &label("WarningText", *s.dialog);
    button("OkBtn", *s.dialog, kCloseMessage, "WarningDialogue", false);
    button("HideTextBtn", *s.dialog, kHideMessage, "Disable");

    s.store->DoubleHealthBtn = s.doubleHealthBtn;
    s.store->WarningText = s.warning;
    s.store->TextDialogue = s.dialog;
    s.store->cashText = s.cash;
    s.store->gernadeText = s.gernades;
    world.endBatch();
    return s;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        registerMenusTypes(TypeRegistry::global());
        registerSoundTypes(TypeRegistry::global());
        world = std::make_unique<World>(WorldOptions{.seed = 1, .prefs = prefsStore()});
        world->addSystem<AudioSystem>(*world, std::make_unique<NullAudioBackend>(),
                                      std::filesystem::path(DF_SOURCE_DIR) / "assets");
        TouchInput::of(*world);
        AdService::of(*world).setRewardedVideoSeconds(kVideoSeconds);
        MyGameConstants::bindStore(&world->prefs());
        s = buildStore(*world);
    }
    void TearDown() override {
        world.reset();
        MyGameConstants::bindStore(nullptr);
        log::setEcho(true);
    }
    virtual PrefsStore* prefsStore() { return nullptr; }

    // Cash as a player past the first run holds it.
    void storeCash(int cash) {
        prefs().setInt("DefaultCash", 1);
        prefs().setInt("cashEarned", cash);
    }
    void open() {
        s.panel->setActive(true);
        world->runFrames(1, kFrame);
    }
    void close() {
        s.panel->setActive(false);
        world->runFrames(1, kFrame);
    }
    // A finger down and up on the control at `at` (from the middle of the window): the click lands in
    // the second frame.
    void tap(glm::vec2 at) {
        const std::uint64_t frame = world->time().frameCount();
        TouchInput::of(*world).script().touchDown(frame + 1, 0, kCentre + at).touchUp(frame + 2, 0);
        world->runFrames(2, kFrame);
    }
    void runSeconds(double seconds) { world->runSeconds(seconds, kFrame); }

    // A sound manager with the click on its third child, as the menu scene has it.
    SoundManager_Script& addSoundManager() {
        world->beginBatch();
        GameObject& root = world->createObject("SoundManager");
        for (int i = 0; i < 5; ++i) {
            GameObject& child = world->createObject("Source" + std::to_string(i), &root);
            if (i != 1) child.addComponent<AudioSource>().setPlayOnAwake(false);
        }
        auto& sound = root.addComponent<SoundManager_Script>();
        sound.buttonClick = "click";
        world->endBatch();
        return sound;
    }

    PrefsStore& prefs() { return world->prefs(); }
    int cash() { return prefs().getInt("cashEarned", -1); }
    int gernades() { return prefs().getInt("GernadesGiven", 0); }

    static constexpr double kVideoSeconds = 2.0;
    std::unique_ptr<World> world;
    StoreScreen s;
};

TEST_F(StoreTest, OpeningShowsTheCashAndTheGernadesAndAFirstRunsStartingCash) {
    open();
    EXPECT_EQ(s.cash->text, "10") << "a first run's cash";
    EXPECT_EQ(s.gernades->text, "0");
    EXPECT_TRUE(s.doubleHealthBtn->activeSelf());
    EXPECT_FALSE(s.dialog->activeSelf());

    close();
    storeCash(4321);
    prefs().setInt("GernadesGiven", 17);
    open();
    EXPECT_EQ(s.cash->text, "4321") << "read again at every opening";
    EXPECT_EQ(s.gernades->text, "17");
}

// Both purchases around their prices: cash equal to the price buys and leaves none, a unit less buys
// nothing and stores nothing, and every attempt ends in the message dialog naming the price.
struct PurchaseCase {
    const char* name;
    bool health; // double health, else three grenades
    int cash;
    bool bought;
    int cashLeft;
    const char* message;
};

void PrintTo(const PurchaseCase& c, std::ostream* out) { *out << c.name; }

class Purchase : public StoreTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, NeedsCashOfAtLeastThePriceAndReportsIt) {
    const PurchaseCase& c = GetParam();
    SoundManager_Script& sound = addSoundManager();
    storeCash(c.cash);
    prefs().setInt("GernadesGiven", 7);
    open();
    const std::size_t keys = prefs().keyCount();

    tap(c.health ? kBuyHealth : kBuyGernades);

    EXPECT_EQ(cash(), c.cashLeft);
    const int gernadesAfter = !c.health && c.bought ? 10 : 7;
    EXPECT_EQ(gernades(), gernadesAfter);
    EXPECT_EQ(prefs().getInt("HealthmultiplyFactor", 1), c.health && c.bought ? 2 : 1);
    if (!c.bought) {
        EXPECT_EQ(prefs().keyCount(), keys) << "no key is added by a refused purchase";
    }
    EXPECT_EQ(s.doubleHealthBtn->activeSelf(), !(c.health && c.bought));

    EXPECT_TRUE(s.dialog->activeInHierarchy());
    EXPECT_EQ(s.warning->text, c.message);
    EXPECT_EQ(s.cash->text, std::to_string(c.cashLeft));
    EXPECT_EQ(s.gernades->text, std::to_string(gernadesAfter));
    const AudioSource* click = sound.source(2);
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->isPlaying()) << "the purchase clicks";
    ASSERT_NE(click->clip(), nullptr);
    EXPECT_EQ(click->clip()->name(), "click");
}

INSTANTIATE_TEST_SUITE_P(
    Prices, Purchase,
    ::testing::Values(PurchaseCase{"gernadesShortByOne", false, 999, false, 999, "Dont have Enough Cash: 1000"},
                      PurchaseCase{"gernadesAtThePrice", false, 1000, true, 0,
                                   "You have successfully bought 3 Gernades for Cash: 1000"},
                      PurchaseCase{"gernadesAboveThePrice", false, 1001, true, 1,
                                   "You have successfully bought 3 Gernades for Cash: 1000"},
                      PurchaseCase{"gernadesInDebt", false, -50, false, -50, "Dont have Enough Cash: 1000"},
                      PurchaseCase{"healthShortByOne", true, 499, false, 499, "Dont have Enough Cash: 500"},
                      PurchaseCase{"healthAtThePrice", true, 500, true, 0,
                                   "You have successfully bought Double health for Cash: 500"},
                      PurchaseCase{"healthAboveThePrice", true, 2500, true, 2000,
                                   "You have successfully bought Double health for Cash: 500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, GernadesCanBeBoughtAgainUntilTheCashRunsOut) {
    storeCash(2 * kGernadePrice + 1);
    open();
    for (int k = 0; k < 3; ++k) {
        tap(kBuyGernades);
        tap(kCloseMessage);
    }
    EXPECT_EQ(gernades(), 6) << "two purchases of three; the third was refused";
    EXPECT_EQ(cash(), 1);
    EXPECT_EQ(s.warning->text, "Dont have Enough Cash: 1000");
    EXPECT_EQ(s.gernades->text, "6");
}

TEST_F(StoreTest, DoubleHealthIsBoughtOnceAndItsControlStaysHidden) {
    storeCash(kHealthPrice * 3);
    open();
    tap(kBuyHealth);
    EXPECT_FALSE(s.doubleHealthBtn->activeSelf()) << "hidden at once";
    tap(kBuyHealth);
    EXPECT_EQ(cash(), kHealthPrice * 2) << "a hidden control cannot be bought again";
    s.store->DoubleHealth(); // nor can a stray press of it
    EXPECT_EQ(cash(), kHealthPrice * 2);

    close();
    s.doubleHealthBtn->setActive(true); // as the scene holds it when the menu loads again
    open();
    EXPECT_FALSE(s.doubleHealthBtn->activeSelf()) << "hidden again by the stored factor";
    EXPECT_EQ(prefs().getInt("HealthmultiplyFactor", 1), 2);
}

TEST_F(StoreTest, TheMessageDialogClosesAndItsHiddenTextComesBackWithTheNextMessage) {
    storeCash(0);
    open();
    tap(kBuyGernades);
    ASSERT_TRUE(s.dialog->activeSelf());
    tap(kHideMessage);
    EXPECT_FALSE(s.warning->gameObject().activeSelf()) << "Disable hides the text only";
    EXPECT_TRUE(s.dialog->activeSelf());
    tap(kCloseMessage);
    EXPECT_FALSE(s.dialog->activeSelf());

    tap(kBuyHealth);
    EXPECT_TRUE(s.dialog->activeSelf());
    EXPECT_TRUE(s.warning->gameObject().activeInHierarchy()) << "the new message is readable";
    EXPECT_EQ(s.warning->text, "Dont have Enough Cash: 500");
}

TEST_F(StoreTest, TestingPaysTheVideoRewardsAtOnceWithoutAVideo) {
    s.store->testing = true;
    storeCash(50);
    open();
    tap(kCashVideo);
    EXPECT_EQ(cash(), 250);
    EXPECT_EQ(s.cash->text, "250");
    tap(kGernadeVideo);
    EXPECT_EQ(gernades(), 1);
    EXPECT_EQ(s.gernades->text, "1");
    EXPECT_EQ(cash(), 250);
    EXPECT_FALSE(AdService::of(*world).rewardedVideoPlaying());
}

TEST_F(StoreTest, EachVideoPaysItsOwnRewardOnceWhenWatchedToItsEnd) {
    storeCash(50);
    open();
    AdService& ads = AdService::of(*world);

    tap(kCashVideo);
    ASSERT_TRUE(ads.rewardedVideoPlaying());
    runSeconds(kVideoSeconds / 2);
    EXPECT_EQ(cash(), 50) << "nothing before the video's end";
    runSeconds(kVideoSeconds);
    EXPECT_FALSE(ads.rewardedVideoPlaying());
    EXPECT_EQ(cash(), 250);
    EXPECT_EQ(s.cash->text, "250");
    EXPECT_EQ(gernades(), 0);
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(cash(), 250) << "paid once";

    tap(kGernadeVideo);
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(gernades(), 1);
    EXPECT_EQ(s.gernades->text, "1");
    EXPECT_EQ(cash(), 250) << "a grenade video pays no cash";

    // Closed before its end: nothing.
    tap(kCashVideo);
    ads.closeRewardedVideo();
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(cash(), 250);
}

TEST_F(StoreTest, AnotherScreensVideoAndARefusedRequestPayTheStoreNothing) {
    storeCash(50);
    open();
    AdService& ads = AdService::of(*world);

    // Another screen's video, watched to its end, pays that screen only.
    GameObject& other = world->createObject("RobotSelection");
    Text& otherScreen = other.addComponent<Text>();
    int otherPaid = 0;
    ASSERT_TRUE(ads.showRewardedVideo(&otherScreen, [&otherPaid] { ++otherPaid; }));
    tap(kGernadeVideo); // refused: a video is playing
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(otherPaid, 1);
    EXPECT_EQ(cash(), 50);
    EXPECT_EQ(gernades(), 0);

    // The store's cash video, with a grenade request refused while it plays: it still pays the cash.
    tap(kCashVideo);
    tap(kGernadeVideo);
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(cash(), 250);
    EXPECT_EQ(gernades(), 0);
    EXPECT_EQ(otherPaid, 1);

    // No video ready: the service's notice, and nothing paid.
    ads.setRewardedVideoReady(false);
    tap(kCashVideo);
    EXPECT_EQ(ads.overlay().message, AdService::kNoVideoMessage);
    runSeconds(kVideoSeconds * 2);
    EXPECT_EQ(cash(), 250);
}

// The progress file itself: a purchase's item and its payment are committed together at the end of the
// frame of the tap, or, when that commit fails, neither is on disk until the retry lands both.
struct CommitCase {
    const char* name;
    bool health;
    const char* key;
    const char* value; // as the file holds it
    const char* cashLeft;
};

void PrintTo(const CommitCase& c, std::ostream* out) { *out << c.name; }

class PurchaseCommit : public StoreTest, public ::testing::WithParamInterface<CommitCase> {
protected:
    PrefsStore* prefsStore() override {
        PrefsStore::OpenResult opened = PrefsStore::open(file);
        EXPECT_TRUE(opened.ok()) << opened.error;
        m_store = std::move(opened.store);
        return m_store.get();
    }
    void TearDown() override {
        StoreTest::TearDown();
        m_store.reset();
    }
    TempDir dir{"store"};
    std::filesystem::path file = dir / "progress.db";

private:
    std::unique_ptr<PrefsStore> m_store;
};

TEST_P(PurchaseCommit, LandsWholeInTheFramesCommitOrNotAtAll) {
    const CommitCase& c = GetParam();
    storeCash(2 * (kGernadePrice + kHealthPrice));
    open();
    const glm::vec2 control = c.health ? kBuyHealth : kBuyGernades;
    {
        NoRoomOnDisk full;
        tap(control);
    }
    {
        RawFile disk(file);
        ASSERT_TRUE(disk.ok());
        EXPECT_EQ(disk.value("cashEarned"), "3000") << "the failed frame left the file as it was";
        EXPECT_EQ(disk.value(c.key), std::nullopt);
    }
    EXPECT_TRUE(prefs().hasUnsavedWrites());
    world->runFrames(1, kFrame); // room again: the next frame's commit retries
    {
        RawFile disk(file);
        EXPECT_EQ(disk.value("cashEarned"), c.cashLeft);
        EXPECT_EQ(disk.value(c.key), c.value);
    }

    // With room, the next purchase is on disk, item and payment, as soon as its frame ends.
    tap(kBuyGernades);
    EXPECT_FALSE(prefs().hasUnsavedWrites());
    RawFile disk(file);
    EXPECT_EQ(disk.value("GernadesGiven"), c.health ? "3" : "6");
    EXPECT_EQ(disk.value("cashEarned"), std::to_string(std::stoi(c.cashLeft) - kGernadePrice));
}

INSTANTIATE_TEST_SUITE_P(Items, PurchaseCommit,
                         ::testing::Values(CommitCase{"gernades", false, "GernadesGiven", "3", "2000"},
                                           CommitCase{"doubleHealth", true, "HealthmultiplyFactor", "2", "2500"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Double health bought in the menu's store doubles the hit points of the player in the next mission.
class StoreAndMission : public MissionScene {
protected:
    void SetUp() override {
        MissionScene::SetUp();
        registerMenusTypes(TypeRegistry::global());
        world->registerScene("MainMenu", [this](World& w) { screen = buildStore(w); });
    }
    void tap(glm::vec2 at) {
        const std::uint64_t frame = world->time().frameCount();
        TouchInput::of(*world).script().touchDown(frame + 1, 0, kCentre + at).touchUp(frame + 2, 0);
        steps(2);
    }
    StoreScreen screen;
};

TEST_F(StoreAndMission, DoubleHealthDoublesTheNextMissionsHitPoints) {
    prefs().setInt("SelectedLevelPrefs", 4);
    prefs().setInt("DefaultCash", 1);
    prefs().setInt("cashEarned", kHealthPrice);
    load();
    ASSERT_TRUE(m.player->awakened());
    const float plain = m.player->maximumHitPoints;
    ASSERT_GT(plain, 0.0f);
    EXPECT_FLOAT_EQ(m.player->hitPoints, plain);

    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    screen.panel->setActive(true);
    tap(kBuyHealth);
    ASSERT_EQ(prefs().getInt("HealthmultiplyFactor", 1), 2);

    load();
    ASSERT_TRUE(m.player->awakened());
    EXPECT_FLOAT_EQ(m.player->maximumHitPoints, 2 * plain);
    EXPECT_FLOAT_EQ(m.player->hitPoints, 2 * plain);
}

} // namespace
} // namespace df::test
