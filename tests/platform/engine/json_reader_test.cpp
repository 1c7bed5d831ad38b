// Hostile JSON: duplicate keys, numbers beyond a double and nesting deeper than the readers go are each one
// clear error naming the file and the place, from the parser, from every reader of the game's files and from
// the asset check alike; and an error message never writes out a huge value to find that it is too long.
#include "platform/engine/json_reader.h"

#include "platform/anim/anim_types.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/pose_clip.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/sound_recipe.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/build_list.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/input/input_map.h"
#include "platform/input/input_types.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace df {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The exact final size is reserved first, so even 100,000 repetitions are appended without the
// buffer growing. A count of zero gives an empty string, and repeat("/a", 3) gives "/a/a/a".
std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// `inner` inside `depth` arrays.
std::string nestedArrays(std::size_t depth, std::string_view inner) {
    // With an empty `inner` the innermost pair is an empty array, so the text still holds `depth`
    // arrays: a depth of 2 gives "[[]]", or "[[1]]" around a 1.
    return repeat("[", depth) + std::string(inner) + repeat("]", depth);
}

// `inner` as the value of "a" in `depth` objects.
std::string nestedObjects(std::size_t depth, std::string_view inner) {
    // Only the keys repeat across levels, never inside one object, so these texts trip the depth
    // rule and not the duplicate rule unless `inner` adds a duplicate itself.
    return repeat("{\"a\":", depth) + std::string(inner) + repeat("}", depth);
}

// One bad document and the fields its single error must carry. `location` takes two forms: a JSON
// pointer where the fault belongs to a value, and a line and column where nesting went too deep.
// `name` is only used to label failures.
struct HostileText {
    std::string name;
    std::string text;
    std::string location, expected, found;
};

// These are compared whole with the reader's own wording, so a change of phrase there has to be
// made here too. The 128 is spelled out, as are the columns worked out from it below, while other
// tests use kMaxJsonDepth: changing the limit means changing all of them.
const std::string kTwice = "each key once in an object";
const std::string kDouble = "a number within the range of a double";
const std::string kDeep = "arrays and objects nested at most 128 deep";

TEST(ParseJson, HostileTextIsOneClearErrorAtItsPlace) {
    // Lines and columns count from 1, so with 128 levels allowed the 129th bracket of a one-line
    // text sits at column 129. Pointers escape "/" as "~1" and "~" as "~0", which turns the keys
    // "a/b" and "x~" into "/a~1b/x~0". In the last case the first real array opens at column 22,
    // inside one object; 127 arrays fit, and the next is at column 149. Brackets counted inside
    // the string would move that place.
    std::vector<HostileText> cases = {
        {"duplicate key at the top", R"({"zz":1,"zz":2})", "/zz", kTwice, "\"zz\" a second time"},
        {"duplicate key in an array element", R"([{"k":1,"k":[2]}])", "/0/k", kTwice, "\"k\" a second time"},
        {"duplicate key with an escaped name", R"({"a/b":{"x~":1,"x~":2}})", "/a~1b/x~0", kTwice,
         "\"x~\" a second time"},
        {"1e999 in an object", R"({"objects": [{"x": 1e999}]})", "/objects/0/x", kDouble, "1e999"},
        {"-1e400 in an array", "[0, [1, -1e400]]", "/1/1", kDouble, "-1e400"},
        {"-1e400 alone", "-1e400", "", kDouble, "-1e400"},
        {"arrays 100,000 deep", nestedArrays(100000, ""), "line 1, column 129", kDeep, "one level more"},
        {"one level past the limit", nestedArrays(129, "1"), "line 1, column 129", kDeep, "one level more"},
        {"objects 100,000 deep, one a line", repeat("{\"a\":\n", 100000) + "1" + repeat("}", 100000),
         "line 129, column 1", kDeep, "one level more"},
        {"deep after a string holding brackets and quotes", R"({"s": "]}\"]}", "t": )" + nestedArrays(200, ""),
         "line 1, column 149", kDeep, "one level more"},
    };
    // The parser's frames grow by doubling: a duplicate key where they are full is where a held reference
    // to the innermost frame would dangle.
    for (std::size_t frames : {2u, 4u, 8u, 16u, 64u, 128u}) {
        // The innermost object is itself a frame, hence the `frames - 1` wrappers: 2 frames give
        // {"a":{"zz":1,"zz":2}} and the location "/a/zz". With 128 frames the text is exactly at
        // the limit, so the duplicate is still the error reported.
        cases.push_back({"duplicate key with " + std::to_string(frames) + " frames",
                         nestedObjects(frames - 1, R"({"zz":1,"zz":2})"), repeat("/a", frames - 1) + "/zz", kTwice,
                         "\"zz\" a second time"});
    }
    for (const HostileText& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseJson(c.text, "hostile.json");
        ASSERT_FALSE(parsed.ok());
        // Exactly one error is demanded before the first is read, so indexing an empty list is
        // impossible, and a parser that carries on after a fault and reports more fails here.
        ASSERT_EQ(parsed.errors().size(), 1u) << describe(parsed.errors());
        const LoadError& e = parsed.errors()[0];
        EXPECT_EQ(e.file, "hostile.json");
        EXPECT_EQ(e.location, c.location);
        EXPECT_EQ(e.expected, c.expected);
        EXPECT_EQ(e.found, c.found);
    }
}

TEST(ParseJson, NestingUpToTheLimitAndBracketsInStringsParse) {
    auto deepest = parseJson(nestedArrays(kMaxJsonDepth, "7"), "deep.json");
    ASSERT_TRUE(deepest.ok()) << describe(deepest.errors());
    // This points into the tree owned by `deepest` and moves one level down per turn, without
    // copying what is left of the nesting.
    const json* at = &*deepest;
    for (std::size_t i = 0; i < kMaxJsonDepth; ++i) {
        // The shape is asserted before indexing, because operator[] on a const json array does not
        // check its bounds.
        ASSERT_TRUE(at->is_array() && at->size() == 1u) << "level " << i;
        at = &(*at)[0];
    }
    EXPECT_EQ(*at, 7);

    // The 600 brackets are far past the limit, yet all lie inside a string. The raw text then ends
    // in an escaped quote and an escaped backslash before the closing quote, so a scan that
    // misreads either escape would lose track of where the string ends. 1e308 is large but still
    // fits a double.
    const std::string brackets = repeat("[{", 300);
    auto inString = parseJson(R"({"s": ")" + brackets + R"(\"\\", "n": 1e308})", "strings.json");
    ASSERT_TRUE(inString.ok()) << describe(inString.errors());
    EXPECT_EQ((*inString)["s"], brackets + "\"\\");
    EXPECT_EQ((*inString)["n"], 1e308);
}

TEST(DescribeJson, ShortValuesInFullLongOnesBySize) {
    json invalidUtf8Late = json::array();
    // Each entry takes ten characters with its quotes and comma, so the 48 character limit is
    // passed long before the bad byte at the end is reached.
    for (int i = 0; i < 100; ++i) invalidUtf8Late.push_back("padding");
    invalidUtf8Late.push_back(std::string("\xff")); // dump() throws on it: never reached when cut short

    // The limit counts the written form: 44 letters, two quotes and two brackets make 48 and are
    // shown in full, while one more letter switches to the size. That wording keeps its plural for
    // a count of one. The vector is passed in parentheses because braces around a json value build
    // a list.
    const struct {
        const char* name;
        json value;
        std::string shown;
    } cases[] = {
        {"short mixed array", json::parse(R"([1,"a",{"b":null}])"), R"([1,"a",{"b":null}])"},
        {"exactly 48 characters", json::array({std::string(44, 'x')}), "[\"" + std::string(44, 'x') + "\"]"},
        {"49 characters", json::array({std::string(45, 'x')}), "an array of 1 items"},
        {"object with a long string", json{{"k", std::string(100000, 's')}}, "an object with 1 keys"},
        {"object with a long key", json{{std::string(100000, 'k'), 1}, {"b", 2}}, "an object with 2 keys"},
        {"a million items", json(std::vector<int>(1000000, 5)), "an array of 1000000 items"},
        {"at the depth limit", *parseJson(nestedArrays(kMaxJsonDepth, ""), "deep.json"), "an array of 1 items"},
        {"unwritable past the cut", invalidUtf8Late, "an array of 101 items"},
        {"number as written", json::parse("-2.5e-3"), "-0.0025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeJson(c.value), c.shown);
    }
}

// Every reader of the game's files meets the hostile texts, loading as the game does and through the
// asset check; both give the same one error.
class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        TypeRegistry& registry = TypeRegistry::global();
        registerEngineTypes(registry);
        registerAnimTypes(registry);
        registerAudioTypes(registry);
        registerInputTypes(registry);
        // Process ids are reused, so a folder left behind by an earlier run may have the same
        // name.
        fs::remove_all(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path dir() const { return m_root / "assets"; }
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((dir() / relative).parent_path());
        // An ofstream does not create folders, hence the line above. The stream is a temporary, so
        // the file is flushed and closed by the end of this statement, before a reader opens it.
        std::ofstream(dir() / relative, std::ios::binary) << text;
    }

private:
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path m_root = fs::path(::testing::TempDir()) / ("df_hostile_json_" + std::to_string(::getpid()));
};

TEST_F(HostileFilesTest, EveryReaderAndTheCheckGiveTheSameClearError) {
    using Load = std::function<std::vector<LoadError>(const fs::path& dir, const std::string& display)>;
    // A clip lookup that finds nothing is enough here, as none of the hostile texts names a clip.
    const auto noClips = [](const std::string&) { return std::shared_ptr<const PoseClip>(); };
    // Each entry pairs a file's place under the assets folder with the loader for that kind of
    // file. The scene and prefab loaders are given only the folder and a name, so they must work
    // out the "assets/..." name in their errors themselves; the others are handed it. Errors are
    // returned by value, since the result they come from ends with the lambda.
    const struct {
        const char* relative;
        Load load;
    } readers[] = {
        {"scenes/Bad.json",
         [](const fs::path& d, const std::string&) { return AssetLibrary(d).scene("Bad").errors(); }},
        {"prefabs/Bad.json",
         [](const fs::path& d, const std::string&) { return AssetLibrary(d).prefab("Bad").errors(); }},
        {"input.json",
         [](const fs::path& d, const std::string& f) { return loadInputMap(d / "input.json", f).errors(); }},
        {"build.json",
         [](const fs::path& d, const std::string& f) { return loadBuildList(d / "build.json", f).errors(); }},
        {"anim/clips/bad.json",
         [](const fs::path& d, const std::string& f) {
             return loadPoseClip(d / "anim/clips/bad.json", "bad", f).errors();
         }},
        {"anim/Bad.json",
         [noClips](const fs::path& d, const std::string& f) {
             return loadAnimatorController(d / "anim/Bad.json", "Bad", f, noClips).errors();
         }},
        {"anim/animations/Bad.json",
         [](const fs::path& d, const std::string& f) {
             return loadAnimationClip(d / "anim/animations/Bad.json", "Bad", f).errors();
         }},
        {"sound/bad.json",
         [](const fs::path& d, const std::string& f) {
             return loadSoundRecipe(d / "sound/bad.json", "bad", f).errors();
         }},
    };
    // The column of the last case: the opening {"zz": and its space take 7 characters and one
    // level, each nested {"a": takes 5, and 127 of those fit. The next one starts at 7 + 127 * 5 +
    // 1 = 643.
    const HostileText texts[] = {
        {"duplicate key", R"({"zz": 1, "zz": 2})", "/zz", kTwice, "\"zz\" a second time"},
        {"1e999", R"({"zz": 1e999})", "/zz", kDouble, "1e999"},
        {"-1e400", R"({"zz": [0, -1e400]})", "/zz/1", kDouble, "-1e400"},
        {"100,000 deep", "{\"zz\": " + nestedObjects(100000, "1") + "}", "line 1, column 643", kDeep, "one level more"},
    };
    for (const auto& reader : readers) {
        for (const HostileText& text : texts) {
            SCOPED_TRACE(std::string(reader.relative) + ", " + text.name);
            // Clearing the folder each round leaves exactly one hostile file in it, so the asset
            // check cannot pick up the text of the previous reader.
            fs::remove_all(dir());
            write(reader.relative, text.text);
            const std::string display = "assets/" + std::string(reader.relative);

            const std::vector<LoadError> loaded = reader.load(dir(), display);
            ASSERT_EQ(loaded.size(), 1u) << describe(loaded);
            EXPECT_EQ(loaded[0].file, display);
            EXPECT_EQ(loaded[0].location, text.location);
            EXPECT_EQ(loaded[0].expected, text.expected);
            EXPECT_EQ(loaded[0].found, text.found);

            std::vector<LoadError> checked;
            // The check covers the whole folder, so its errors about other files are dropped
            // before the comparison.
            for (const LoadError& e : checkAssets(dir(), TypeRegistry::global()))
                if (e.file == display) checked.push_back(e);
            // Whole lists are compared, so the check may neither reword the loader's error nor
            // report it twice.
            EXPECT_EQ(checked, loaded) << describe(checked);
        }
    }
}

} // namespace
} // namespace df
