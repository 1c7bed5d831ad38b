// The scripted player taps through a small main menu as a person would: nothing while the loading overlay
// covers it, then play, select on the character shown, the highest level whose lock is hidden and, for a
// level that goes through weapon selection, select (back to the owned weapon first when the one shown is
// not owned). Its buttons are named so that nothing but the operations they call can lead it. Left out of
// the menus, it taps nothing there.
#include "app/app.h"
#include "app/bot_driver.h"
#include "app/type_registration.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "progress/my_game_constants.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace df {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using C = MyGameConstants;

constexpr float kStep = 1.0f / 60.0f;

json rect(float x, float y, float w, float h) {
    return {{"type", "RectTransform"},
            {"anchorMin", {0.5, 0.5}},
            {"anchorMax", {0.5, 0.5}},
            {"anchoredPosition", {x, y}},
            {"sizeDelta", {w, h}}};
}
json fullScreen() {
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
}
json canvas(int sortOrder) {
    return {{"type", "Canvas"},
            {"referenceResolution", {1280, 720}},
            {"matchWidthOrHeight", 0.5},
            {"sortOrder", sortOrder}};
}
json binding(const std::string& target, const std::string& op) { return {{"target", target}, {"op", op}}; }
json binding(const std::string& target, const std::string& op, const json& arg) {
    return {{"target", target}, {"op", op}, {"arg", arg}};
}
json button(const std::string& id, const std::string& name, float x, float y, json onClick,
            json children = json::array()) {
    return {{"@id", id},
            {"name", name},
            {"components",
             {rect(x, y, 160, 80),
              {{"type", "Image"}, {"raycastTarget", true}},
              {{"type", "Button"}, {"onClick", std::move(onClick)}}}},
            {"children", std::move(children)}};
}

// Lists are written as json::array: a braced list of one json value is that value itself to some compilers.
// The menu: a main panel with play; a character screen with select; a level selection of four cards, each
// with its lock as its first child (level 3's card hidden, as for a level the game does not hold yet),
// drawn over the character screen without covering its select; a weapon selection with two weapons, its
// arrows and select; and the loading overlay, over everything for the menu's first seconds.
std::string menuScene() {
    json levels = json::array();
    json levelRefs = json::array();
    for (int n = 1; n <= 4; ++n) {
        const std::string id = "l" + std::to_string(n);
        json lock = {{"name", "Lock"}, {"components", json::array({rect(0, 0, 40, 40), {{"type", "Image"}, {"sprite", "Lock"}}})}};
        json card = button(id, "Card " + std::string(1, static_cast<char>('A' + n - 1)), -450.0f + 220.0f * n, 250,
                           json::array({binding("@menu:Menus_Script_Handler", "PlayLevel", n)}), json::array({lock}));
        if (n == 3) card["active"] = false;
        levels.push_back(card);
        levelRefs.push_back("@" + id);
    }
    json weaponModels = {{"name", "Models"},
                         {"children",
                          {{{"@id", "w0"}, {"name", "Gun A"}, {"active", false}},
                           {{"@id", "w1"}, {"name", "Gun B"}, {"active", false}}}}};
    json menu = {{"@id", "menu"}, {"name", "Menu"}};
    menu["components"] = {canvas(0),
                          {{"type", "Menus_Script_Handler"},
                           {"loadingScreenObject", "@loading"},
                           {"main_menu_screen", "@main"},
                           {"level_selection", "@levels"},
                           {"WeaponSelection", "@weapons"},
                           {"level", levelRefs}}};
    json panel = {{"@id", "main"}, {"name", "Panel"}, {"components", json::array({fullScreen()})}};
    panel["children"] = json::array({button(
        "play", "Big Green", 0, 0,
        json::array({binding("@menu:Menus_Script_Handler", "playButton_new"), binding("@characters", "SetActive", true)}))});
    menu["children"] = json::array({panel});

    json characters = {{"@id", "characters"}, {"name", "Characters"}};
    characters["components"] = {
        fullScreen(), {{"type", "RobotSelectionHandler"}, {"selectButton", "@choose"}, {"buyButton", "@buy"}}};
    characters["children"] = {
        button("choose", "Thumb", 0, -250, json::array({binding("@characters:RobotSelectionHandler", "SelectClicked")})),
        button("buy", "Wallet", 300, -250, json::array({binding("@characters:RobotSelectionHandler", "BuyClicked")}))};
    json characterCanvas = {{"name", "Character Canvas"}, {"components", json::array({canvas(10)})}};
    characterCanvas["children"] = json::array({characters});

    json levelSelection = {{"@id", "levels"}, {"name", "Levels"}, {"active", false}};
    levelSelection["components"] = json::array({canvas(20)});
    levelSelection["children"] = levels;

    json weapons = {{"@id", "weapons"}, {"name", "Weapons"}, {"active", false}};
    weapons["components"] = {canvas(30),
                             {{"type", "WeaponSelectionScript"},
                              {"_weapons", {"@w0", "@w1"}},
                              {"_selectImage", "@select"},
                              {"_buyImage", "@wbuy"},
                              {"_loadingObject", "@loading"},
                              {"_prices", {0, 2200}}}};
    const std::string script = "@weapons:WeaponSelectionScript";
    weapons["children"] = {button("select", "Go", 0, -100, json::array({binding(script, "SelectButtonPressed")})),
                           button("wbuy", "Pay", 0, -100, json::array({binding(script, "BuyWeapon")})),
                           button("left", "West", -400, 0, json::array({binding(script, "LeftButtonPressed")})),
                           button("right", "East", 400, 0, json::array({binding(script, "RightButtonPressed")}))};

    json loading = {{"@id", "loading"}, {"name", "Loading"}};
    loading["components"] = {canvas(60), fullScreen(), {{"type", "Image"}, {"raycastTarget", true}}};

    json objects = {menu, characterCanvas, levelSelection, weaponModels, weapons, loading};
    return json{{"objects", objects}}.dump();
}

class MenuBotTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        app::registerAllTypes(TypeRegistry::global());
    }
    void TearDown() override {
        world.reset();
        library.reset();
        C::bindStore(nullptr);
    }
    // A fresh run of the game on the menu, with `unlocked` levels stored and the scripted player playing.
    void open(int unlocked, bool playsMenus = true) {
        TearDown();
        log::clearCaptured();
        write(dir / "build.json", R"({"scenes": ["Splash", "MainMenu", "GamePlay"]})");
        write(dir / "scenes" / "Splash.json", R"({"objects": []})");
        write(dir / "scenes" / "GamePlay.json", R"({"objects": [{"name": "Mission"}]})");
        write(dir / "scenes" / "MainMenu.json", menuScene());
        library = std::make_unique<AssetLibrary>(dir.path());
        world = std::make_unique<World>(WorldOptions{
            .seed = 1, .buildList = {"Splash", "MainMenu", "GamePlay"}, .sceneResolver = library->resolver()});
        library->attach(*world);
        app::addEngineSystems(*world, test::kShippedAssets, false);
        C::bindStore(&world->prefs());
        world->addSystem<app::BotDriver>(*world, playsMenus);
        world->prefs().setInt(C::unlockedLevelPref, unlocked);
        ASSERT_TRUE(world->loadSceneNow("MainMenu")) << test::loggedLines();
    }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void runFor(double seconds) {
        for (int n = static_cast<int>(seconds / kStep); n > 0 && world->activeSceneName() != "GamePlay"; --n)
            world->step(kStep);
    }
    // The names of the buttons the scripted player tapped, in order.
    static std::vector<std::string> taps() {
        std::vector<std::string> names;
        const std::string mark = "the scripted player taps \"";
        for (const LogLine& line : log::captured()) {
            const std::size_t at = line.text.find(mark);
            if (at == std::string::npos) continue;
            const std::size_t from = at + mark.size();
            names.push_back(line.text.substr(from, line.text.find('"', from) - from));
        }
        return names;
    }

    test::TempDir dir{"menu_bot"};
    std::unique_ptr<AssetLibrary> library;
    std::unique_ptr<World> world;
};

TEST_F(MenuBotTest, TapsFromPlayToTheHighestOpenLevelAndThroughWeaponSelection) {
    const struct {
        int unlocked;
        int level;                     // the level that starts
        std::vector<std::string> taps; // the buttons tapped on the way
    } cases[] = {
        // Level 1 starts at once; 2 goes through weapon selection, which opens on the weapon after the
        // equipped one, not owned: the player goes back to the owned one and selects it. Level 4's lock
        // still shows.
        {1, 1, {"Big Green", "Thumb", "Card A"}},
        {2, 2, {"Big Green", "Thumb", "Card B", "West", "Go"}},
        // Level 2 won: level 3's card is hidden (still to come), so level 4 is the highest open one and
        // starts at once.
        {3, 4, {"Big Green", "Thumb", "Card D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked));
        ASSERT_NO_FATAL_FAILURE(open(c.unlocked));

        runFor(4.8);
        EXPECT_TRUE(taps().empty()) << "the loading overlay covers the menu";
        runFor(20.0);
        ASSERT_EQ(world->activeSceneName(), "GamePlay") << test::loggedLines();
        EXPECT_EQ(taps(), c.taps);
        EXPECT_EQ(world->prefs().getInt(C::currentLevelPref, 0), c.level);
        EXPECT_EQ(world->prefs().getInt(C::characterPrefs, -1), 0) << "the character shown was selected";
        EXPECT_EQ(world->prefs().getInt(C::equippedWeapon, 0), c.level == 2 ? 2 : 0)
            << "weapon selection stores the owned weapon it selects";
    }
}

// A run of one mission leaves the menu it comes back to alone.
TEST_F(MenuBotTest, LeftOutOfTheMenusItTapsNothingThere) {
    ASSERT_NO_FATAL_FAILURE(open(2, false));
    runFor(20.0);
    EXPECT_EQ(world->activeSceneName(), "MainMenu");
    EXPECT_TRUE(taps().empty());
}

} // namespace
} // namespace df
