// The asset check over the shipped assets (every scene and template the game ships is validated here) and over
// a folder with broken and stray files; the build list; and the shipped demo scene running.
#include "app/demo_scene.h"
#include "app/type_registration.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;

// Tests the asset check, the build list reader and the running demo scene, using the shipped
// folder and a scratch folder with planted faults. The fixture registers the component types
// before any scene is checked or loaded and empties the captured log, so that log counts belong to
// the current test. ScratchAssets makes the temporary folder and removes it when the test ends.
// Errors are compared by their fields or as whole messages, so their order and much of their
// wording are part of what is tested.
const fs::path kShippedAssets = fs::path(DF_SOURCE_DIR) / "assets";

// Every module whose files ship under assets/: a folder without its module's checker fails the check.
void registerShippedTypes() { app::registerAllTypes(TypeRegistry::global()); }

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A folder of its own per test, named "assets" so that errors read as they do for the shipped one.
class ScratchAssets {
public:
    // The process id keeps test programs that run at the same time apart. Within one process the
    // path is the same each time, so leftovers are cleared first, and two of these objects alive
    // together would share one folder.
    ScratchAssets() : m_root(fs::path(::testing::TempDir()) / ("df_assets_" + std::to_string(::getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(dir());
    }
    ~ScratchAssets() { fs::remove_all(m_root); }
    fs::path dir() const { return m_root / "assets"; }

private:
    // The parent of "assets"; removing it takes the whole tree away.
    fs::path m_root;
};

class AssetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        // The captured log is shared by the whole process, so lines from an earlier test would
        // otherwise add to the blink count in the demo test.
        log::clearCaptured();
        // This runs before each test of the fixture on the same global registry, so registering
        // the types again has to be harmless.
        registerShippedTypes();
    }
};

TEST_F(AssetCheckTest, ShippedAssetsPass) {
    std::size_t files = 0;
    const std::vector<LoadError> errors = checkAssets(kShippedAssets, TypeRegistry::global(), &files);
    EXPECT_TRUE(errors.empty()) << describe(errors);
    EXPECT_GE(files, 3u) << "build.json, the demo scene and its template at least";

    ::testing::internal::CaptureStdout();
    // The second pass goes through the function that prints. Its count must match the one
    // checkAssets gave above, and the success line must be all that reaches standard output.
    const int code = runAssetCheck(kShippedAssets, TypeRegistry::global());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "assets ok: " + std::to_string(files) + " files\n");
}

TEST_F(AssetCheckTest, BrokenAndStrayFilesAreReported) {
    ScratchAssets scratch;
    // The shipped scenes and templates with the sounds, animations, pictures and models they name, then the
    // faults.
    for (const char* part : {"scenes", "prefabs", "sound", "anim", "pictures", "models"})
        fs::copy(kShippedAssets / part, scratch.dir() / part, fs::copy_options::recursive);
    // Demo is among the copied scenes and Gone is not, so the error points at index 1 of the list.
    writeFile(scratch.dir() / "build.json", R"({"scenes": ["Demo", "Gone"]})");
    writeFile(scratch.dir() / "scenes" / "Bad.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    writeFile(scratch.dir() / "scenes" / "readme.md", "notes");
    // The contents are a valid empty scene; the fault is the subfolder it lies in.
    writeFile(scratch.dir() / "scenes" / "old" / "Old.json", R"({"objects": []})");
    writeFile(scratch.dir() / "notes.txt", "notes");
    writeFile(scratch.dir() / "prefabs" / ".editor-state", "skipped: not an asset");

    std::size_t files = 0;
    const std::vector<LoadError> errors = checkAssets(scratch.dir(), TypeRegistry::global(), &files);
    struct Expected {
        std::string file, location, found;
    };
    // Six files are written above and five errors are expected, since the dot file adds none. The
    // rows are compared by index, so their order counts: the build list, then the stray file at
    // the top, then the scenes folder with "Bad" before "old" and "readme".
    const std::vector<Expected> expected = {
        {"assets/build.json", "/scenes/1", "\"Gone\""},
        {"assets/notes.txt", "", "one at the top of the asset folder"},
        {"assets/scenes/Bad.json", "/objects/0/components/0/type", "\"Nope\""},
        {"assets/scenes/old/Old.json", "", "one in scenes/old/"},
        {"assets/scenes/readme.md", "", "\"readme.md\""},
    };
    // This has to stop the test on a mismatch, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(errors.size(), expected.size()) << describe(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].file, expected[i].file);
        EXPECT_EQ(errors[i].location, expected[i].location) << errors[i].message();
        EXPECT_EQ(errors[i].found, expected[i].found) << errors[i].message();
    }
    EXPECT_EQ(errors[0].expected, "the name of a scene under scenes/");
    // Only the start is compared, so the list of places that follows build.json can grow without
    // breaking this test.
    EXPECT_THAT(errors[1].expected, ::testing::StartsWith("a file where the asset check looks (build.json, "));
    EXPECT_EQ(errors[4].expected, "a scene file <name>.json");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runAssetCheck(scratch.dir(), TypeRegistry::global()), 1);
    std::string printed;
    for (const LoadError& e : errors) printed += e.message() + "\n";
    // Standard error must hold the messages in the order checkAssets gives them, one to a line,
    // and nothing else.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), printed);

    writeFile(scratch.dir() / "prefabs" / "Crate.json", R"({"root": {"name": "Crate"}, "extra": 1})");
    // The earlier faults stay in the folder for this second round, so the template's error is
    // looked for among the others.
    fs::remove(scratch.dir() / "build.json");
    std::vector<std::string> more;
    for (const LoadError& e : checkAssets(scratch.dir(), TypeRegistry::global())) more.push_back(e.message());
    EXPECT_THAT(more,
                ::testing::Contains("assets/prefabs/Crate.json: /extra: expected a key of a template file (root), "
                                    "found \"extra\""));
    // A missing build list does not stop the check of the other files. Its error comes last,
    // whereas the fault inside an existing list came first above.
    EXPECT_EQ(more.back(), "assets/build.json: expected the build list, found nothing there");
}

TEST(BuildList, ReadsSceneNamesStrictly) {
    ScratchAssets scratch;
    const fs::path file = scratch.dir() / "build.json";
    writeFile(file, R"({"scenes": ["Splash", "MainMenu", "GamePlay"]})");
    // The second argument is the name that the error messages begin with, in place of the scratch
    // folder's full path.
    const auto good = loadBuildList(file, "build.json");
    ASSERT_TRUE(good.ok()) << describe(good.errors());
    EXPECT_EQ(*good, (std::vector<std::string>{"Splash", "MainMenu", "GamePlay"}));

    struct Case {
        const char* text;
        std::vector<std::string> errors;
    };
    // The last case shows that reading goes on after a fault: one text gives four errors, first
    // the unknown key, then entries 1, 2 and 3 in order. Entry 0 is good, and entry 3 is refused
    // only because it repeats it.
    const std::vector<Case> cases = {
        {R"(["Demo"])", {"build.json: expected a build list {\"scenes\": [\"Name\", ...]}, found [\"Demo\"]"}},
        {R"({})", {"build.json: expected a build list with a \"scenes\" list, found none"}},
        {R"({"scenes": "Demo"})", {"build.json: /scenes: expected a list of scene names, found \"Demo\""}},
        {R"({"scenes": ["Demo", 2, "", "Demo"], "levels": []})",
         {"build.json: /levels: expected a key of the build list (scenes), found \"levels\"",
          "build.json: /scenes/1: expected a scene name, found 2",
          "build.json: /scenes/2: expected a scene name, found \"\"",
          "build.json: /scenes/3: expected each scene once, found \"Demo\" a second time"}},
    };
    for (const Case& c : cases) {
        writeFile(file, c.text);
        std::vector<std::string> got;
        for (const LoadError& e : loadBuildList(file, "build.json").errors()) got.push_back(e.message());
        EXPECT_EQ(got, c.errors) << c.text;
    }
}

TEST_F(AssetCheckTest, ShippedDemoSceneRuns) {
    // Declared before the world, so it is destroyed after it and the resolver's library lasts as
    // long as the world does.
    AssetLibrary library(kShippedAssets);
    auto buildList = loadBuildList(kShippedAssets / "build.json");
    ASSERT_TRUE(buildList.ok()) << describe(buildList.errors());
    World world{WorldOptions{.seed = 1, .buildList = *buildList, .sceneResolver = library.resolver()}};
    ASSERT_TRUE(world.loadSceneNow("Demo"));
    // Indices count from 0, so 4 as the last one means a build list of five scenes.
    EXPECT_EQ(world.activeSceneIndex(), 4) << "last of the build list";

    GameObject* turntable = world.find("Turntable");
    GameObject* lamp = world.find("Beacon/Lamp");
    ASSERT_NE(turntable, nullptr);
    ASSERT_NE(lamp, nullptr);
    auto* spinner = turntable->getComponent<app::Spinner>();
    auto* spawner = world.findObjectOfType<app::Spawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_FLOAT_EQ(world.find("Display Crate/Lid")->getComponent<app::Spinner>()->speed, 180.0f);
    EXPECT_EQ(world.find("Display Crate")->tag(), "Display");

    const float step = 1.0f / 50.0f;
    world.runSeconds(0.25, step); // a quarter of a turn at 45 degrees a second would be 11.25 degrees
    // A quarter of a second is 12.5 steps of 0.02 s. At 0.9 degrees a step, 12 steps give 10.8 and
    // 13 give 11.7, and the tolerance of 0.5 takes in both.
    EXPECT_NEAR(turntable->transform().localEulerAngles().y, 11.25f, 0.5f);

    world.runSeconds(6.8, step); // to 7.05 s: blinks every 0.5 s, spawns at 2, 4 and 6 s
    // 7.05 / 0.5 is 14.1, so 14 blinks are due. Ending a little past 7 s keeps rounding in the
    // summed steps from deciding whether the last one counts.
    EXPECT_EQ(log::count("blink"), 14);
    EXPECT_TRUE(lamp->activeSelf()) << "an even number of blinks leaves the lamp as it started";
    EXPECT_FLOAT_EQ(spinner->speed, 45.0f) << "each blink reverses the turntable through the file's event binding";
    EXPECT_EQ(spawner->spawned, 3);
    std::vector<GameObject*> crates;
    for (GameObject* r : world.rootObjects()) {
        // Spawned crates stand at the root under exactly this name, so the scene's own "Display
        // Crate" is not counted.
        if (r->name() == "Crate") crates.push_back(r);
    }
    // The crate of 2 s goes at 5 s and that of 4 s at 7 s, just before the run ends. The crate of
    // 6 s would last until 9 s and is the one left.
    ASSERT_EQ(crates.size(), 1u) << "the crates of 2 and 4 s lived their 3 seconds and went";
    EXPECT_NEAR(crates.back()->transform().position().y, 2.0f, 1e-4f);
    EXPECT_NE(crates.back()->transform().find("Lid"), nullptr);
}

} // namespace
} // namespace df
