// The stand-in splash and level list: the splash moves on to the menu, the menu offers the levels the
// gameplay scene holds, plays the unlocked ones with a click and names them as their briefings do; and how
// the levels the gameplay scene holds are read from its file.
#include "app/menu_placeholders.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/prefs_store.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;
using test::ShippedGame;

// Creates the parent directories first, so a test can write "scenes/GamePlay.json" into an empty
// temporary directory. An existing file is replaced, and the temporary stream closes at the end of
// its statement, so the text is on disk before a library reads it.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII text.
std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A gameplay scene whose mission controller lists `levels` (a JSON array of references), the level objects
// "a", "b" and "c" beside it.
std::string gameplayScene(const std::string& levels) {
    // `levels` is spliced in unquoted, so it must be valid JSON by itself, and the second literal
    // closes every bracket the first leaves open. An entry's index is its level number, which is
    // why the callers put null at index 0.
    return R"({"objects": [
      {"@id": "a", "name": "Level A", "active": false}, {"@id": "b", "name": "Level B", "active": false},
      {"@id": "c", "name": "Level C", "active": false},
      {"name": "Holder", "children": [
        {"name": "Mission", "components": [{"type": "Gameplay_Script_Handler", "totalLevels": )" +
           levels + R"(}]}]}]})";
}

TEST(MenuPlaceholders, SplashMovesOnToTheMenuAfterItsMoment) {
    ShippedGame game;
    ASSERT_EQ(game.world().buildList().front(), "Splash") << "the game opens on the splash";
    ASSERT_TRUE(game.world().loadSceneNow("Splash")) << test::loggedLines();
    // The two runs bracket the change of scene: still on the splash at 1.3 seconds, on the menu by
    // 1.7.
    game.runFor(1.3);
    EXPECT_EQ(game.world().activeSceneName(), "Splash");
    game.runFor(0.4);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu");
}

TEST(MenuPlaceholders, LevelListPlaysOnlyUnlockedLevelsWithAClick) {
    ShippedGame game;
    PrefsStore& prefs = game.world().prefs();
    prefs.setInt(MyGameConstants::unlockedLevelPref, 2);
    MyGameConstants::getCash(); // the first read grants the starting cash
    MyGameConstants::SetCash(1250);
    ASSERT_TRUE(game.world().loadSceneNow("Splash")) << test::loggedLines(); // it brings the sound manager
    ASSERT_TRUE(game.world().loadSceneNow("MainMenu")) << test::loggedLines();
    game.runFrames(2);
    SoundManager_Script* sound = SoundManager_Script::_instance.get();
    ASSERT_NE(sound, nullptr);
    // The reference belongs to the sound manager that came with the splash, so both scenes are
    // loaded before it is taken.
    const AudioSource& click = *sound->source(2);
    ASSERT_EQ(sound->source(0)->clip()->name(), "menu_music");
    EXPECT_TRUE(sound->source(0)->isPlaying());

    EXPECT_EQ(game.component<Text>("Interface/Cash").text, "Cash 1250");
    EXPECT_TRUE(game.component<Button>("Interface/Level 1").interactable());
    EXPECT_TRUE(game.component<Button>("Interface/Level 2").interactable());
    EXPECT_FALSE(game.component<Button>("Interface/Level 3").interactable());

    game.tap("Interface/Level 3");
    game.runFrames(2);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu") << "a locked level does not start";
    // Calling play() goes round the button, so this shows that the list itself refuses a locked
    // level and does not rely on the button being uninteractable.
    game.component<app::LevelList>("Interface").play(3);
    game.runFrames(2);
    EXPECT_EQ(game.world().activeSceneName(), "MainMenu") << "not even when asked for directly";
    EXPECT_EQ(prefs.getInt(MyGameConstants::currentLevelPref, 0), 0);
    EXPECT_FALSE(click.isPlaying()) << "a refused level plays no click";

    game.tap("Interface/Quit");
    EXPECT_TRUE(click.isPlaying());
    EXPECT_TRUE(Device::of(game.world()).quitRequested());
    // Lets the quit click run out; otherwise the click expected after the tap on Level 2 could be
    // the old one still sounding.
    game.runFor(0.5);
    ASSERT_FALSE(click.isPlaying());

    game.tap("Interface/Level 2");
    EXPECT_TRUE(click.isPlaying());
    game.runFrames(1);
    EXPECT_EQ(prefs.getInt(MyGameConstants::currentLevelPref, 0), 2);
    EXPECT_EQ(game.world().activeSceneName(), "GamePlay");
}

TEST(MenuPlaceholders, TheListNamesEachLevelAsItsBriefingDoes) {
    ShippedGame game;
    ASSERT_TRUE(game.world().loadSceneNow("MainMenu")) << test::loggedLines();
    AssetLibrary& library = *AssetLibrary::of(game.world());
    const Result<std::vector<int>> levels = app::gameplayLevels(library, "GamePlay");
    ASSERT_TRUE(levels) << describe(levels.errors());
    // Level 6 is absent, so a level's position in this list is not its number; the loop below
    // looks up labels and briefings by the number itself.
    EXPECT_EQ(*levels, (std::vector<int>{1, 2, 3, 4, 5, 7}));
    const nlohmann::json* briefings = nullptr;
    // The pointer refers to JSON inside the prepared scene, not to a copy. It stays null if no
    // component has the field, and the last match wins if several do.
    for (const PreparedObject& object : (*library.scene("GamePlay"))->objects) {
        for (const PreparedComponent& c : object.components)
            if (c.fields.contains("objectiveTexts")) briefings = &c.fields["objectiveTexts"];
    }
    ASSERT_NE(briefings, nullptr);
    for (int level : *levels) {
        const std::string number = std::to_string(level) + ". ";
        std::string label = game.component<Text>("Interface/Level " + std::to_string(level) + "/Label").text;
        // rfind with position 0 is a prefix test: level 4's label has to begin with "4. ". It is
        // an ASSERT because the substr below cuts off that many characters unseen.
        ASSERT_EQ(label.rfind(number, 0), 0u) << label;
        label = lower(label.substr(number.size()));
        // The article is dropped so that only the name has to occur in the briefing: a label "2.
        // The Bridge" would be searched for as "bridge".
        if (label.rfind("the ", 0) == 0) label = label.substr(4);
        const std::string briefing = lower((*briefings)[static_cast<std::size_t>(level)].get<std::string>());
        EXPECT_NE(briefing.find(label), std::string::npos)
            << "level " << level << " is listed as \"" << label << "\" but briefed as \"" << briefing << "\"";
    }
}

TEST(MenuPlaceholders, TheLevelsAreThoseTheMissionControllerNames) {
    // No shipped game is started in this test, so the component types named in the scene files are
    // registered here, before a library reads them.
    app::registerAllTypes(TypeRegistry::global());
    test::TempDir dir{"levels"};
    // A null entry is a level the scene does not hold, and the levels after it keep their numbers:
    // [null, "@a", null, "@c"] gives 1 and 3, not 1 and 2. A list with nothing but null is a
    // valid, empty result.
    const struct {
        std::string totalLevels;
        std::vector<int> levels;
        std::string described;
    } cases[] = {
        {R"([null, "@a", "@b", "@c"])", {1, 2, 3}, "1 to 3"},
        {R"([null, "@a", null, "@c"])", {1, 3}, "1 and 3"},
        {R"([null, null, "@b", "@c"])", {2, 3}, "2 and 3"},
        {R"([null, "@a"])", {1}, "1"},
        {R"([null])", {}, "none"},
    };
    for (const auto& c : cases) {
        writeFile(dir / "scenes" / "GamePlay.json", gameplayScene(c.totalLevels));
        // The same file is rewritten for each case, so each gets a new library that has nothing
        // left over from the case before.
        AssetLibrary library(dir.path());
        const Result<std::vector<int>> levels = app::gameplayLevels(library, "GamePlay");
        ASSERT_TRUE(levels) << c.totalLevels << "\n" << describe(levels.errors());
        EXPECT_EQ(*levels, c.levels) << c.totalLevels;
        EXPECT_EQ(app::describeLevels(*levels), c.described) << c.totalLevels;
    }
    // Only runs of three or more shorten to "x to y"; a pair stays two numbers. So {1, 3, 4, 5, 8,
    // 9} becomes the parts 1, 3 to 5, 8, 9, joined by commas with "and" before the last.
    EXPECT_EQ(app::describeLevels({2, 3, 5}), "2, 3 and 5");
    EXPECT_EQ(app::describeLevels({1, 2, 3, 4, 5, 7}), "1 to 5 and 7");
    EXPECT_EQ(app::describeLevels({1, 3, 4, 5, 8, 9}), "1, 3 to 5, 8 and 9");

    writeFile(dir / "scenes" / "Empty.json", R"({"objects": [{"name": "Nothing"}]})");
    AssetLibrary library(dir.path());
    const Result<std::vector<int>> none = app::gameplayLevels(library, "Empty");
    // A scene without a mission controller is an error, unlike a controller that lists no levels,
    // which succeeded above with an empty vector.
    ASSERT_FALSE(none);
    EXPECT_EQ(none.errors().front().message(),
              library.displayName("scenes/Empty.json") +
                  ": expected a Gameplay_Script_Handler holding the levels, found none");
    EXPECT_FALSE(app::gameplayLevels(library, "Missing")) << "a scene that is not there";
}

// A gameplay scene holding levels 1, 2 and 4 (3 is not built yet) and a menu with a button for each of 1 to 4.
class GappedLevelList : public ::testing::Test {
protected:
    void SetUp() override {
        app::registerAllTypes(TypeRegistry::global());
        log::setEcho(false);
        writeFile(dir / "build.json", R"({"scenes": ["MainMenu", "GamePlay"]})");
        // The letters do not follow the numbers here: "@c", the object called Level C, sits at
        // index 4 and is therefore level 4.
        writeFile(dir / "scenes" / "GamePlay.json", gameplayScene(R"([null, "@a", "@b", null, "@c"])"));
        std::string buttons, refs;
        // Builds two lists in step: the button objects with ids l1 to l4, and the references
        // "@l1:Button" to "@l4:Button" that point at them. Level n ends up at index n - 1 of
        // levelButtons.
        for (int n = 1; n <= 4; ++n) {
            buttons += std::string(n > 1 ? "," : "") + R"({"@id": "l)" + std::to_string(n) + R"(", "name": "Level )" +
                       std::to_string(n) + R"(", "components": [{"type": "RectTransform"}, {"type": "Button"}]})";
            refs += std::string(n > 1 ? "," : "") + R"("@l)" + std::to_string(n) + R"(:Button")";
        }
        writeFile(dir / "scenes" / "MainMenu.json",
                  R"({"objects": [{"name": "Interface", "components": [{"type": "Canvas"},
                     {"type": "LevelList", "levelButtons": [)" +
                      refs + R"(]}], "children": [)" + buttons + "]}]}");
    }
    // The bound store lives inside `world`, which is destroyed with the fixture after TearDown, so
    // it is unbound while it still exists.
    void TearDown() override { MyGameConstants::bindStore(nullptr); }

    // The menu opened with `unlocked` stored; the list.
    app::LevelList& openMenu(int unlocked) {
        // The world goes before the library is replaced, because its scene resolver came from that
        // library. Any list returned by an earlier call is dangling from here on.
        world.reset();
        library = std::make_unique<AssetLibrary>(dir.path());
        world = std::make_unique<World>(WorldOptions{.sceneResolver = library->resolver()});
        library->attach(*world);
        MyGameConstants::bindStore(&world->prefs());
        // Stored before the scene loads, so the list finds the value from its first frame; the
        // single step below then lets it run before a test looks at it.
        world->prefs().setInt(MyGameConstants::unlockedLevelPref, unlocked);
        EXPECT_TRUE(world->loadSceneNow("MainMenu")) << test::loggedLines();
        world->step(1.0f / 60);
        return *world->findObjectsOfType<app::LevelList>().front();
    }
    const Button& button(app::LevelList& list, int level) { return *list.levelButtons[level - 1]; }

    // Members are destroyed in reverse order: the world first, then the library it resolves scenes
    // through, then the directory the library reads.
    test::TempDir dir{"menu"};
    std::unique_ptr<AssetLibrary> library;
    std::unique_ptr<World> world;
};

TEST_F(GappedLevelList, TheListHidesLevelsTheGameplaySceneDoesNotHold) {
    app::LevelList& list = openMenu(5); // every level of the campaign won
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(button(list, n).gameObject().activeSelf(), n != 3) << "level " << n;
    list.play(3);
    // 0 is only the fallback for a missing value, so reading it back shows that the refused play()
    // stored no current level.
    EXPECT_EQ(world->prefs().getInt(MyGameConstants::currentLevelPref, 0), 0) << "a level the scene lacks is refused";
    list.play(2);
    EXPECT_EQ(world->prefs().getInt(MyGameConstants::currentLevelPref, 0), 2);
}

TEST_F(GappedLevelList, WinningTheLastLevelBeforeAGapOpensTheNextOneAfterIt) {
    app::LevelList& list = openMenu(2);
    EXPECT_TRUE(button(list, 2).interactable());
    EXPECT_FALSE(button(list, 4).interactable()) << "level 2 is still to win";
    list.play(4);
    EXPECT_EQ(world->prefs().getInt(MyGameConstants::currentLevelPref, 0), 0);

    // This destroys the world that `list` belongs to, hence the new reference. With 3 stored,
    // level 4 is above the unlocked number, yet it opens because the scene holds nothing between 2
    // and 4.
    app::LevelList& after = openMenu(3); // level 2 won: 3 would be next, and the scene lacks it
    EXPECT_TRUE(button(after, 4).interactable());
    after.play(4);
    EXPECT_EQ(world->prefs().getInt(MyGameConstants::currentLevelPref, 0), 4);
}

} // namespace
} // namespace df
