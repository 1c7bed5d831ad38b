// The weapon-selection screen: where it opens, browsing with the models, stats and controls following,
// buying at and below the price (landing whole in the frame's commit), equipping on the way into a mission,
// skins and their videos, the coins video paid once and only to this screen, the fire preview, the store
// panel, the click sounds, and scene content refused for out-of-range values.
#include "menus/menus_script_handler.h"
#include "menus/menus_types.h"
#include "menus/weapon_selection_script.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/prefs_store_fixture.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/services/ad_service.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "sound/sound_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

namespace fs = std::filesystem;
using C = MyGameConstants;
// The step handed to runSeconds and step, a sixtieth of a second, so one simulated second is about
// sixty frames.
constexpr float kFrame = 1.0f / 60.0f;

// A requester of videos that is not the weapon screen.
class OtherScreen : public Behaviour {};

// Runs `action` once, in the next frame's update: a control pressed during a frame.
class Press : public Behaviour {
public:
    // Empty means nothing to do. A test sets it from outside a frame, and the next update picks it
    // up.
    std::function<void()> action;
    void update() override {
        if (!action) return;
        auto run = std::move(action);
        // The action is moved out and the member emptied before the call, so it runs once and may
        // itself set a new action for a later frame. The explicit reset is needed because a
        // moved-from std::function is not guaranteed to be empty.
        action = {};
        run();
    }
};

// Joins the captured log into one string, a line per entry, both to search it for an expected
// message and to print it when that search fails. SetUp clears the capture, so the text covers the
// current test.
std::string loggedLines() {
    std::string text;
    for (const LogLine& line : log::captured()) text += line.text + "\n";
    return text;
}

// The weapon screen as the main-menu scene holds it, hidden until opened: the panel with the models (each
// with its sound and, on its first child, its animator) under one model root, the name plates, the skin
// entries with their lock overlays, the four stat bars, the labels and controls, and the store panel.
struct Screen {
    // Held by reference, so the world has to outlive the screen; the tests declare the world first
    // for that reason.
    World& world;
    GameObject* object = nullptr;
    WeaponSelectionScript* script = nullptr;
    GameObject* models = nullptr; // the model root
    // This list, the plates, the skin parents and the renderers run in parallel: index i is menu
    // weapon i in all four. Saved keys count differently, with menu weapon i in slot i + 2, so
    // weapon 0 is "Weapons2" and weapon 1 is "Weapons3".
    std::vector<GameObject*> weapons;
    std::vector<GameObject*> plates;
    std::vector<GameObject*> skinParents;
    std::vector<MeshRenderer*> renderers;
    std::vector<Image*> bars;
    Text* cash = nullptr;
    Text* price = nullptr;
    GameObject* dialogue = nullptr;
    GameObject* notEnough = nullptr;
    GameObject* store = nullptr;
    GameObject* loading = nullptr;
    GameObject* locked = nullptr;
    GameObject* buy = nullptr;
    GameObject* select = nullptr;

    Screen(World& w, int weaponCount = 6) : world(w) {
        object = &world.createObject("WeaponSelection");
        // The panel is made inactive before the script is added, so the script's opening work
        // waits for open(), when the lists and references filled in below are complete.
        object->setActive(false);
        script = &object->addComponent<WeaponSelectionScript>();
        // A null parent makes a root object. The loading and store panels are made that way, so
        // hiding the weapon panel does not hide them.
        auto make = [&](const char* name, GameObject* parent) { return &world.createObject(name, parent); };
        dialogue = make("Dialogue", object);
        models = make("Models", object);
        for (int i = 0; i < weaponCount; ++i) {
            const std::string n = std::to_string(i);
            GameObject* model = make(("Weapon" + n).c_str(), models);
            model->addComponent<AudioSource>().setPlayOnAwake(false);
            renderers.push_back(&model->addComponent<MeshRenderer>());
            // The rig has to be the model's first child, because previewing() looks for the
            // animator on child 0.
            make("Rig", model)->addComponent<Animator>();
            weapons.push_back(model);
            plates.push_back(make(("Name" + n).c_str(), dialogue));
            GameObject* skins = make(("Skins" + n).c_str(), dialogue);
            // Three skins for each weapon, each with its lock as first child; lock() walks this
            // same path by index, so the order of creation matters.
            for (int s = 0; s < 3; ++s) make("Lock", make(("Skin" + std::to_string(s)).c_str(), skins));
            skinParents.push_back(skins);
            script->_weapons.push_back(model);
            script->_weaponNames.push_back(plates.back());
            script->_skinsParents.push_back(skins);
            script->_gunsMaterial.push_back(renderers.back());
            // Stats that tell the weapons and the bars apart: accuracy 0.1 + i/10, damage 0.05 + i/10...
            script->Accuracy.push_back(0.10f + 0.1f * i);
            script->Damage.push_back(0.05f + 0.1f * i);
            script->Reload.push_back(0.02f + 0.1f * i);
            script->Stability.push_back(0.01f + 0.1f * i);
        }
        // The position in StatsImages decides the stat: 0 is accuracy, 1 damage, 2 reload and 3
        // stability, the order expectBarsOf checks.
        for (int b = 0; b < 4; ++b) {
            bars.push_back(&make(("Bar" + std::to_string(b)).c_str(), dialogue)->addComponent<Image>());
            script->StatsImages.push_back(bars.back());
        }
        cash = &make("Cash", dialogue)->addComponent<Text>();
        price = &make("Price", dialogue)->addComponent<Text>();
        script->TotalCashText = cash;
        script->PriceText = price;
        script->_loadingObject = loading = make("Loading", nullptr);
        script->_lockedImage = locked = make("Locked", dialogue);
        script->_buyImage = buy = make("Buy", dialogue);
        script->_selectImage = select = make("Select", dialogue);
        script->_dialogue = dialogue;
        script->_notEnoughCoins = notEnough = make("NotEnoughCoins", object);
        script->_storeDialogue = store = make("Store", nullptr);
        loading->setActive(false);
        store->setActive(false);
        // The position in a list is the skin number. The rifle, menu weapon 1, uses the second
        // list, so its skin 0 is "planks" and its skin 2 is "carbon"; a skin number of 3 lies past
        // the end.
        script->_pistolTextures = {"metal", "camo_woodland", "gold"};
        script->_rifleTextures = {"planks", "camo_desert", "carbon"};
        script->_thompsonTextures = {"metal", "camo_urban", "gold"};
        script->_SMG42Textures = {"metal", "camo_woodland", "carbon"};
        script->_MG42Textures = {"metal", "camo_desert", "gold"};
        script->_SniperTextures = {"metal", "camo_urban", "carbon"};
    }

    void open() { object->setActive(true); }
    void close() { object->setActive(false); }
    // The menu index, counted from 0, not the slot number used in the saved keys.
    int shown() const { return script->_currentWeapon; }
    // The lock overlay of one skin, reached as skin parent, then skin entry, then first child.
    // Both arguments count from 0 and must be in range: weapon below the weapon count, skin from 0
    // to 2.
    GameObject* lock(int weapon, int skin) const {
        return &skinParents[static_cast<std::size_t>(weapon)]
                    ->transform()
                    .child(static_cast<std::size_t>(skin))
                    .child(0)
                    .gameObject();
    }
    // True when the model's sound and its animator are both enabled. It reads the enabled flags,
    // not whether a clip is being heard, so it works in worlds without an audio system.
    bool previewing(int weapon) const {
        const GameObject* model = weapons[static_cast<std::size_t>(weapon)];
        return model->getComponent<AudioSource>()->enabled() &&
               model->transform().child(0).gameObject().getComponent<Animator>()->enabled();
    }
    // Exactly weapon `k`'s model, name plate and skins show, and only its model previews.
    void expectShowing(int k) const {
        for (int i = 0; i < static_cast<int>(weapons.size()); ++i) {
            SCOPED_TRACE("weapon " + std::to_string(i));
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(weapons[at]->activeSelf(), i == k);
            EXPECT_EQ(plates[at]->activeSelf(), i == k);
            EXPECT_EQ(skinParents[at]->activeSelf(), i == k);
            // The shown weapon is expected to be previewing, which holds after opening or browsing
            // but not once a fire preview has run out; there, check previewing() alone.
            EXPECT_EQ(previewing(i), i == k);
        }
    }
    // The price and the controls of an unowned weapon, or of an owned one.
    void expectForSale(const std::string& label) const {
        // The label is compared exactly. A weapon that has no price is checked with an empty
        // label, and its buy control and lock still show.
        EXPECT_EQ(price->text, label);
        EXPECT_TRUE(buy->activeSelf());
        EXPECT_TRUE(locked->activeSelf());
        EXPECT_FALSE(select->activeSelf());
    }
    void expectOwned() const {
        EXPECT_EQ(price->text, "Purchased");
        EXPECT_FALSE(buy->activeSelf());
        EXPECT_FALSE(locked->activeSelf());
        EXPECT_TRUE(select->activeSelf());
    }
    void expectBarsOf(int k) const {
        // Mirrors the stats given in the constructor. For weapon 1 the base is 0.1, so the bars
        // should read 0.20, 0.15, 0.12 and 0.11; the differing offsets expose a bar wired to the
        // wrong stat.
        const float base = 0.1f * static_cast<float>(k);
        EXPECT_FLOAT_EQ(bars[0]->fillAmount(), 0.10f + base) << "accuracy";
        EXPECT_FLOAT_EQ(bars[1]->fillAmount(), 0.05f + base) << "damage";
        EXPECT_FLOAT_EQ(bars[2]->fillAmount(), 0.02f + base) << "reload";
        EXPECT_FLOAT_EQ(bars[3]->fillAmount(), 0.01f + base) << "stability";
    }
};

class WeaponSelectionTest : public ::testing::Test {
protected:
    // The type registry is global to the process, so registering once for the suite is enough.
    static void SetUpTestSuite() {
        registerMenusTypes(TypeRegistry::global());
        registerSoundTypes(TypeRegistry::global());
    }
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        bind(*world);
    }
    void TearDown() override {
        // The constants are static and keep a pointer to the store, while the fixture's world is
        // destroyed after TearDown. Unbinding here keeps the next test from reaching a store that
        // is gone.
        C::bindStore(nullptr);
        C::cash = 0;
        log::setEcho(true);
    }
    // Points the static progress constants at this world's store and clears what an earlier test
    // may have left in them: the label refresh and the cash. A test with a world of its own calls
    // this before opening the screen, and binds the fixture's store again at its end, because its
    // own world dies when the test body returns, before TearDown.
    static void bind(World& w) {
        C::bindStore(&w.prefs());
        C::setCashLabelRefresh({});
        C::cash = 0;
        AdService::of(w).setRewardedVideoSeconds(1.0);
    }
    // A player past the first run with `amount` cash.
    void giveCash(int amount) {
        // Marks the starting cash as already granted, so the amount below is what the screen reads
        // and not a first run's 10.
        prefs().setInt(C::defaultCash, 1);
        prefs().setInt(C::cashPref, amount);
    }
    PrefsStore& prefs() { return world->prefs(); }
    AdService& ads() { return AdService::of(*world); }
    // The videos last 1.0 second here, so 1.2 seconds passes the end with some frames to spare for
    // the reward.
    void watchToTheEnd() { world->runSeconds(1.2, kFrame); }

    // Declared before the screen, so it is built first and destroyed last; the screen keeps a
    // reference to it.
    std::unique_ptr<World> world = std::make_unique<World>();
    Screen screen{*world};
};

// With an empty store nothing is equipped, and the screen opens on index 1 as it does for a stored
// slot 2. The pistol is granted as "Weapons2"; the rifle next to it would be "Weapons3".
TEST_F(WeaponSelectionTest, AFirstOpeningOwnsThePistolAndShowsTheRifleForSale) {
    screen.open();
    EXPECT_EQ(prefs().getInt("Weapons2", -1), 1);
    EXPECT_EQ(screen.shown(), 1) << "no weapon equipped yet: the one after the pistol";
    EXPECT_EQ(screen.script->maxWeapons, 6);
    screen.expectShowing(1);
    screen.expectForSale("2200");
    screen.expectBarsOf(1);
    EXPECT_EQ(screen.script->StatNumber, 1);
    EXPECT_EQ(screen.cash->text, "10") << "a first run's cash";
    EXPECT_TRUE(screen.dialogue->activeSelf());
    EXPECT_TRUE(screen.models->activeSelf());
    EXPECT_FALSE(screen.notEnough->activeSelf());
    EXPECT_FALSE(prefs().hasKey("Weapons3")) << "opening stores only the pistol";
}

// The stored value is a slot, and slot s belongs to menu weapon s - 2, so the weapon after it is
// index s - 1. Slot 4 gives 3, priced 5000. Slot 7 gives 6, one past the last of six, and lands on
// 0; so do 1, 0 and 99.
TEST_F(WeaponSelectionTest, TheScreenOpensOnTheWeaponAfterTheEquippedOne) {
    struct Case {
        int equipped; // stored "equippedWeapon"
        int shown;
        const char* price;
    };
    const Case cases[] = {
        {2, 1, "2200"},
        {4, 3, "5000"},
        {7, 0, "Purchased"}, // the last slot wraps round to the always owned pistol
        // Slots below or beyond the menu's land on a weapon of it.
        {1, 0, "Purchased"},
        {0, 0, "Purchased"},
        {99, 0, "Purchased"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("equipped " + std::to_string(c.equipped));
        prefs().setInt(C::equippedWeapon, c.equipped);
        screen.open();
        EXPECT_EQ(screen.shown(), c.shown);
        screen.expectShowing(c.shown);
        EXPECT_EQ(screen.price->text, c.price);
        // The pistol is the one weapon owned in these cases, so the select control shows for index
        // 0 and for no other.
        EXPECT_EQ(screen.select->activeSelf(), c.shown == 0);
        screen.close();
        for (GameObject* model : screen.weapons)
            EXPECT_FALSE(model->activeSelf()) << "hiding the screen hides every model";
    }
}

TEST_F(WeaponSelectionTest, BrowsingWrapsRoundAndTheModelPriceAndStatsFollow) {
    prefs().setInt(C::equippedWeapon, 6); // opens on the sniper, the last
    // Slot 4 is menu weapon 2, which makes it the owned weapon met on the way back through the
    // list.
    prefs().setInt("Weapons4", 1);
    screen.open();
    ASSERT_EQ(screen.shown(), 5);
    screen.expectForSale("7400");

    screen.script->RightButtonPressed();
    EXPECT_EQ(screen.shown(), 0) << "after the last comes the first";
    screen.expectShowing(0);
    screen.expectOwned();
    screen.expectBarsOf(0);

    screen.script->LeftButtonPressed();
    EXPECT_EQ(screen.shown(), 5) << "before the first comes the last";
    screen.expectShowing(5);
    screen.expectBarsOf(5);

    // Three presses from weapon 5 pass 4 and 3 and stop on 2, the weapon owned above. One more
    // press reaches the unowned rifle.
    for (int k = 4; k >= 2; --k) screen.script->LeftButtonPressed();
    EXPECT_EQ(screen.shown(), 2);
    screen.expectOwned();
    screen.expectBarsOf(2);
    screen.script->LeftButtonPressed();
    screen.expectForSale("2200");
    EXPECT_EQ(screen.script->StatNumber, 1);
}

TEST_F(WeaponSelectionTest, CashEqualToThePriceBuysAndLeavesNothing) {
    struct Case {
        int cash;
        bool bought;
        int cashAfter;
    };
    // Cash around the price of 2200: the exact price leaves 0, one less is refused and stays 2199,
    // and 5000 leaves 2800. The refused case comes before a successful one, so the later case also
    // shows that opening brings the panel back and hides the notice.
    const Case cases[] = {{2200, true, 0}, {2199, false, 2199}, {5000, true, 2800}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cash " + std::to_string(c.cash));
        // Clears the rifle bought by the previous case, without which it would open as owned. The
        // first-run mark goes too, so giveCash has to come after this.
        prefs().deleteAll();
        giveCash(c.cash);
        screen.open(); // on the rifle, 2200
        ASSERT_EQ(screen.shown(), 1);
        screen.script->BuyWeapon();
        EXPECT_EQ(prefs().getInt(C::cashPref, -1), c.cashAfter);
        EXPECT_EQ(screen.cash->text, std::to_string(c.cashAfter));
        if (c.bought) {
            EXPECT_EQ(prefs().getInt("Weapons3", -1), 1);
            screen.expectOwned();
            EXPECT_TRUE(screen.dialogue->activeSelf());
            EXPECT_TRUE(screen.models->activeSelf());
            EXPECT_FALSE(screen.notEnough->activeSelf());
        } else {
            EXPECT_FALSE(prefs().hasKey("Weapons3")) << "nothing stored";
            screen.expectForSale("2200");
            // A refused purchase swaps the panel and the models for the notice, while the price
            // and controls underneath stay those of an unowned weapon.
            EXPECT_FALSE(screen.dialogue->activeSelf());
            EXPECT_FALSE(screen.models->activeSelf());
            EXPECT_TRUE(screen.notEnough->activeSelf());
        }
        screen.close();
    }
}

TEST_F(WeaponSelectionTest, AnOwnedWeaponOrOneWithoutAPriceIsNotSold) {
    giveCash(9000);
    // Three prices cover menu weapons 0 to 2. Index 3 is past the end of the list, so that weapon
    // shows no price and is not sold, whatever the cash.
    screen.script->_prices = {0, 2200, 3100}; // the scene prices only three
    prefs().setInt(C::equippedWeapon, 4);     // opens on menu weapon 3, which has no price
    screen.open();
    EXPECT_EQ(screen.price->text, "") << "no price shown rather than another weapon's";
    screen.script->BuyWeapon();
    EXPECT_FALSE(prefs().hasKey("Weapons5"));
    EXPECT_EQ(prefs().getInt(C::cashPref), 9000);
    EXPECT_NE(loggedLines().find("menu weapon 3 has no price in _prices, so it is not sold"), std::string::npos)
        << loggedLines();

    // One step left is weapon 2, slot 4, at 3100: 9000 - 3100 leaves 5900. The second press below
    // finds it owned and must leave both the cash and the key alone.
    screen.script->LeftButtonPressed();
    screen.script->BuyWeapon();
    EXPECT_EQ(prefs().getInt("Weapons4"), 1);
    EXPECT_EQ(prefs().getInt(C::cashPref), 5900);
    screen.script->BuyWeapon();
    EXPECT_EQ(prefs().getInt(C::cashPref), 5900) << "a second press does not charge again";
    screen.expectOwned();
}

TEST_F(WeaponSelectionTest, APurchaseLandsWholeInItsFramesCommit) {
    test::TempDir dir{"weapon-purchase"};
    const fs::path file = dir / "progress.db";
    // Declared before the world that uses its store by raw pointer, so the store is destroyed
    // after that world.
    auto opened = PrefsStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    World filed(WorldOptions{.prefs = opened.store.get()});
    bind(filed);
    Screen shop(filed);
    filed.prefs().setInt(C::defaultCash, 1);
    filed.prefs().setInt(C::cashPref, 2500);
    shop.open();
    ASSERT_EQ(shop.shown(), 1);

    // Commits the starting state first, so the file holds 2500 before the purchase and a failed
    // commit has something to be compared with.
    filed.step(kFrame);
    {
        // Reads the file itself and not the store's memory, which would show values that were
        // never saved. The block closes the reader before the next frame writes.
        test::RawFile disk(file);
        ASSERT_EQ(disk.value("cashEarned"), "2500");
    }

    // The buy control's press runs in a frame; with the disk full that frame's commit fails, and the file
    // keeps neither the weapon nor the payment.
    filed.createObject("Press").addComponent<Press>().action = [&] { shop.script->BuyWeapon(); };
    {
        // The full disk lasts for this block, so it covers exactly the frame of the purchase and
        // the following frame has room again.
        test::NoRoomOnDisk full;
        filed.step(kFrame);
    }
    EXPECT_EQ(filed.prefs().getInt("Weapons3"), 1) << "bought in memory, waiting to be saved";
    {
        test::RawFile disk(file);
        EXPECT_EQ(disk.value("Weapons3"), std::nullopt);
        EXPECT_EQ(disk.value("cashEarned"), "2500");
    }
    // The next frame's commit takes both.
    filed.step(kFrame);
    EXPECT_FALSE(filed.prefs().hasUnsavedWrites());
    test::RawFile disk(file);
    EXPECT_EQ(disk.value("Weapons3"), "1");
    // 2500 less the rifle's 2200. Weapon and payment appear in the file together, after neither
    // did in the failed frame.
    EXPECT_EQ(disk.value("cashEarned"), "300");
    // The constants must let go of this test's store before it is destroyed at the end of the
    // body.
    C::bindStore(&world->prefs());
}

TEST_F(WeaponSelectionTest, SelectingEquipsTheShownWeaponAndLoadsTheGameplayScene) {
    // A menu world whose build list holds the gameplay scene at index 2.
    World menu(WorldOptions{.buildList = {"Splash", "MainMenu", "GamePlay"}});
    bool gameplayBuilt = false;
    menu.registerScene("GamePlay", [&](World&) { gameplayBuilt = true; });
    bind(menu);
    Screen shop(menu);
    // Slot 4 opens the screen on menu weapon 3, whose own slot is 5; the next line makes it owned,
    // which selecting requires.
    menu.prefs().setInt(C::equippedWeapon, 4);
    menu.prefs().setInt("Weapons5", 1);
    shop.open();
    ASSERT_EQ(shop.shown(), 3);

    // Equipping stores the slot, not the menu index: 3 + 2 = 5. The loading panel has to show at
    // once, while the scene is looked for after a step, so the load may wait for the next frame.
    shop.script->SelectButtonPressed();
    EXPECT_EQ(menu.prefs().getInt(C::equippedWeapon), 5);
    EXPECT_TRUE(shop.loading->activeSelf());
    EXPECT_FALSE(shop.models->activeSelf());
    menu.step(kFrame);
    EXPECT_TRUE(gameplayBuilt);
    EXPECT_EQ(menu.activeSceneIndex(), 2);
    C::bindStore(&world->prefs());
}

TEST_F(WeaponSelectionTest, AWeaponNotOwnedCannotBeEquipped) {
    World menu(WorldOptions{.buildList = {"Splash", "MainMenu", "GamePlay"}});
    bool gameplayBuilt = false;
    menu.registerScene("GamePlay", [&](World&) { gameplayBuilt = true; });
    bind(menu);
    Screen shop(menu);
    shop.open(); // on the rifle, not owned
    shop.script->SelectButtonPressed();
    // A frame is run so that a scene load requested by mistake would happen and set the flag;
    // checking straight after the press could miss it.
    menu.step(kFrame);
    EXPECT_FALSE(menu.prefs().hasKey(C::equippedWeapon));
    EXPECT_FALSE(gameplayBuilt);
    EXPECT_FALSE(shop.loading->activeSelf());
    EXPECT_TRUE(shop.models->activeSelf());
    C::bindStore(&world->prefs());
}

TEST_F(WeaponSelectionTest, AChosenSkinIsStoredAndAppliedAgainOnReopening) {
    screen.open(); // on the rifle
    EXPECT_EQ(screen.renderers[1]->material.texture, "planks") << "skin 0 when none is stored";
    screen.script->TextureChange(2);
    // The key is the weapon's slot key followed by "textureEquipped", and the value is the skin
    // number.
    EXPECT_EQ(prefs().getInt("Weapons3textureEquipped", -1), 2);
    EXPECT_EQ(screen.renderers[1]->material.texture, "carbon");

    screen.close();
    // Puts a foreign texture on the model while the screen is closed. Without it "carbon" would
    // still be there from before, and the check after reopening would pass even if nothing were
    // applied.
    screen.renderers[1]->material.texture = "checker";
    screen.open();
    EXPECT_EQ(screen.renderers[1]->material.texture, "carbon");
    EXPECT_EQ(screen.renderers[0]->material.texture, "") << "only the shown weapon's skin is applied";

    // A skin the list does not have is stored but leaves the look as it is.
    screen.script->TextureChange(3);
    EXPECT_EQ(prefs().getInt("Weapons3textureEquipped", -1), 3);
    EXPECT_EQ(screen.renderers[1]->material.texture, "carbon");
}

TEST_F(WeaponSelectionTest, UnlockedSkinsLoseTheirLocksWhenTheWeaponShows) {
    // The unlock key joins the slot key, "textureNo" and the skin number, so this is skin 2 of
    // menu weapon 2.
    prefs().setInt("Weapons4textureNo2", 1);
    prefs().setInt("Weapons4textureNo1", 2); // only 1 means unlocked
    screen.open();
    screen.script->RightButtonPressed(); // to menu weapon 2, slot 4
    EXPECT_TRUE(screen.lock(2, 0)->activeSelf()) << "skin 0 needs no key and its lock is the scene's";
    EXPECT_TRUE(screen.lock(2, 1)->activeSelf());
    EXPECT_FALSE(screen.lock(2, 2)->activeSelf());
    EXPECT_TRUE(screen.lock(1, 2)->activeSelf()) << "another weapon's skins keep their locks";
}

TEST_F(WeaponSelectionTest, ASkinVideoUnlocksTheSkinAskedForOnlyWhenWatchedAndOutsideTheStore) {
    GameObject& menuObject = world->createObject("MainMenu");
    // The handler's object stays inactive because this test needs it as a reference and not as a
    // running menu. Its StoreDialogue and the screen's _storeDialogue are the same object, so one
    // setActive below opens the store for both.
    menuObject.setActive(false);
    auto& menu = menuObject.addComponent<Menus_Script_Handler>();
    menu.StoreDialogue = screen.store;
    screen.script->menuScript = &menu;
    screen.open(); // on the rifle, slot 3

    screen.script->WatchVideoForSkin(2);
    EXPECT_EQ(screen.script->currentTexture, 2);
    EXPECT_TRUE(ads().rewardedVideoPlaying());
    // The refused request names another skin on purpose: the reward must stay with skin 2, which
    // the running video was requested for, and not move to the latest number asked for.
    screen.script->WatchVideoForSkin(1); // refused while the video plays
    watchToTheEnd();
    EXPECT_EQ(prefs().getInt("Weapons3textureNo2", -1), 1) << "the skin the watched video was asked for";
    EXPECT_FALSE(prefs().hasKey("Weapons3textureNo1"));
    EXPECT_FALSE(screen.lock(1, 2)->activeSelf());
    EXPECT_TRUE(screen.lock(1, 1)->activeSelf());

    // Closed before its end: nothing.
    screen.script->WatchVideoForSkin(1);
    ads().closeRewardedVideo();
    watchToTheEnd();
    EXPECT_FALSE(prefs().hasKey("Weapons3textureNo1"));

    // Watched while the store screen shows: nothing.
    screen.store->setActive(true);
    screen.script->WatchVideoForSkin(1);
    watchToTheEnd();
    EXPECT_FALSE(prefs().hasKey("Weapons3textureNo1"));
    EXPECT_TRUE(screen.lock(1, 1)->activeSelf());
}

TEST_F(WeaponSelectionTest, ACoinsVideoPaysOnceAndOnlyThisScreen) {
    giveCash(50);
    screen.open();
    auto& other = world->createObject("OtherScreen").addComponent<OtherScreen>();

    screen.script->WatchVideoForCoins();
    watchToTheEnd();
    // The video adds 200 to the 50 held, and the label follows the stored amount.
    EXPECT_EQ(prefs().getInt(C::cashPref), 250);
    EXPECT_EQ(screen.cash->text, "250");
    // Runs past the end a second time, so a reward handed out again in later frames would show up
    // as more than 250.
    watchToTheEnd();
    EXPECT_EQ(prefs().getInt(C::cashPref), 250) << "paid once";

    // Another screen's video, one closed early and one that is not there pay this screen nothing.
    int otherPaid = 0;
    ASSERT_TRUE(ads().showRewardedVideo(&other, [&] { ++otherPaid; }));
    watchToTheEnd();
    EXPECT_EQ(otherPaid, 1);
    screen.script->WatchVideoForCoins();
    ads().closeRewardedVideo();
    // With no video ready the request ends in the service's notice, and the time run afterwards
    // must bring no reward.
    ads().setRewardedVideoReady(false);
    screen.script->WatchVideoForCoins();
    EXPECT_EQ(ads().overlay().message, AdService::kNoVideoMessage);
    watchToTheEnd();
    EXPECT_EQ(prefs().getInt(C::cashPref), 250);
}

// The first preview is checked just around its end: 2.0 + 2.9 = 4.9 seconds after the press it
// still runs, and at 5.1 it is over. The switch at 2.0 moves it to weapon 2 without restarting the
// count.
TEST_F(WeaponSelectionTest, TheFirePreviewEndsOnTheWeaponShownFiveRealSecondsLater) {
    screen.open();                          // on the rifle
    // At this scale the whole test passes far less than a millisecond of scaled time, so a preview
    // timed by scaled seconds would not end here.
    world->time().setTimeScale(0.0000001f); // real seconds, whatever the time scale
    screen.script->Fire();
    EXPECT_TRUE(screen.previewing(1));
    world->runSeconds(2.0, kFrame);
    screen.script->RightButtonPressed();
    EXPECT_FALSE(screen.previewing(1)) << "the switch stops the old weapon";
    EXPECT_TRUE(screen.previewing(2));
    world->runSeconds(2.9, kFrame);
    EXPECT_TRUE(screen.previewing(2));
    world->runSeconds(0.2, kFrame);
    EXPECT_FALSE(screen.previewing(2)) << "the preview's end stops the weapon shown then";

    // A second press starts it over: the first one's end does not cut it short.
    screen.script->Fire();
    // The second press comes at 3.0 seconds. At 6.0 the first preview's five seconds are long
    // over, but the second has run for 3.0 and must continue; it ends by 8.1, which is 5.1 after
    // its own start.
    world->runSeconds(3.0, kFrame);
    screen.script->Fire();
    world->runSeconds(3.0, kFrame);
    EXPECT_TRUE(screen.previewing(2));
    world->runSeconds(2.1, kFrame);
    EXPECT_FALSE(screen.previewing(2));
}

TEST_F(WeaponSelectionTest, TheStorePanelCoversTheWeaponPanelAndGivesItBack) {
    giveCash(100);
    screen.open();
    screen.script->onStoreClick(true);
    EXPECT_TRUE(screen.store->activeSelf());
    EXPECT_FALSE(screen.dialogue->activeSelf());
    EXPECT_FALSE(screen.models->activeSelf());
    // Changes the stored cash behind the screen's back, so the label can read 300 only if closing
    // the store reads it again.
    prefs().setInt(C::cashPref, 300); // what the store paid meanwhile
    screen.script->onStoreClick(false);
    EXPECT_FALSE(screen.store->activeSelf());
    EXPECT_TRUE(screen.dialogue->activeSelf());
    EXPECT_TRUE(screen.models->activeSelf());
    EXPECT_EQ(screen.cash->text, "300");

    // Opened from the main menu while this screen is hidden: only the store panel changes.
    screen.close();
    // Hidden by hand first, so that closing the store would be caught if it switched the panel
    // back on while the weapon screen is closed.
    screen.dialogue->setActive(false);
    screen.script->onStoreClick(true);
    screen.script->onStoreClick(false);
    EXPECT_FALSE(screen.dialogue->activeSelf());
    EXPECT_FALSE(screen.store->activeSelf());
}

TEST_F(WeaponSelectionTest, UnlockingAllWeaponsOwnsEverySlotOfTheMenu) {
    screen.open();
    EXPECT_FALSE(screen.script->areAllWeaponsUnlocked());
    // Opening has already granted slot 2, so with 3, 4, 6 and 7 set here slot 5 is the single one
    // lacking. Storing 0 in it next shows that the value counts and not the mere presence of the
    // key.
    for (int s = 3; s <= 7; ++s) {
        if (s != 5) prefs().setInt(C::weaponKey(s), 1);
    }
    EXPECT_FALSE(screen.script->areAllWeaponsUnlocked()) << "slot 5 is missing";
    prefs().setInt("Weapons5", 0);
    EXPECT_FALSE(screen.script->areAllWeaponsUnlocked()) << "0 is not owned";

    // The store is opened first, so the checks below also show that unlocking closes over to the
    // weapon panel, with the shown rifle now owned.
    screen.script->onStoreClick(true);
    screen.script->UnlockAllWeapons();
    for (int s = 2; s <= 7; ++s) EXPECT_EQ(prefs().getInt(C::weaponKey(s)), 1) << "slot " << s;
    // Six weapons take slots 2 to 7; a key for slot 8 would mean the loop ran one too far.
    EXPECT_FALSE(prefs().hasKey("Weapons8"));
    EXPECT_TRUE(screen.script->areAllWeaponsUnlocked());
    EXPECT_TRUE(screen.dialogue->activeSelf());
    EXPECT_TRUE(screen.models->activeSelf());
    screen.expectOwned();
}

TEST_F(WeaponSelectionTest, WithSevenWeaponsTheBarsFollowOnlyTheFirstSixNamePlates) {
    World seven;
    bind(seven);
    Screen shop(seven, 7);
    // Slot 6 opens on menu weapon 5, the last one whose plate the stats look at, so one press to
    // the right reaches the seventh weapon.
    seven.prefs().setInt(C::equippedWeapon, 6);
    shop.open(); // on menu weapon 5
    shop.expectBarsOf(5);
    shop.script->RightButtonPressed();
    EXPECT_EQ(shop.shown(), 6);
    shop.expectShowing(6);
    EXPECT_EQ(shop.script->StatNumber, 5) << "no plate among the first six is active: the bars stay";
    shop.expectBarsOf(5);
    // The seventh weapon has no price, so its label is empty, yet it is still shown as unowned.
    shop.expectForSale("");
    EXPECT_EQ(shop.renderers[6]->material.texture, "") << "a seventh weapon has no skin list";
    shop.script->RightButtonPressed();
    shop.expectBarsOf(0);
    // Of several active plates (a scene that shows more than one), the last one counts.
    shop.plates[2]->setActive(true);
    shop.plates[4]->setActive(true);
    shop.script->GunStats();
    shop.expectBarsOf(4);
    C::bindStore(&world->prefs());
}

TEST_F(WeaponSelectionTest, ControlsClickExceptBuyingAndTheVideos) {
    World menu;
    bind(menu);
    // Needed for isPlaying() to mean anything: it gives the sources something to play through,
    // with a null backend in place of a sound device and the real assets for the click.
    menu.addSystem<AudioSystem>(menu, std::make_unique<NullAudioBackend>(), fs::path(DF_SOURCE_DIR) / "assets");
    GameObject& sound = menu.createObject("SoundManager");
    for (int i = 0; i < 5; ++i) {
        GameObject& child = menu.createObject("Source" + std::to_string(i), &sound);
        // Child 1 is left without a source, so a source's number must follow the child's position:
        // source(2) is the third child, the one that clicks.
        if (i != 1) child.addComponent<AudioSource>().setPlayOnAwake(false);
    }
    auto& manager = sound.addComponent<SoundManager_Script>();
    manager.buttonClick = "click";
    Screen shop(menu);
    AudioSource& clicks = *manager.source(2);
    shop.open();
    EXPECT_TRUE(clicks.isPlaying()) << "opening moves on with a click";

    struct Case {
        const char* name;
        std::function<void()> press;
        bool clicks;
    };
    WeaponSelectionScript& s = *shop.script;
    // The cases run in order on one screen and build on each other. Right then left returns to the
    // rifle, and the purchase is refused, since a first run's 10 does not cover 2200.
    const Case cases[] = {
        {"right", [&] { s.RightButtonPressed(); }, true},
        {"left", [&] { s.LeftButtonPressed(); }, true},
        {"store", [&] { s.onStoreClick(true); }, true},
        {"buy", [&] { s.BuyWeapon(); }, false},
        {"skin", [&] { s.TextureChange(1); }, false},
        {"coins video", [&] { s.WatchVideoForCoins(); }, false},
        {"fire", [&] { s.Fire(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silences the click of the case before; otherwise a control that should be silent would
        // seem to click.
        clicks.stop();
        c.press();
        EXPECT_EQ(clicks.isPlaying(), c.clicks);
    }
    C::bindStore(&world->prefs());
}

TEST_F(WeaponSelectionTest, SceneContentWithOutOfRangePricesOrStatsIsRefused) {
    const TypeInfo* type = TypeRegistry::global().find("WeaponSelectionScript");
    ASSERT_NE(type, nullptr);
    std::vector<LoadError> errors;
    FieldCheck check("MainMenu.json", errors);
    using nlohmann::json;
    // The accepted case holds the limits themselves: a price of 0, and stats of 0.0 and 1.0.
    // Errors collect in one list over all three calls, so it must still be empty here.
    type->checkFields(json{{"_prices", json::array({0, 2200, 3100})}, {"Accuracy", json::array({0.0, 0.5, 1.0})}},
                      check);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].message());
    type->checkFields(json{{"_prices", json::array({0, -5})}}, check);
    type->checkFields(json{{"Damage", json::array({0.5, 1.5})}}, check);
    // An assertion, because the lines below index both entries. One error per bad list is
    // expected, and the element in its message counts from 0, so -5 and 1.5 are both element 1.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].message().find("not -5 at element 1"), std::string::npos) << errors[0].message();
    EXPECT_NE(errors[1].message().find("not 1.5 at element 1"), std::string::npos) << errors[1].message();
    // Controls in a scene are bound to operations looked up by name, so a name missing here would
    // leave its control without effect.
    for (const char* op : {"RightButtonPressed", "LeftButtonPressed", "BuyWeapon", "SelectButtonPressed",
                           "TextureChange", "WatchVideoForSkin", "WatchVideoForCoins", "Fire", "onStoreClick"}) {
        EXPECT_NE(type->operation(op), nullptr) << op;
    }
    EXPECT_EQ(type->operation("RewardedVideoComplete"), nullptr) << "cash comes only from a watched video";
}

} // namespace
} // namespace df
