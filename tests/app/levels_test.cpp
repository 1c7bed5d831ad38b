// Which levels the gameplay scene holds, read from its mission controller; how they are told; and which of
// them can be played with the stored unlock when the campaign has gaps.
#include "app/levels.h"

#include "app/type_registration.h"
#include "platform/engine/scene_file.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A gameplay scene whose mission controller lists `levels` (a JSON array of references), the level objects
// "a", "b" and "c" beside it.
std::string gameplayScene(const std::string& levels) {
    return R"({"objects": [
      {"@id": "a", "name": "Level A", "active": false}, {"@id": "b", "name": "Level B", "active": false},
      {"@id": "c", "name": "Level C", "active": false},
      {"name": "Holder", "children": [
        {"name": "Mission", "components": [{"type": "Gameplay_Script_Handler", "totalLevels": )" +
           levels + R"(}]}]}]})";
}

TEST(Levels, TheLevelsAreThoseTheMissionControllerNames) {
    app::registerAllTypes(TypeRegistry::global());
    test::TempDir dir{"levels"};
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
        AssetLibrary library(dir.path());
        const Result<std::vector<int>> levels = app::gameplayLevels(library, "GamePlay");
        ASSERT_TRUE(levels) << c.totalLevels << "\n" << describe(levels.errors());
        EXPECT_EQ(*levels, c.levels) << c.totalLevels;
        EXPECT_EQ(app::describeLevels(*levels), c.described) << c.totalLevels;
    }
    EXPECT_EQ(app::describeLevels({2, 3, 5}), "2, 3 and 5");
    EXPECT_EQ(app::describeLevels({1, 2, 3, 4, 5, 7}), "1 to 5 and 7");
    EXPECT_EQ(app::describeLevels({1, 3, 4, 5, 8, 9}), "1, 3 to 5, 8 and 9");

    writeFile(dir / "scenes" / "Empty.json", R"({"objects": [{"name": "Nothing"}]})");
    AssetLibrary library(dir.path());
    const Result<std::vector<int>> none = app::gameplayLevels(library, "Empty");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.errors().front().message(),
              library.displayName("scenes/Empty.json") +
                  ": expected a Gameplay_Script_Handler holding the levels, found none");
    EXPECT_FALSE(app::gameplayLevels(library, "Missing")) << "a scene that is not there";
}

TEST(Levels, TheShippedGameplaySceneHoldsTheLevelsBuiltSoFar) {
    test::ShippedGame game;
    const Result<std::vector<int>> levels = app::gameplayLevels(*AssetLibrary::of(game.world()), "GamePlay");
    ASSERT_TRUE(levels) << describe(levels.errors());
    EXPECT_EQ(*levels, (std::vector<int>{1, 2, 3, 4, 5, 7}));
}

TEST(Levels, WinningTheLastLevelBeforeAGapOpensTheNextOneAfterIt) {
    const std::vector<int> held{1, 2, 4}; // level 3 is not built yet
    const struct {
        int unlocked;
        int level;
        bool open;
    } cases[] = {
        {1, 1, true},  {1, 2, false}, {2, 2, true}, {2, 4, false}, // level 2 still to win
        {3, 4, true},                                              // 2 won: only the missing 3 stands between
        {5, 4, true},  {5, 2, true},                               // everything won
        {1, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::levelOpen(held, c.unlocked, c.level), c.open)
            << "level " << c.level << " with " << c.unlocked << " unlocked";
}

} // namespace
} // namespace df
