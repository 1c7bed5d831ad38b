// The shipped menus end to end, headless from the splash. A new player taps the way a person does: play,
// a character bought with the cash of rewarded videos, level 1, back to the menu with its reward, a weapon
// and the store's double health and grenades bought, and level 2 through weapon selection, where the
// character, the weapon, the hit points and the grenades are the ones chosen and bought. The level
// selection's cards show the missions the gameplay scene holds, and the one still to come does not keep
// the seventh locked. And the scripted player goes the same road by itself: from the splash into level 1,
// through it, back and on to level 2.
#include "app/bot_driver.h"
#include "app/levels.h"
#include "menus/menus_script_handler.h"
#include "menus/robot_selection_handler.h"
#include "menus/store_handler_script.h"
#include "menus/weapon_selection_script.h"
#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/services/ad_service.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace df {
namespace {

using C = MyGameConstants;
using test::loggedLines;

constexpr float kKitHitPoints = 100.0f; // the player kit's hit points, before the store's factor

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class MenusRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::SuiteNavCache::open("menus_road"); }
    static void TearDownTestSuite() { test::SuiteNavCache::close(); }

    void SetUp() override {
        m_game.reset(); // the old game lets go of the progress store as it goes
        m_game = std::make_unique<test::ShippedGame>();
    }
    void TearDown() override { m_game.reset(); }

    World& world() { return m_game->world(); }
    PrefsStore& prefs() { return world().prefs(); }
    std::string scene() { return world().activeSceneName(); }
    bool runUntil(const std::function<bool()>& done, double seconds) { return m_game->runUntil(done, seconds); }
    void tap(std::string_view operation, std::optional<Argument> argument = {}) {
        SCOPED_TRACE(std::string(operation));
        m_game->tapCalling(operation, argument);
    }
    // Every cash label of the menu shows `cash`.
    void expectCashShown(int cash) {
        const Menus_Script_Handler* menu = Menus_Script_Handler::of(world());
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->CoinsTextarray.empty());
        for (const Handle<Text>& label : menu->CoinsTextarray) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text, std::to_string(cash)) << label->gameObject().name();
        }
    }
    // The character screen's cash video, watched to its end: 400 cash.
    void watchCoinsVideo() {
        const int before = C::getCash();
        tap("watchVideoToGetCoins");
        ASSERT_TRUE(AdService::of(world()).rewardedVideoPlaying());
        ASSERT_TRUE(runUntil([&] { return !AdService::of(world()).rewardedVideoPlaying(); }, 6.0));
        m_game->runFrames(1);
        ASSERT_EQ(C::getCash(), before + RobotSelectionHandler::kVideoReward);
    }
    // The level's character models: exactly the chosen one shows.
    void expectCharacterShown(int chosen) {
        const LevelModel* level = LevelModel::instance();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->charachters.size(), 4u);
        for (std::size_t k = 0; k < level->charachters.size(); ++k) {
            ASSERT_TRUE(level->charachters[k]) << "character " << k;
            EXPECT_EQ(level->charachters[k]->activeSelf(), static_cast<int>(k) == chosen) << "character " << k;
        }
    }

    std::unique_ptr<test::ShippedGame> m_game;
};

TEST_F(MenusRoad, ANewPlayerBuysACharacterWinsLevelOneAndTakesABoughtWeaponAndDoubleHealthIntoLevelTwo) {
    ASSERT_TRUE(world().loadSceneNow("Splash")) << loggedLines();
    ASSERT_TRUE(runUntil([&] { return scene() == "MainMenu"; }, 2.0)) << loggedLines();
    const int firstCash = C::getCash();
    m_game->runFor(Menus_Script_Handler::kLoadingSeconds + 0.1);
    expectCashShown(firstCash);

    // Play; the character screen opens on the first commando. Videos pay for the second, bought after a
    // yes, selected; the level selection opens with level 1 the only one open.
    tap("playButton_new");
    while (C::getCash() < RobotSelectionHandler::kCharacterThresholds[0]) ASSERT_NO_FATAL_FAILURE(watchCoinsVideo());
    tap("ArrowClicked", false);
    tap("BuyClicked");
    tap("YesClicked");
    EXPECT_EQ(prefs().getInt("robot1", 0), 1) << loggedLines();
    tap("OkButtonClicked", false);
    tap("SelectClicked");
    EXPECT_EQ(prefs().getInt(C::characterPrefs, 0), 1);
    const int cashForLevelOne = C::getCash();
    expectCashShown(cashForLevelOne);
    // Level 2's lock shows, and a press on it starts nothing.
    const Menus_Script_Handler& menu = *Menus_Script_Handler::of(world());
    ASSERT_GE(menu.level.size(), 2u);
    EXPECT_TRUE(menu.level[1]->transform().child(0).gameObject().activeSelf()) << "level 2 is locked";
    tap("PlayLevel", 2);
    EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), 0);
    EXPECT_EQ(world().findObjectOfType<WeaponSelectionScript>(), nullptr) << "weapon selection stays closed";

    // Level 1 starts at once with the level-start interstitial; the chosen commando is the one that jumps.
    log::clearCaptured();
    tap("PlayLevel", 1);
    m_game->runFrames(1);
    ASSERT_EQ(scene(), "GamePlay");
    EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), 1);
    EXPECT_NE(loggedLines().find("ads: show interstitial 5"), std::string::npos) << loggedLines();
    expectCharacterShown(1);

    // Nobody at the stick: the aeroplane lets the diver go, the touchdown wins the mission, its reward is
    // paid, and Next on the complete dialog goes back to the menu's level selection.
    ASSERT_TRUE(runUntil(
        [&] {
            try {
                m_game->buttonCalling("NextButtonNewForChest");
                return true;
            } catch (const std::runtime_error&) {
                return false;
            }
        },
        200.0))
        << loggedLines();
    tap("NextButtonNewForChest");
    ASSERT_TRUE(runUntil([&] { return scene() == "MainMenu"; }, 2.0));
    m_game->runFor(Menus_Script_Handler::kLoadingSeconds + 0.1);
    const int cashAfterLevelOne = C::getCash();
    EXPECT_EQ(cashAfterLevelOne, cashForLevelOne + 500);
    expectCashShown(cashAfterLevelOne);
    EXPECT_EQ(prefs().getInt(C::unlockedLevelPref, 0), 2);

    // More videos on the character screen until the rifle, double health and grenades are paid for.
    const StoreHandlerScript* store = world().findObjectOfType<StoreHandlerScript>(true);
    ASSERT_NE(store, nullptr);
    const int rifle = 1; // menu weapon 1, weapon slot 3
    const int needed = 2200 + store->priceOfHealth + store->priceOfGernades;
    tap("backButton");
    tap("playButton_new");
    while (C::getCash() < needed) ASSERT_NO_FATAL_FAILURE(watchCoinsVideo());
    // The screen opens on the first commando again: on to the one bought, owned now, and select.
    tap("ArrowClicked", false);
    EXPECT_THROW(m_game->buttonCalling("BuyClicked"), std::runtime_error) << "bought already";
    tap("SelectClicked");
    EXPECT_EQ(prefs().getInt(C::characterPrefs, 0), 1);

    // Level 2 opens weapon selection on the weapon after the equipped pistol: the rifle, for sale.
    tap("PlayLevel", 2);
    const WeaponSelectionScript* weapons = world().findObjectOfType<WeaponSelectionScript>();
    ASSERT_NE(weapons, nullptr) << "weapon selection is open";
    ASSERT_EQ(weapons->_currentWeapon, rifle);
    EXPECT_THROW(m_game->buttonCalling("SelectButtonPressed"), std::runtime_error) << "the rifle is not owned yet";
    const int beforeRifle = C::getCash();
    tap("BuyWeapon");
    EXPECT_EQ(C::getCash(), beforeRifle - 2200);
    EXPECT_EQ(prefs().getInt(C::weaponKey(WeaponSelectionScript::kFirstSlot + rifle), 0), 1);

    // The store over the weapon panel: double health and three grenades, each confirmed with a message.
    const int grenadesBefore = prefs().getInt(C::gernadesQuantity, 0);
    tap("onStoreClick", true);
    tap("DoubleHealth");
    tap("WarningDialogue", false);
    tap("Buy3Gernades");
    tap("WarningDialogue", false);
    EXPECT_EQ(prefs().getInt(C::healthFactor, 1), StoreHandlerScript::kDoubleHealthFactor);
    EXPECT_EQ(prefs().getInt(C::gernadesQuantity, 0), grenadesBefore + StoreHandlerScript::kBoughtGernades);
    EXPECT_EQ(C::getCash(), beforeRifle - needed);
    tap("onStoreClick", false);

    tap("SelectButtonPressed");
    m_game->runFrames(1);
    ASSERT_EQ(scene(), "GamePlay");
    EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), 2);
    EXPECT_EQ(prefs().getInt(C::equippedWeapon, 0), WeaponSelectionScript::kFirstSlot + rifle);
    m_game->runFrames(2);

    // In the mission: the commando, the rifle in hand, twice the kit's hit points and the grenades bought.
    expectCharacterShown(1);
    FpsPlayer* player = world().findObjectOfType<FpsPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->maximumHitPoints, 2 * kKitHitPoints);
    EXPECT_FLOAT_EQ(player->hitPoints, 2 * kKitHitPoints);
    WeaponInventory* inventory = player->weaponObject->getComponent<WeaponInventory>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->currentSlot(), WeaponSelectionScript::kFirstSlot + rifle);
    const Weapon* grenades = inventory->weapon(LevelModel::instance()->GernadesIndex);
    ASSERT_NE(grenades, nullptr);
    EXPECT_EQ(grenades->ammo, grenadesBefore + StoreHandlerScript::kBoughtGernades);
}

// The level selection has a card for each mission the gameplay scene holds and for no other: on it the
// level's number, its name as its briefing gives it, and its picture.
TEST_F(MenusRoad, TheLevelSelectionShowsEachMissionByNumberNameAndPicture) {
    prefs().setInt(C::unlockedLevelPref, 2);
    ASSERT_TRUE(world().loadSceneNow("MainMenu")) << loggedLines();
    m_game->runFor(Menus_Script_Handler::kLoadingSeconds + 0.1);
    tap("playButton_new");
    tap("SelectClicked");

    const Result<std::vector<int>> levels = app::gameplayLevels(*AssetLibrary::of(world()), "GamePlay");
    ASSERT_TRUE(levels) << describe(levels.errors());
    const nlohmann::json* briefings = nullptr;
    for (const PreparedObject& object : (*AssetLibrary::of(world())->scene("GamePlay"))->objects) {
        for (const PreparedComponent& c : object.components)
            if (c.fields.contains("objectiveTexts")) briefings = &c.fields["objectiveTexts"];
    }
    ASSERT_NE(briefings, nullptr);

    std::vector<int> shown;
    const std::vector<RectTransform*> drawn = UiEventSystem::of(world()).drawOrder();
    for (Button* button : world().findObjectsOfType<Button>()) {
        const auto calls = std::ranges::find_if(
            button->onClick.bindings(), [](const EventBinding& b) { return b.op && b.op->name() == "PlayLevel"; });
        if (calls == button->onClick.bindings().end()) continue;
        const int level = calls->argument.asInt();
        shown.push_back(level);
        SCOPED_TRACE("level " + std::to_string(level));
        const Transform* lock = &button->transform().child(0);
        const UiRect card = button->gameObject().getComponent<RectTransform>()->screenRect();

        // What is drawn on the card, its lock left out.
        std::vector<std::string> texts;
        std::vector<std::string> pictures;
        for (const RectTransform* rect : drawn) {
            if (!card.contains(rect->screenRect().center())) continue;
            bool onLock = false;
            for (const Transform* t = &rect->transform(); t; t = t->parent()) onLock = onLock || t == lock;
            if (onLock) continue;
            if (const Text* text = rect->gameObject().getComponent<Text>()) texts.push_back(lower(text->text));
            if (const Image* image = rect->gameObject().getComponent<Image>(); image && !image->picture.empty())
                pictures.push_back(image->picture);
        }
        EXPECT_EQ(pictures, std::vector<std::string>{"mission" + std::to_string(level)});
        EXPECT_NE(std::ranges::find(texts, std::to_string(level)), texts.end()) << "the number";
        const std::string briefing = lower((*briefings)[static_cast<std::size_t>(level)].get<std::string>());
        const bool named = std::ranges::any_of(texts, [&](std::string name) {
            if (name.rfind("the ", 0) == 0) name = name.substr(4);
            return name != std::to_string(level) && briefing.find(name) != std::string::npos;
        });
        EXPECT_TRUE(named) << "no text of the card names the mission of the briefing \"" << briefing << "\"";
    }
    std::ranges::sort(shown);
    EXPECT_EQ(shown, *levels) << "a card for each level the gameplay scene holds, and for no other";
}

// Mission 6 is still to come, its card hidden: winning the fifth opens the seventh, which starts at once.
TEST_F(MenusRoad, WinningTheFifthMissionOpensTheSeventhPastTheOneStillToCome) {
    for (const int unlocked : {5, 6}) {
        SCOPED_TRACE("unlocked " + std::to_string(unlocked));
        SetUp();
        prefs().setInt(C::unlockedLevelPref, unlocked);
        ASSERT_TRUE(world().loadSceneNow("MainMenu")) << loggedLines();
        m_game->runFor(Menus_Script_Handler::kLoadingSeconds + 0.1);
        tap("playButton_new");
        tap("SelectClicked");
        const Menus_Script_Handler& menu = *Menus_Script_Handler::of(world());
        ASSERT_EQ(menu.level.size(), 7u);
        EXPECT_FALSE(menu.level[5]->activeSelf()) << "no card for mission 6 yet";
        const bool open = unlocked == 6;
        EXPECT_EQ(menu.level[6]->transform().child(0).gameObject().activeSelf(), !open) << "mission 7's lock";
        tap("PlayLevel", 7);
        m_game->runFrames(1);
        EXPECT_EQ(scene(), open ? "GamePlay" : "MainMenu");
        EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), open ? 7 : 0);
    }
}

// With --bot: nothing is tapped on the splash; on the menu play, the character shown, the highest open
// level; the mission is played and won; back on the level selection the next level goes through weapon
// selection with the weapon the player has.
TEST_F(MenusRoad, TheScriptedPlayerGoesFromTheSplashThroughLevelOneBackToTheMenuAndIntoLevelTwo) {
    world().addSystem<app::BotDriver>(world());
    ASSERT_TRUE(world().loadSceneNow("Splash")) << loggedLines();
    const int firstCash = C::getCash();
    ASSERT_TRUE(runUntil([&] { return scene() == "GamePlay"; }, 15.0)) << loggedLines();
    EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), 1);
    EXPECT_EQ(prefs().getInt(C::characterPrefs, -1), 0);

    ASSERT_TRUE(runUntil([&] { return scene() == "MainMenu"; }, 200.0)) << "the scripted player wins level 1\n"
                                                                        << loggedLines();
    EXPECT_EQ(prefs().getInt(C::unlockedLevelPref, 0), 2);
    EXPECT_EQ(C::getCash(), firstCash + 500);

    ASSERT_TRUE(runUntil([&] { return scene() == "GamePlay"; }, 15.0)) << loggedLines();
    EXPECT_EQ(prefs().getInt(C::currentLevelPref, 0), 2);
    // Only weapon selection's select stores the equipped weapon: the pistol, owned from the start.
    EXPECT_EQ(prefs().getInt(C::equippedWeapon, 0), WeaponSelectionScript::kFirstSlot);
}

} // namespace
} // namespace df
