// The character-selection screen, built in code under a main-menu controller and tapped through the
// interface: a new install's first look, browsing to the ends, buying (the exact price, too little cash, the
// flag and the payment in one commit), selecting, the way back, the jump to the dearest affordable character,
// the coins video paid once and only to this screen, and the scene's values held to their limits.
#include "menus/menus_script_handler.h"
#include "menus/robot_selection_handler.h"
#include "platform/anim/anim_library.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/event.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/prefs_store_fixture.h"
#include "platform/engine/scene_file.h"
#include "platform/services/ad_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace df {
namespace {

namespace fs = std::filesystem;
using test::ShippedGame;

// The index into these tables is the character number, 0 to 3. All sixteen bar values differ, so a
// bar filled from another character's entry or from another table fails its comparison. Keep them
// distinct when changing one.
constexpr std::array<float, 4> kStamina{0.2f, 0.4f, 0.6f, 0.9f};
constexpr std::array<float, 4> kHealth{0.3f, 0.5f, 0.7f, 1.0f};
constexpr std::array<float, 4> kEnergy{0.1f, 0.35f, 0.65f, 0.8f};
constexpr std::array<float, 4> kPower{0.25f, 0.45f, 0.75f, 0.95f};
// The prices rise with the character number. The purchase cases and the jump cases below are
// picked around these numbers, so a changed price needs new cash amounts there too.
constexpr std::array<int32_t, 4> kPrices{0, 2200, 3100, 5000};

// Runs a function in its object's late update of every frame, inside the frame's store batch.
class FrameProbe : public Behaviour {
public:
    // May stay empty: lateUpdate skips it then, so the component can be added first and given its
    // work afterwards.
    std::function<void()> each;
    void lateUpdate() override {
        if (each) each();
    }
};

// The menu canvas with the main-menu controller (its panel and level selection) and the character screen:
// pictures, stat bars, labels, controls and dialogs, every control a button bound to its operation, each at a
// place of its own on the screen.
struct Screen {
    // These are plain pointers to objects the world created; the struct owns none of them. Once
    // the world destroys the screen, rsh and the pointers to objects under it must not be used, so
    // the video test reads only the store, the log and the static rsh after that step.
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Menus_Script_Handler* menu = nullptr;
    GameObject* mainPanel = nullptr;
    GameObject* levelSelection = nullptr;
    // It sits under the main panel, not under the character screen, so it shows whether a purchase
    // also reaches the menu's own cash labels.
    Text* menuCash = nullptr; // one of the menu's cash labels
    RobotSelectionHandler* rsh = nullptr;
    std::array<GameObject*, 4> pictures{};
    std::array<Image*, 4> bars{}; // stamina, health, energy, power
    Text* cost = nullptr;
    Text* cash = nullptr;
    GameObject* select = nullptr;
    GameObject* buy = nullptr;
    GameObject* right = nullptr;
    GameObject* left = nullptr;
    GameObject* confirmation = nullptr;
    GameObject* success = nullptr;
    GameObject* notEnough = nullptr;
    GameObject* selectedMark = nullptr;

    GameObject& object() const { return rsh->gameObject(); }
    // Asks for activity in the hierarchy, so a hidden screen gives an empty list whatever the
    // pictures' own flags say. The numbers come in rising order, and comparing with {2} checks at
    // once that picture 2 shows and the other three do not.
    std::vector<int> shownPictures() const {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (pictures[static_cast<std::size_t>(i)]->activeInHierarchy()) shown.push_back(i);
        return shown;
    }
};

class CharacterSelectionTest : public ::testing::Test {
protected:
    // The purchase tests pass a store whose file they read back; the other tests leave it null. A
    // store passed in has to outlive the fixture, because the game is a member and is destroyed
    // with it.
    explicit CharacterSelectionTest(PrefsStore* prefs = nullptr) : game(1, prefs) {}

    // The sound manager has to exist before a test taps anything, since clicked() reads one of its
    // sources. Rewarded videos are cut to half a second, so running the game for 1.0 second passes
    // the end of one.
    void SetUp() override {
        app::bringSoundManager(game.world(), "MainMenu", game.world().buildList());
        AdService::of(game.world()).setRewardedVideoSeconds(0.5);
    }

    // Builds the screen; it wakes hidden, and the menu panel shows.
    Screen build() {
        World& world = game.world();
        Screen s;
        // The components are added before their references are filled in, and the batch closes
        // only when all the wiring is done. Keep any new wiring before endBatch.
        world.beginBatch();
        s.canvasObject = &world.createObject("Menu");
        s.canvas = &s.canvasObject->addComponent<Canvas>();
        // Showing the character screen switches the canvas to overlay and hiding it switches back,
        // so starting in camera mode makes the first switch visible to the tests.
        s.canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
        stretch(s.canvasObject->addComponent<RectTransform>());

        // The controller is a sibling of the main panel, not its child, so it stays active when
        // the play control hides that panel.
        GameObject& menuObject = world.createObject("Controller", s.canvasObject);
        s.mainPanel = &panel("Main Panel", *s.canvasObject);
        s.levelSelection = &panel("Level Selection", *s.canvasObject);
        s.levelSelection->setActive(false);
        s.menu = &menuObject.addComponent<Menus_Script_Handler>();
        s.menuCash = &label("Menu Cash", *s.mainPanel);
        s.menu->CoinsTextarray.emplace_back(s.menuCash);
        s.menu->main_menu_screen = s.mainPanel;
        s.menu->level_selection = s.levelSelection;

        GameObject& screen = panel("Robot Selection", *s.canvasObject);
        auto& r = screen.addComponent<RobotSelectionHandler>();
        s.rsh = &r;
        for (int i = 0; i < 4; ++i) {
            // Every picture is created active, so finding only {0} on show after opening means the
            // other three were hidden by the handler, not by this setup.
            GameObject& picture = world.createObject("Robot " + std::to_string(i), &screen);
            s.pictures[static_cast<std::size_t>(i)] = &picture;
            r.robotSprites.emplace_back(&picture);
        }
        const char* barNames[] = {"Stamina", "Health", "Energy", "Power"};
        for (std::size_t i = 0; i < 4; ++i) {
            GameObject& bar = world.createObject(barNames[i], &screen);
            bar.addComponent<RectTransform>();
            s.bars[i] = &bar.addComponent<Image>();
            s.bars[i]->type = ImageType::Filled;
            // No table holds a zero, so a bar that the handler never fills cannot pass for a right
            // one.
            s.bars[i]->setFillAmount(0.0f);
        }
        r.stamina = s.bars[0];
        r.health = s.bars[1];
        r.energy = s.bars[2];
        r.power = s.bars[3];
        r.staminaDetails.assign(kStamina.begin(), kStamina.end());
        r.healthDetails.assign(kHealth.begin(), kHealth.end());
        r.energyDetails.assign(kEnergy.begin(), kEnergy.end());
        r.powerDetails.assign(kPower.begin(), kPower.end());
        r.costDetails.assign(kPrices.begin(), kPrices.end());
        s.cost = &label("Cost", screen);
        s.cash = &label("Cash", screen);
        r.cost = s.cost;
        r.totalCoinsText = s.cash;

        // The last argument is the grid slot, and no two buttons share one, not even those in
        // dialogs that are hidden most of the time: a button lying over another could take its
        // tap. A new button needs a new slot.
        s.select = &button("Select", screen, r, "SelectClicked", {}, 0);
        s.buy = &button("Buy", screen, r, "BuyClicked", {}, 1);
        // ArrowClicked takes true for a step to the left and false for a step to the right.
        s.right = &button("Right", screen, r, "ArrowClicked", Argument(false), 2);
        s.left = &button("Left", screen, r, "ArrowClicked", Argument(true), 3);
        button("Back", screen, r, "BackClicked", {}, 4);
        button("Video", screen, r, "watchVideoToGetCoins", {}, 5);
        s.confirmation = &panel("Confirmation", screen);
        button("Yes", *s.confirmation, r, "YesClicked", {}, 6);
        button("No", *s.confirmation, r, "NoClicked", {}, 7);
        s.success = &panel("Purchased", screen);
        // Both dialogs have a button named Ok, told apart by the parent in the path:
        // "Purchased/Ok" passes false and "Not Enough/Ok" passes true, which tells the shared
        // operation which dialog to close.
        button("Ok", *s.success, r, "OkButtonClicked", Argument(false), 8);
        s.notEnough = &panel("Not Enough", screen);
        button("Ok", *s.notEnough, r, "OkButtonClicked", Argument(true), 9);
        for (GameObject* dialog : {s.confirmation, s.success, s.notEnough}) dialog->setActive(false);
        s.selectedMark = &world.createObject("Selected", &screen);
        r.selectButton = s.select;
        r.buyButton = s.buy;
        r.rightArrow = s.right;
        r.leftArrow = s.left;
        r.confirmationDialogue = s.confirmation;
        r.purchaseSuccessfulDialogue = s.success;
        r.notEnoughCoinsDialogue = s.notEnough;
        r.selectedImage = s.selectedMark;
        world.endBatch();
        // Nothing in this function deactivates the screen itself, so a test that finds it inactive
        // after this frame is seeing what the components did while starting up.
        game.runFrames(1);
        return s;
    }

    // The main-menu panel's play control: the panel goes, the character screen comes.
    void open(Screen& s) {
        // This takes the place of the play button's two bindings, in their order: the controller
        // hides its panel, then the screen is activated. The frame after that lets the shown
        // screen settle before a test taps it.
        s.menu->playButton_new();
        s.object().setActive(true);
        game.runFrames(1);
    }

    // Paths are given from the screen down, so "Confirmation/Yes" taps "Menu/Robot
    // Selection/Confirmation/Yes".
    void tap(const std::string& path) { game.tap("Menu/Robot Selection/" + path); }

    // Reports whether the click source is sounding now, not whether the last tap started it. A
    // click left over from an earlier tap counts as well, so call waitForSilence() before the tap
    // under test. With no sound manager the answer is false.
    bool clicked() const {
        SoundManager_Script* sound = SoundManager_Script::_instance.get();
        return sound && sound->source(2)->isPlaying();
    }
    void waitForSilence() { game.runFor(0.5); }

    ShippedGame game;

private:
    // Anchors at the parent's two corners with no extra size give a rect equal to the parent's.
    // Screen and dialogs therefore all cover the canvas, and a slot number means the same place
    // whichever of them holds the button.
    static void stretch(RectTransform& rect) {
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {1.0f, 1.0f};
        rect.sizeDelta = {0.0f, 0.0f};
    }
    GameObject& panel(const std::string& name, GameObject& parent) {
        GameObject& object = game.world().createObject(name, &parent);
        stretch(object.addComponent<RectTransform>());
        return object;
    }
    Text& label(const std::string& name, GameObject& parent) {
        GameObject& object = game.world().createObject(name, &parent);
        object.addComponent<RectTransform>();
        return object.addComponent<Text>();
    }
    // Slot n of a grid of 120 x 60 cells across the screen's middle.
    GameObject& button(const std::string& name, GameObject& parent, RobotSelectionHandler& target, const char* op,
                       Argument argument, int slot) {
        GameObject& object = game.world().createObject(name, &parent);
        RectTransform& rect = object.addComponent<RectTransform>();
        // Ten slots fill a row from x = -540 to 540: slot 0 lies at (-540, 0), slot 9 at (540, 0),
        // and slot 10 would start the next row at (-540, -60). The 100 x 50 size leaves a gap of
        // 20 across and 10 down between neighbours.
        rect.anchoredPosition = {-540.0f + 120.0f * static_cast<float>(slot % 10),
                                 -60.0f * static_cast<float>(slot / 10)};
        rect.sizeDelta = {100.0f, 50.0f};
        // Operations are found by name at run time, so a misspelled or renamed one is not caught
        // by the compiler but gives null here. The check has to be an EXPECT, since the ASSERT
        // macros return without a value and this function returns a reference.
        const OperationInfo* operation = RobotSelectionHandler::staticTypeInfo()->operation(op);
        EXPECT_NE(operation, nullptr) << op;
        object.addComponent<Button>().onClick.addBinding(
            EventBinding{.object = &target.gameObject(), .component = &target, .op = operation, .argument = argument});
        return object;
    }
};

TEST_F(CharacterSelectionTest, ANewInstallShowsCharacterZeroOwnedAndSelectedWithTheFirstRunCash) {
    Screen s = build();
    EXPECT_EQ(RobotSelectionHandler::rsh, s.rsh);
    EXPECT_FALSE(s.object().activeSelf()) << "the screen starts hidden";
    EXPECT_TRUE(s.mainPanel->activeInHierarchy());
    // Building and waking the screen must not count as the first visit; the flag is written when
    // the screen is first shown.
    EXPECT_FALSE(game.world().prefs().hasKey(MyGameConstants::RobotSelectionFirstTime)) << "not opened yet";

    open(s);
    PrefsStore& prefs = game.world().prefs();
    EXPECT_FALSE(s.mainPanel->activeInHierarchy());
    EXPECT_EQ(prefs.getInt(MyGameConstants::RobotSelectionFirstTime, 0), 1);
    EXPECT_EQ(s.canvas->renderMode, CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(s.rsh->currentRobot, 0);
    EXPECT_EQ(s.shownPictures(), std::vector<int>{0});
    EXPECT_FLOAT_EQ(s.bars[0]->fillAmount(), kStamina[0]);
    EXPECT_FLOAT_EQ(s.bars[1]->fillAmount(), kHealth[0]);
    EXPECT_FLOAT_EQ(s.bars[2]->fillAmount(), kEnergy[0]);
    EXPECT_FLOAT_EQ(s.bars[3]->fillAmount(), kPower[0]);
    EXPECT_EQ(s.cost->text, "0");
    EXPECT_EQ(s.cash->text, "10") << "the ledger's first read grants the starting cash";
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, -1), 10);
    EXPECT_TRUE(s.select->activeSelf());
    EXPECT_FALSE(s.buy->activeSelf());
    EXPECT_TRUE(s.selectedMark->activeSelf());
    // This line is logged for a character that is owned and selected; one that is owned but not
    // selected logs con--2, as the selecting test checks.
    EXPECT_TRUE(log::contains("con--1"));
    EXPECT_TRUE(s.right->activeSelf());
    EXPECT_FALSE(s.left->activeSelf());
}

TEST_F(CharacterSelectionTest, TheArrowsBrowseToTheEndsAndEveryShowingStartsAgainAtCharacterZero) {
    Screen s = build();
    open(s);
    for (int expected = 1; expected <= 3; ++expected) {
        waitForSilence();
        tap("Right");
        // An ASSERT, because the checks that follow compare everything with the tables at this
        // index and would only repeat the same failure.
        ASSERT_EQ(s.rsh->currentRobot, expected);
        EXPECT_TRUE(clicked()) << "character " << expected;
        // Each arrow press logs the number of the character it reaches. The jump test below relies
        // on the same lines to count presses.
        EXPECT_TRUE(log::contains(std::to_string(expected)));
        EXPECT_EQ(s.shownPictures(), std::vector<int>{expected});
        EXPECT_FLOAT_EQ(s.bars[0]->fillAmount(), kStamina[static_cast<std::size_t>(expected)]);
        EXPECT_FLOAT_EQ(s.bars[3]->fillAmount(), kPower[static_cast<std::size_t>(expected)]);
        EXPECT_EQ(s.cost->text, std::to_string(kPrices[static_cast<std::size_t>(expected)]));
        EXPECT_FALSE(s.select->activeSelf()) << "characters 1 to 3 start locked";
        EXPECT_TRUE(s.buy->activeSelf());
        EXPECT_FALSE(s.selectedMark->activeSelf());
        EXPECT_TRUE(s.left->activeSelf());
    }
    EXPECT_FALSE(s.right->activeSelf()) << "no way past the last character";
    tap("Right");
    EXPECT_EQ(s.rsh->currentRobot, 3) << "the hidden arrow takes no tap";

    tap("Left");
    EXPECT_EQ(s.rsh->currentRobot, 2);
    EXPECT_TRUE(s.right->activeSelf());

    // Hidden by the scene, then shown again: camera mode while away, and a fresh start at character 0.
    s.object().setActive(false);
    // No frame runs between hiding or showing the screen and these checks, so the canvas mode, the
    // pictures and the arrows have to change within setActive itself.
    EXPECT_EQ(s.canvas->renderMode, CanvasRenderMode::ScreenSpaceCamera);
    EXPECT_TRUE(s.shownPictures().empty());
    s.object().setActive(true);
    EXPECT_EQ(s.canvas->renderMode, CanvasRenderMode::ScreenSpaceOverlay);
    // The screen was left at character 2, so 0 here shows that the position is reset at each
    // showing and not carried over.
    EXPECT_EQ(s.rsh->currentRobot, 0);
    EXPECT_EQ(s.shownPictures(), std::vector<int>{0});
    EXPECT_FALSE(s.left->activeSelf());
}

struct PurchaseCase {
    const char* name;
    int32_t cash;
    bool bought;
};

// A store in a file of the test's own, opened before the game and closed after it.
struct StoreFile {
    // The order of these members matters: file is built from dir and store opens file, and they
    // are initialised in the order declared. Destruction runs the other way, so the store goes
    // before the directory that holds its file.
    test::TempDir dir{"robot-purchase"};
    fs::path file = dir / "progress.db";
    std::unique_ptr<PrefsStore> store = [this] {
        auto result = PrefsStore::open(file);
        EXPECT_TRUE(result.ok()) << result.error;
        return std::move(result.store);
    }();
};

// GoogleTest finds this through the argument's namespace and prints the case's name in failure
// messages instead of the bytes of the struct.
void PrintTo(const PurchaseCase& c, std::ostream* out) { *out << c.name; }

// StoreFile has to stay the first base. Bases are constructed in the order listed, so store
// already exists when the constructor passes store.get() on, and it is destroyed only after the
// fixture and its game. Listed later, the pointer would be read from a member not yet constructed.
class CharacterPurchaseTest : private StoreFile,
                              public CharacterSelectionTest,
                              public ::testing::WithParamInterface<PurchaseCase> {
protected:
    CharacterPurchaseTest() : CharacterSelectionTest(store.get()) {}
    using StoreFile::file;
};

TEST_P(CharacterPurchaseTest, BuyingCharacterTwoTakesItsPriceOrStoresNothing) {
    const PurchaseCase& c = GetParam();
    // Reads the file afresh on each call and goes around the open store, so it sees committed
    // values only. A key that was never committed gives nullopt, while prefs would already return
    // a value still waiting in memory.
    const auto onDisk = [&](std::string_view key) { return test::RawFile(file).value(key); };
    PrefsStore& prefs = game.world().prefs();
    // With defaultCash at 1 the ledger's first read does not grant the starting 10, and the screen
    // shows the case's own cash. Both keys are set before the screen is built, ahead of that first
    // read.
    prefs.setInt(MyGameConstants::defaultCash, 1);
    prefs.setInt(MyGameConstants::cashPref, c.cash);
    Screen s = build();
    open(s);
    tap("Right");
    tap("Right");
    ASSERT_EQ(s.rsh->currentRobot, 2);
    EXPECT_EQ(s.cash->text, std::to_string(c.cash));

    // No closes the question without buying.
    tap("Buy");
    EXPECT_TRUE(s.confirmation->activeSelf());
    tap("Confirmation/No");
    EXPECT_FALSE(s.confirmation->activeSelf());
    EXPECT_FALSE(prefs.hasKey(MyGameConstants::robot2));

    tap("Buy");
    // In the frame of the yes, the flag and the payment wait in memory for the frame's one commit.
    bool probed = false;
    std::optional<std::string> flagMidFrame, cashMidFrame;
    auto& probe = game.world().createObject("Probe").addComponent<FrameProbe>();
    probe.each = [&] {
        // The dialog is open when the probe is added and stays open through the silent half
        // second, so those frames are skipped. The first late update that finds it closed belongs
        // to the frame that handled the yes, and probed keeps later frames from overwriting the
        // two samples.
        if (probed || s.confirmation->activeSelf()) return;
        probed = true;
        flagMidFrame = onDisk(MyGameConstants::robot2);
        cashMidFrame = onDisk(MyGameConstants::cashPref);
    };
    waitForSilence();
    tap("Confirmation/Yes");
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(s.confirmation->activeSelf());
    // Without this check a probe that never ran would go unnoticed by the next line, because
    // flagMidFrame starts as nullopt, the very value expected there.
    ASSERT_TRUE(probed);
    EXPECT_EQ(flagMidFrame, std::nullopt) << "the flag committed before the frame's end";
    EXPECT_EQ(cashMidFrame, std::to_string(c.cash)) << "the payment committed before the frame's end";

    if (c.bought) {
        EXPECT_EQ(onDisk(MyGameConstants::robot2), "1");
        // With 4000 cash this leaves 900; with exactly 3100 it leaves 0, which must be stored as a
        // value and not refused.
        EXPECT_EQ(onDisk(MyGameConstants::cashPref), std::to_string(c.cash - kPrices[2]));
        EXPECT_EQ(s.cash->text, std::to_string(c.cash - kPrices[2]));
        // The main panel is hidden at this point, so the label has to be updated while inactive,
        // ready for the way back.
        EXPECT_EQ(s.menuCash->text, std::to_string(c.cash - kPrices[2])) << "the menu's labels follow";
        EXPECT_TRUE(s.success->activeSelf());
        EXPECT_FALSE(s.notEnough->activeSelf());
        EXPECT_TRUE(s.select->activeSelf()) << "the select control replaces the buy control";
        EXPECT_FALSE(s.buy->activeSelf());
        EXPECT_FALSE(s.selectedMark->activeSelf()) << "bought is not yet selected";
        EXPECT_FALSE(prefs.hasKey(MyGameConstants::robot1));
        EXPECT_FALSE(prefs.hasKey(MyGameConstants::robot3));
        tap("Purchased/Ok");
        EXPECT_FALSE(s.success->activeSelf());
    } else {
        // At 3099, one below the price of 3100, the flag must be absent and not stored as 0, and
        // the cash must be untouched.
        EXPECT_EQ(onDisk(MyGameConstants::robot2), std::nullopt);
        EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, -1), c.cash);
        EXPECT_EQ(s.cash->text, std::to_string(c.cash));
        EXPECT_TRUE(s.notEnough->activeSelf());
        EXPECT_FALSE(s.success->activeSelf());
        EXPECT_TRUE(s.buy->activeSelf());
        EXPECT_FALSE(s.select->activeSelf());
        tap("Not Enough/Ok");
        EXPECT_FALSE(s.notEnough->activeSelf());
    }
    // Holds for both outcomes: by now every write has been committed, and a refused purchase
    // leaves nothing waiting for a later frame.
    EXPECT_FALSE(prefs.hasUnsavedWrites());
}

// The amounts sit around character 2's price of 3100: equal to it, above it and one below. The
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cash, CharacterPurchaseTest,
                         ::testing::Values(PurchaseCase{"ExactlyThePrice", 3100, true},
                                           PurchaseCase{"MoreThanThePrice", 4000, true},
                                           PurchaseCase{"OneShort", 3099, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterSelectionTest, SelectingStoresAnOwnedCharacterAndOpensTheLevelSelectionOverTheScreen) {
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::robot3, 1);
    Screen s = build();
    open(s);
    for (int i = 0; i < 3; ++i) tap("Right");
    ASSERT_EQ(s.rsh->currentRobot, 3);
    EXPECT_TRUE(s.select->activeSelf()) << "owned through its stored flag";
    EXPECT_FALSE(s.selectedMark->activeSelf());
    EXPECT_TRUE(log::contains("con--2"));

    // A clip the last mission loaded, which nothing holds any more.
    AnimLibrary& library = *game.world().system<AnimLibrary>();
    // A weak pointer does not keep the clip alive. Not expired on the next line means the library
    // still holds it, and expired after the tap means that selecting made the library drop it.
    // Storing a shared pointer here would keep the clip and break the later check.
    const std::weak_ptr<const AnimationClip> missionClip = library.animationClip("AeroplaneFlight");
    ASSERT_FALSE(missionClip.expired());

    waitForSilence();
    tap("Select");
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(missionClip.expired()) << "assets nothing uses are let go";
    EXPECT_EQ(s.rsh->charnumber, 3);
    EXPECT_EQ(prefs.getInt(MyGameConstants::characterPrefs, -1), 3);
    EXPECT_EQ(prefs.getInt(MyGameConstants::prev_robot, -1), 3);
    // The constant's value differs from its own name. A write under the literal name would be
    // missed by code that reads through the constant.
    EXPECT_FALSE(prefs.hasKey("prev_robot"));
    EXPECT_TRUE(s.levelSelection->activeInHierarchy());
    EXPECT_TRUE(s.menu->inLevelSelection);
    EXPECT_TRUE(s.object().activeSelf()) << "the level selection shows over the screen";

    // Shown again: character 0 is not the last selected one; character 3 carries the mark.
    s.object().setActive(false);
    s.object().setActive(true);
    // The mark follows the stored selection, now 3, so character 0 loses the mark it carries on a
    // new install.
    EXPECT_FALSE(s.selectedMark->activeSelf());
    for (int i = 0; i < 3; ++i) tap("Right");
    EXPECT_TRUE(s.selectedMark->activeSelf());

    // A locked character cannot become the mission's character, even when select is reached some other way.
    tap("Left");
    tap("Left");
    ASSERT_EQ(s.rsh->currentRobot, 1);
    ASSERT_TRUE(s.buy->activeSelf());
    // Called directly, because the select button is hidden for a locked character and would take
    // no tap.
    s.rsh->SelectClicked();
    EXPECT_EQ(prefs.getInt(MyGameConstants::characterPrefs, -1), 3);
    // The two keys part here: prev_robot takes the shown character 1 even though it is locked,
    // while characterPrefs keeps the owned character 3.
    EXPECT_EQ(prefs.getInt(MyGameConstants::prev_robot, -1), 1);
    // Nor when the scene leaves the buy control out.
    s.rsh->buyButton = Handle<GameObject>();
    // With an empty handle there is no button whose visibility could tell that the character is
    // locked, so the refusal has to come from elsewhere and the call must cope with the missing
    // button.
    s.rsh->SelectClicked();
    EXPECT_EQ(prefs.getInt(MyGameConstants::characterPrefs, -1), 3);
}

// The level selection opens over the screen; its back goes to the main-menu panel, which the screen would
// cover if it stayed.
TEST_F(CharacterSelectionTest, TheLevelSelectionsBackGoesToTheMainMenuPanelPastTheScreen) {
    Screen s = build();
    open(s);
    // Character 0 is owned from the start, so select works here without any purchase or stored
    // flag.
    tap("Select");
    ASSERT_TRUE(s.levelSelection->activeInHierarchy());
    // Called directly, since the level selection panel built here has no buttons. This one call
    // has to close both the level selection and the character screen under it.
    s.menu->backButton();
    EXPECT_TRUE(s.mainPanel->activeInHierarchy());
    EXPECT_FALSE(s.levelSelection->activeInHierarchy());
    EXPECT_FALSE(s.object().activeSelf());
    EXPECT_TRUE(s.shownPictures().empty());
    EXPECT_EQ(s.canvas->renderMode, CanvasRenderMode::ScreenSpaceCamera);
    EXPECT_FALSE(s.menu->inLevelSelection);
}

TEST_F(CharacterSelectionTest, AnOwnedCharacterIsNotSoldAgain) {
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::defaultCash, 1);
    // More than character 1's price of 2200, so the refusal below can only come from ownership and
    // not from a lack of cash.
    prefs.setInt(MyGameConstants::cashPref, 5000);
    prefs.setInt(MyGameConstants::robot1, 1);
    Screen s = build();
    open(s);
    tap("Right");
    ASSERT_TRUE(s.select->activeSelf());
    s.rsh->YesClicked(); // a stray yes: the buy control is hidden for an owned character
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, -1), 5000);
    EXPECT_EQ(s.cash->text, "5000");
    EXPECT_FALSE(s.success->activeSelf());
    EXPECT_FALSE(s.notEnough->activeSelf());
    EXPECT_TRUE(s.select->activeSelf());
    EXPECT_FALSE(s.buy->activeSelf());
}

TEST_F(CharacterSelectionTest, BackShowsTheMainMenuPanelAndHidesTheScreen) {
    Screen s = build();
    open(s);
    tap("Right");
    waitForSilence();
    tap("Back");
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(s.mainPanel->activeInHierarchy());
    EXPECT_FALSE(s.object().activeSelf());
    EXPECT_EQ(s.canvas->renderMode, CanvasRenderMode::ScreenSpaceCamera);
    EXPECT_TRUE(s.shownPictures().empty());
    EXPECT_FALSE(game.world().prefs().hasKey(MyGameConstants::prev_robot)) << "back selects nothing";
}

TEST_F(CharacterSelectionTest, OntoSpecificCharacterMovesToTheDearestCharacterTheShownCashReaches) {
    // The amounts test the edges of the prices: 2199 stays at 0 and 2200 reaches 1, 3099 still
    // stops at 1, and 4999 stops at 2 where 5000 reaches 3. Cash far above the last price must
    // also stop at 3.
    const struct {
        int32_t cash;
        int32_t character;
    } cases[] = {{2199, 0}, {2200, 1}, {3099, 1}, {3500, 2}, {4999, 2}, {5000, 3}, {90000, 3}};
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::defaultCash, 1);
    Screen s = build();
    for (const auto& c : cases) {
        prefs.setInt(MyGameConstants::cashPref, c.cash);
        // The screen is hidden first so that open() is a real showing, which goes back to
        // character 0 and reads the new cash.
        s.object().setActive(false);
        open(s);
        waitForSilence();
        // Earlier cases logged the same numbers, so old lines would be taken for presses of this
        // one.
        log::clearCaptured();
        s.rsh->OntoSpecificCharacter();
        EXPECT_EQ(s.rsh->currentRobot, c.character) << c.cash << " cash";
        EXPECT_EQ(s.shownPictures(), std::vector<int>{c.character}) << c.cash << " cash";
        // The jump goes one arrow press at a time. With 3500 cash the target is 2, so 1 and 2 must
        // be logged and 3 must not.
        for (int step = 1; step <= 3; ++step)
            EXPECT_EQ(log::contains(std::to_string(step)), step <= c.character) << "press " << step << ", " << c.cash;
        EXPECT_EQ(clicked(), c.character > 0) << "one click per press, none without one; " << c.cash << " cash";
        waitForSilence();
    }

    // Called with a later character shown, it goes only the rest of the way, never past the last one.
    prefs.setInt(MyGameConstants::cashPref, 5000);
    s.object().setActive(false);
    open(s);
    // Two presses bring up character 2. The target for 5000 cash is 3, so the jump must add one
    // press, not three, which the single logged 3 and the absent 4 confirm.
    s.rsh->ArrowClicked(false);
    s.rsh->ArrowClicked(false);
    log::clearCaptured();
    s.rsh->OntoSpecificCharacter();
    EXPECT_EQ(s.rsh->currentRobot, 3);
    EXPECT_EQ(s.shownPictures(), std::vector<int>{3});
    EXPECT_TRUE(s.left->activeSelf());
    EXPECT_FALSE(s.right->activeSelf());
    EXPECT_EQ(log::count("3"), 1);
    EXPECT_FALSE(log::contains("4"));
    // Already at its target, the jump has no step left and must leave the character as it is.
    s.rsh->OntoSpecificCharacter();
    EXPECT_EQ(s.rsh->currentRobot, 3);
}

TEST_F(CharacterSelectionTest, ACoinsVideoPaysThisScreenOnceWhenItPlaysToItsEnd) {
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::defaultCash, 1);
    prefs.setInt(MyGameConstants::cashPref, 250);
    prefs.setInt(MyGameConstants::totalCoinsEarned, 800);
    Screen s = build();
    open(s);
    AdService& ads = AdService::of(game.world());

    tap("Video");
    EXPECT_TRUE(clicked());
    ASSERT_TRUE(ads.rewardedVideoPlaying());
    tap("Video"); // a second request while it plays is refused, so it cannot pay twice
    game.runFor(1.0);
    EXPECT_FALSE(ads.rewardedVideoPlaying());
    // One payment is 400: cash goes from 250 to 650 and the earned total from 800 to 1200. A
    // second payment would have made the cash 1050.
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, 0), 650);
    EXPECT_EQ(prefs.getInt(MyGameConstants::totalCoinsEarned, 0), 1200);
    EXPECT_EQ(s.cash->text, "650");
    EXPECT_EQ(log::count("Adding Coins"), 1);
    EXPECT_EQ(prefs.getInt(MyGameConstants::unlockedLevelPref, 1), 1) << "the menu's level reward is not paid";

    // Closed before its end: nothing.
    tap("Video");
    ads.closeRewardedVideo();
    // Runs past the moment when the closed video would have ended, so a payment arriving late
    // would show up too.
    game.runFor(1.0);
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, 0), 650);

    // The main menu's own video pays the menu, not this screen.
    s.menu->showRewardedAd();
    game.runFor(1.0);
    // The menu's reward is a level, from 1 to 2, and no cash. Both requests go through the same ad
    // service, so the reward has to follow whoever asked for the video.
    EXPECT_EQ(prefs.getInt(MyGameConstants::unlockedLevelPref, 1), 2);
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, 0), 650);
    EXPECT_EQ(log::count("Adding Coins"), 1);

    // The screen left while its video plays still gets what it asked for, once.
    tap("Video");
    // Back only deactivates the screen. The handler still exists when the video ends and takes its
    // 400, from 650 to 1050.
    tap("Back");
    game.runFor(1.0);
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, 0), 1050);
    EXPECT_EQ(log::count("Adding Coins"), 2);

    // Gone with its scene before the end: nobody is paid.
    open(s);
    tap("Video");
    // Unlike Back, this removes the handler while the video is still playing. The service plays it
    // to the end with nobody left to pay, so cash stays at 1050 and the total at 1600, the sum of
    // 800 and two payments.
    game.world().destroy(s.object());
    game.runFor(1.0);
    EXPECT_FALSE(ads.rewardedVideoPlaying());
    EXPECT_EQ(RobotSelectionHandler::rsh, nullptr);
    EXPECT_EQ(prefs.getInt(MyGameConstants::cashPref, 0), 1050);
    EXPECT_EQ(prefs.getInt(MyGameConstants::totalCoinsEarned, 0), 1600);
}

TEST_F(CharacterSelectionTest, SceneValuesOutsideTheirLimitsAreErrorsNamingTheField) {
    test::TempDir dir("robot-fields");
    fs::create_directories(dir / "scenes");
    // Wraps the given fields in a one-component scene and returns the loader's errors as text,
    // empty when there are none. The temporary stream closes at the end of its statement, so the
    // file is complete before it is read, and each call uses a new library, so no earlier Bad
    // scene can be returned.
    const auto errorsOf = [&](const std::string& fields) {
        std::ofstream(dir / "scenes/Bad.json")
            << R"({"objects": [{"name": "Screen", "components": [{"type": "RobotSelectionHandler", )" + fields +
                   "}]}]}";
        return describe(AssetLibrary(dir.path()).scene("Bad").errors());
    };
    // The limits themselves are allowed: 0 and 1 for a bar value, 0 for a price. Fields left out
    // raise no error either.
    EXPECT_EQ(errorsOf(R"("staminaDetails": [0, 0.5, 1, 1], "costDetails": [0, 2200, 3100, 5000])"), "");
    // Each case breaks one rule: the number of values, a bar value above 1, one below 0, and a
    // negative price. Characters are counted from 0, so the 1.5 in second place is reported for
    // character 1.
    const struct {
        const char* fields;
        const char* where;
        const char* expected;
    } cases[] = {
        {R"("healthDetails": [0.2, 0.4, 0.6])", "/healthDetails", "4 values, one per character, not 3"},
        {R"("powerDetails": [0.2, 1.5, 0.6, 0.8])", "/powerDetails", "not 1.5 for character 1"},
        {R"("energyDetails": [0.2, -0.1, 0.6, 0.8])", "/energyDetails", "not -0.1 for character 1"},
        {R"("costDetails": [0, 2200, -1, 5000])", "/costDetails", "not -1 for character 2"},
    };
    for (const auto& c : cases) {
        const std::string errors = errorsOf(c.fields);
        EXPECT_NE(errors.find(c.where), std::string::npos) << c.fields << ": " << errors;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << c.fields << ": " << errors;
    }
}

} // namespace
} // namespace df
