// The checks of animation and sound files that `--check` runs: a broken file is named with its pointer,
// and the shipped controllers find every clip they play.
#include "platform/anim/anim_library.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;

// Runs the registered file checkers on small broken and sound files, then loads the shipped
// animation assets through AnimLibrary. The fixture registers the animation and audio types and
// gives each test an empty temporary asset folder; write() puts a file there and check() returns
// the errors its folder's checker reports. The ShippedAnimTest cases use the source tree's assets
// instead and read the captured log, which they clear first, to see whether loading complained.
class AnimAssetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        registerAnimTypes(TypeRegistry::global());
        registerAudioTypes(TypeRegistry::global());
        // Clears whatever an earlier run with the same process id may have left behind.
        fs::remove_all(m_root);
        fs::create_directories(dir() / "anim/clips");
        fs::create_directories(dir() / "sound");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The last folder is named "assets" because the expected error paths begin with that name.
    fs::path dir() const { return m_root / "assets"; }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // checker reads it. Writing the same path again replaces the old content.
    void write(const fs::path& relative, const std::string& text) const { std::ofstream(dir() / relative) << text; }
    // The library and the check are built anew on each call, so a rewritten file is not judged by
    // what an earlier call loaded.
    std::vector<LoadError> check(const std::string& folder, const fs::path& relative) const {
        const TypeRegistry& registry = TypeRegistry::global();
        AssetLibrary library(dir(), registry);
        AssetCheck c(dir(), registry, library);
        const AssetCatalog::FileChecker* checker = registry.assets().checker(folder);
        // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // failure here and the next line must guard the pointer.
        EXPECT_NE(checker, nullptr) << folder;
        if (checker) (*checker)(c, relative);
        return c.errors();
    }

private:
    fs::path m_root = fs::path(::testing::TempDir()) / ("df_anim_assets_" + std::to_string(::getpid()));
};

TEST_F(AnimAssetCheckTest, ABrokenFileIsNamedWithWhereItGoesWrong) {
    // The rotation has three numbers, and the error points at the bone, not at the single key.
    write("anim/clips/wave.json", R"({"length": 1, "bones": {"LeftArm": [{"time": 0, "rotation": [0, 0, 0]}]}})");
    auto errors = check("anim/clips", "anim/clips/wave.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "assets/anim/clips/wave.json");
    EXPECT_EQ(errors[0].location, "/bones/LeftArm");

    // wave.json is still the broken file written above.
    write("anim/Guard.json", R"({"states": [{"name": "Idle", "clip": "wave"}]})");
    errors = check("anim", "anim/Guard.json");
    EXPECT_TRUE(errors.empty()) << describe(errors) << "the clip exists; its own errors are its file's";
    write("anim/Guard.json", R"({"states": [{"name": "Idle", "clip": "missing"}]})");
    errors = check("anim", "anim/Guard.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].location, "/states/0/clip");

    write("sound/beep.json", R"({"layers": [{"wave": "sine", "frequency": 0}]})");
    errors = check("sound", "sound/beep.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].location, "/layers/0/frequency");
    write("sound/notes.txt", "hum");
    EXPECT_EQ(check("sound", "sound/notes.txt").size(), 1u);
}

// "Soldier" exists as an "anim" but not as a "clip", so a name counts only within its own kind.
TEST_F(AnimAssetCheckTest, AssetKindsAreKnownForFieldsThatNameThem) {
    const AssetCatalog& catalog = TypeRegistry::global().assets();
    const fs::path shipped = fs::path(DF_SOURCE_DIR) / "assets";
    EXPECT_TRUE(catalog.exists(shipped, "anim", "Soldier"));
    EXPECT_TRUE(catalog.exists(shipped, "animation", "ChestOpening"));
    EXPECT_TRUE(catalog.exists(shipped, "clip", "gameplay_music"));
    EXPECT_FALSE(catalog.exists(shipped, "clip", "Soldier"));
}

TEST(ShippedAnimTest, EveryShippedControllerLoadsWithItsClips) {
    log::setEcho(false);
    log::clearCaptured();
    const fs::path assets = fs::path(DF_SOURCE_DIR) / "assets";
    AnimLibrary library(assets);
    int controllers = 0;
    for (const auto& entry : fs::directory_iterator(assets / "anim")) {
        // The iterator does not descend into subfolders, and this skips the folder entries
        // themselves, such as the one for clips.
        if (!entry.is_regular_file()) continue;
        const auto controller = library.controller(entry.path().stem().string());
        ASSERT_NE(controller, nullptr) << entry.path();
        for (const AnimatorState& s : controller->states) EXPECT_FALSE(s.clips.empty()) << s.name;
        ++controllers;
    }
    // Keeps the test from passing when the loop found nothing to load.
    EXPECT_GE(controllers, 3);
    // The message is evaluated only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(log::captured().empty()) << log::captured().front().text;
}

TEST(ShippedAnimTest, ReleasingUnusedAssetsKeepsWhatIsHeldAndTheMissingNames) {
    log::setEcho(false);
    log::clearCaptured();
    AnimLibrary library(fs::path(DF_SOURCE_DIR) / "assets");
    // This pointer and soldierClip stay alive to the end of the test, which is what must protect
    // both assets from releaseUnused().
    const auto soldier = library.controller("Soldier");
    ASSERT_NE(soldier, nullptr);
    ASSERT_FALSE(soldier->states.empty());
    ASSERT_FALSE(soldier->states.front().clips.empty());
    const auto soldierClip = soldier->states.front().clips.front().clip;
    ASSERT_NE(soldierClip, nullptr);
    // A weak pointer does not keep its asset alive. As neither has expired below, the library
    // itself must be holding them.
    std::weak_ptr<const AnimatorController> diver = library.controller("Diver");
    std::weak_ptr<const AnimationClip> flight = library.animationClip("AeroplaneFlight");
    ASSERT_FALSE(diver.expired());
    ASSERT_FALSE(flight.expired());
    EXPECT_EQ(library.animationClip("NoSuchClip"), nullptr);
    // The single entry is for the missing clip, so the loads before it logged nothing.
    ASSERT_EQ(log::captured().size(), 1u);

    // At least the Diver controller and the flight clip go; the count may be higher if other
    // loaded assets are also unheld.
    EXPECT_GE(library.releaseUnused(), 2u);
    EXPECT_TRUE(diver.expired()) << "a controller nobody holds goes";
    EXPECT_TRUE(flight.expired());
    // Compares pointers, so a reloaded copy with equal content would fail.
    EXPECT_EQ(library.controller("Soldier"), soldier) << "a held controller stays";
    EXPECT_EQ(library.poseClip(soldierClip->name), soldierClip) << "and so do its clips";
    EXPECT_NE(library.animationClip("AeroplaneFlight"), nullptr) << "a released asset loads again";
    EXPECT_EQ(library.animationClip("NoSuchClip"), nullptr);
    EXPECT_EQ(log::captured().size(), 1u) << "a missing name is not reported again";
    log::setEcho(true);
}

} // namespace
} // namespace df
