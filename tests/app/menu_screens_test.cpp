// The shipped main menu's character, weapon and store screens, played through their controls as a person
// taps them: the commandos and weapons on the turntable, buying and selecting, skins on the weapon model,
// the store over the weapon panel; and, at the smallest and the widest phone screens, every control of a
// screen inside the window and clear of the others.
#include "menus/menu_showcase.h"
#include "menus/menus_script_handler.h"
#include "menus/robot_selection_handler.h"
#include "menus/store_handler_script.h"
#include "menus/weapon_selection_script.h"
#include "platform/anim/animation.h"
#include "platform/engine/prefs_store.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_event_system.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace df {
namespace {

using C = MyGameConstants;
using test::ShippedGame;

constexpr const char* kCharacterScreen = "Character Selection Canvas/Character Selection";
constexpr const char* kWeaponScreen = "Weapon Selection Canvas/Weapon Selection";
constexpr const char* kStore = "Store Canvas/Store";

// The menu loaded with `cash` and the first levels open, past its loading overlay.
void openMenu(ShippedGame& game, int cash, int unlocked = 3) {
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(C::unlockedLevelPref, unlocked);
    C::getCash();
    C::SetCash(cash);
    ASSERT_TRUE(game.world().loadSceneNow("MainMenu")) << test::loggedLines();
    game.runFor(Menus_Script_Handler::kLoadingSeconds + 0.2);
}

constexpr float kSlack = 0.5f; // pixels of rounding

bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

std::string describe(const UiRect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + ")";
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool showing(ShippedGame& game, std::string_view path) { return game.object(path).activeInHierarchy(); }

TEST(MenuScreens, CharacterScreenTurnsEachCommandoOnTheStandAndSellsAndSelectsThem) {
    ShippedGame game;
    openMenu(game, 2200);
    game.tapCalling("playButton_new");
    RobotSelectionHandler* screen = RobotSelectionHandler::of(game.world());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->gameObject().activeInHierarchy()) << "play opens the character screen";
    ASSERT_EQ(screen->robotSprites.size(), 4u);

    // The four commandos in the order the missions read "characterPrefs": one shown at a time, on the stand.
    const char* order[] = {"Ranger", "Scout", "Urban", "Elite"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) game.tapCalling("ArrowClicked", Argument(false));
        for (int j = 0; j < 4; ++j) {
            const GameObject& model = *screen->robotSprites[j].get();
            EXPECT_EQ(model.activeInHierarchy(), i == j) << "character " << j << " with " << i << " shown";
            EXPECT_NE(model.name().find(order[j]), std::string::npos) << model.name();
            // The commando template turns on the stand under its name.
            const Transform* figure = model.transform().find(std::string("Turntable/Commando") + order[j]);
            ASSERT_NE(figure, nullptr) << model.name();
            // Drawn from its model file, with the bones the turntable's figure is animated by, once shown.
            const ModelRenderer* body = figure->gameObject().getComponent<ModelRenderer>();
            ASSERT_NE(body, nullptr) << model.name();
            if (i == j) {
                EXPECT_NE(body->data(), nullptr) << "the model of " << model.name() << " loads";
                EXPECT_NE(figure->find("Hips/Spine/Chest/Neck/Head"), nullptr) << model.name();
            }
            EXPECT_NE(model.transform().find("Turntable")->gameObject().getComponent<Animation>(), nullptr);
            EXPECT_EQ(model.transform().find("Name")->gameObject().getComponent<TextMesh>()->text,
                      upper(order[j]));
        }
    }
    EXPECT_THROW(game.buttonCalling("ArrowClicked", Argument(false)), std::runtime_error) << "no arrow past Elite";

    // Back to the Scout, bought with exactly its price through the confirmation, then selected.
    for (int i = 0; i < 2; ++i) game.tapCalling("ArrowClicked", Argument(true));
    // The price shows with the buy control; an owned commando reads "OWNED" in its place.
    const std::string offer = std::string(kCharacterScreen) + "/Offer/Offer Fill/";
    EXPECT_EQ(game.component<Text>(offer + "Buy Button/Price").text, "2200");
    EXPECT_TRUE(showing(game, offer + "Buy Button/Price"));
    EXPECT_FALSE(showing(game, offer + "Select Button/Owned"));
    game.tapCalling("BuyClicked");
    game.tapCalling("YesClicked");
    EXPECT_EQ(game.world().prefs().getInt(C::robot1, 0), 1);
    EXPECT_EQ(game.world().prefs().getInt(C::cashPref, -1), 0);
    game.tapCalling("OkButtonClicked", Argument(false));
    EXPECT_FALSE(showing(game, offer + "Buy Button/Price"));
    EXPECT_TRUE(showing(game, offer + "Select Button/Owned"));
    game.tapCalling("SelectClicked");
    EXPECT_EQ(game.world().prefs().getInt(C::characterPrefs, -1), 1);
    EXPECT_TRUE(Menus_Script_Handler::of(game.world())->level_selection->activeInHierarchy());
}

TEST(MenuScreens, TheMainMenuStandShowsTheChosenCommandoWhileThePanelShows) {
    ShippedGame game;
    game.world().prefs().setInt(C::prev_robot, 2);
    openMenu(game, 0);
    const MenuShowcase& showcase = game.component<MenuShowcase>("Showcase");
    ASSERT_EQ(showcase.figures.size(), 4u);
    const auto shownFigures = [&] {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (showcase.figures[i]->activeInHierarchy()) shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(shownFigures(), std::vector<int>{2}) << "the chosen Urban on the stand";
    EXPECT_NE(showcase.figures[2]->transform().find("CommandoUrban"), nullptr);

    // The character screen has the stand to itself; back on the main menu the newly chosen one shows.
    game.tapCalling("playButton_new");
    game.runFor(0.1);
    EXPECT_TRUE(shownFigures().empty());
    game.world().prefs().setInt(C::prev_robot, 0);
    game.tapCalling("BackClicked");
    game.runFor(0.1);
    EXPECT_EQ(shownFigures(), std::vector<int>{0});
}

TEST(MenuScreens, WeaponScreenShowsTheKitWeaponsWithTheirSkinsAndEquipsTheBoughtOne) {
    ShippedGame game;
    openMenu(game, 2200);
    game.tapCalling("playButton_new");
    game.tapCalling("SelectClicked");
    game.tapCalling("PlayLevel", Argument(2));
    ASSERT_TRUE(showing(game, kWeaponScreen)) << "level 2 opens weapon selection";
    EXPECT_FALSE(showing(game, kCharacterScreen)) << "the commando leaves the stand to the weapon";
    const GameObject& levels = *Menus_Script_Handler::of(game.world())->level_selection.get();
    EXPECT_FALSE(levels.activeInHierarchy()) << "the level selection makes way for the weapon on the stand";
    const WeaponSelectionScript& weapons = game.component<WeaponSelectionScript>(kWeaponScreen);

    // Opens on the shotgun, the weapon after the equipped pistol: its model, plate and skins alone showing.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(weapons._weapons[k]->activeInHierarchy(), k == 1) << "weapon " << k;
        EXPECT_EQ(weapons._skinsParents[k]->activeInHierarchy(), k == 1) << "skins " << k;
        ASSERT_NE(weapons._gunsMaterial[k].get(), nullptr);
        EXPECT_TRUE(weapons._gunsMaterial[k]->gameObject().transform().isChildOf(weapons._weapons[k]->transform()))
            << "the skin goes on weapon " << k << "'s own model";
    }
    EXPECT_EQ(game.component<Text>(std::string(kWeaponScreen) + "/Weapon Panel/Name Plates/Name 1").text, "PUMP SHOTGUN");
    EXPECT_EQ(weapons._gunsMaterial[1]->material.texture, "planks");

    // A locked skin's entry is covered by its lock, which asks for the video instead.
    EXPECT_THROW(game.buttonCalling("TextureChange", Argument(1)), std::runtime_error);
    EXPECT_NO_THROW(game.buttonCalling("WatchVideoForSkin", Argument(1)));

    // Back to the level selection and in again, through weapon selection.
    game.tap(std::string(kWeaponScreen) + "/Weapon Panel/Back Button");
    EXPECT_FALSE(showing(game, kWeaponScreen));
    EXPECT_TRUE(levels.activeInHierarchy());
    game.tapCalling("PlayLevel", Argument(2));
    ASSERT_TRUE(showing(game, kWeaponScreen));

    // Bought with exactly its price, then equipped: slot 3 is the kit's shotgun, and the mission loads.
    game.tapCalling("BuyWeapon");
    EXPECT_EQ(game.world().prefs().getInt(C::weaponKey(3), 0), 1);
    game.tapCalling("SelectButtonPressed");
    EXPECT_EQ(game.world().prefs().getInt(C::equippedWeapon, 0), 3);
    game.runFrames(2);
    EXPECT_EQ(game.world().activeSceneName(), "GamePlay");
}

TEST(MenuScreens, UnlockedSkinGoesOnTheWeaponModelAndStaysChosen) {
    ShippedGame game;
    game.world().prefs().setInt(C::weaponTextureKey(2, 2), 1); // the pistol's third skin, unlocked
    game.world().prefs().setInt(C::equippedWeapon, 7);         // so the screen opens on the pistol
    openMenu(game, 10);
    GameObject& screen = game.object(kWeaponScreen);
    screen.setActive(true);
    game.runFrames(1);
    const WeaponSelectionScript& weapons = *screen.getComponent<WeaponSelectionScript>();
    ASSERT_TRUE(weapons._weapons[0]->activeInHierarchy());
    game.tapCalling("TextureChange", Argument(2));
    EXPECT_EQ(weapons._gunsMaterial[0]->material.texture, "carbon");
    EXPECT_EQ(game.world().prefs().getInt(C::weaponTextureEquippedKey(2), -1), 2);
    EXPECT_THROW(game.buttonCalling("TextureChange", Argument(1)), std::runtime_error) << "skin 1 stays locked";
}

TEST(MenuScreens, StoreOpensOverTheWeaponPanelSellsDoubleHealthAndGivesThePanelBack) {
    ShippedGame game;
    openMenu(game, 1001);
    game.object(kWeaponScreen).setActive(true);
    game.runFrames(1);
    const WeaponSelectionScript& weapons = game.component<WeaponSelectionScript>(kWeaponScreen);
    const GameObject& display = weapons._weapons[1]->transform().parent()->gameObject();
    game.tapCalling("onStoreClick", Argument(true));
    ASSERT_TRUE(showing(game, kStore));
    EXPECT_FALSE(display.activeInHierarchy()) << "the store covers the weapon model";

    EXPECT_EQ(game.component<Text>(std::string(kStore) + "/Store Panel/Store Panel Fill/Cash/Amount").text, "1001");
    game.tapCalling("DoubleHealth");
    EXPECT_EQ(game.world().prefs().getInt(C::healthFactor, 1), StoreHandlerScript::kDoubleHealthFactor);
    EXPECT_EQ(C::getCash(), 1);
    EXPECT_THROW(game.buttonCalling("DoubleHealth"), std::runtime_error) << "bought once, the control goes";
    game.tapCalling("WarningDialogue", Argument(false));
    game.tapCalling("Buy3Gernades");
    EXPECT_EQ(game.world().prefs().getInt(C::gernadesQuantity, 0), 0) << "1 cash buys no grenades";
    game.tapCalling("WarningDialogue", Argument(false));

    game.tapCalling("onStoreClick", Argument(false));
    EXPECT_FALSE(showing(game, kStore));
    EXPECT_TRUE(display.activeInHierarchy());
    EXPECT_NO_THROW(game.buttonCalling("BuyWeapon"));
}

// Each screen, and each of its dialogs over it, at the smallest, the reference and the widest phone: all it
// draws is on the screen, no control overlaps another control or a text that is not its own caption, no
// two texts overlap, and each control takes a tap at its centre.
TEST(MenuScreens, ScreensFitFromTheSmallestToTheWidestPhone) {
    struct Case {
        const char* screen;
        const char* dialog; // shown over the screen, or null
    };
    const Case cases[] = {{kCharacterScreen, nullptr},
                          {kWeaponScreen, nullptr},
                          {kStore, nullptr},
                          {kCharacterScreen, "Confirmation Dialog"},
                          {kCharacterScreen, "Purchase Dialog"},
                          {kWeaponScreen, "Not Enough Cash Dialog"},
                          {kStore, "Message Dialog"}};
    ShippedGame game;
    openMenu(game, 10);
    UiEventSystem& ui = UiEventSystem::of(game.world());
    for (const glm::vec2 size : {glm::vec2(800, 480), glm::vec2(1280, 720), glm::vec2(2340, 1080)}) {
        ui.setScreenSize(size);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.screen) + (c.dialog ? std::string(" + ") + c.dialog : "") + " at " +
                         std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
            GameObject& screen = game.object(c.screen);
            screen.setActive(true);
            GameObject* dialog = c.dialog ? &game.object(std::string(c.screen) + "/" + c.dialog) : nullptr;
            if (dialog) dialog->setActive(true);
            game.runFrames(1);
            const GameObject& top = dialog ? *dialog : screen;

            std::vector<const RectTransform*> controls;
            std::vector<const RectTransform*> texts;
            for (const RectTransform* element : ui.drawOrder()) {
                if (!element->gameObject().transform().isChildOf(top.transform()) && &element->gameObject() != &top)
                    continue;
                const UiRect r = element->screenRect();
                EXPECT_TRUE(r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= size.x + kSlack &&
                            r.max.y <= size.y + kSlack)
                    << element->gameObject().name() << " reaches off the screen: " << describe(r);
                const Button* button = element->gameObject().getComponent<Button>();
                if (button && button->isActiveAndEnabled()) controls.push_back(element);
                if (element->gameObject().getComponent<Text>()) texts.push_back(element);
            }
            ASSERT_FALSE(controls.empty());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    EXPECT_FALSE(overlap(texts[i]->screenRect(), texts[j]->screenRect()))
                        << "the texts \"" << texts[i]->gameObject().getComponent<Text>()->text << "\" and \""
                        << texts[j]->gameObject().getComponent<Text>()->text << "\" overlap";
                }
            }
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const GameObject& a = controls[i]->gameObject();
                // A locked skin's lock is a control over its entry's control, and takes its taps.
                const Selectable* hit = ui.controlAt(controls[i]->screenRect().center());
                EXPECT_TRUE(hit == static_cast<const Selectable*>(a.getComponent<Button>()) || (hit && hit->gameObject().transform().isChildOf(a.transform())))
                    << a.name() << " does not take a tap at its centre";
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const GameObject& b = controls[j]->gameObject();
                    if (b.transform().isChildOf(a.transform()) || a.transform().isChildOf(b.transform())) continue;
                    EXPECT_FALSE(overlap(controls[i]->screenRect(), controls[j]->screenRect()))
                        << a.name() << " overlaps " << b.name();
                }
                for (const RectTransform* text : texts) {
                    // A control's own caption, or a control inside a text's area (none are), belongs to it.
                    if (text->gameObject().transform().isChildOf(a.transform())) continue;
                    EXPECT_FALSE(overlap(controls[i]->screenRect(), text->screenRect()))
                        << a.name() << " overlaps the text " << text->gameObject().name() << " \""
                        << text->gameObject().getComponent<Text>()->text << "\"";
                }
            }
            if (dialog) dialog->setActive(false);
            screen.setActive(false);
            game.runFrames(1);
        }
    }
}

} // namespace
} // namespace df
