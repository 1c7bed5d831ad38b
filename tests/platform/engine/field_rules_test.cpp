// Values out of the game's limits (sizes and positions beyond the world's extent, scales, negative and huge
// counts and times, indices, names that leave their folder): each file with one is one clear error naming the
// file and the field, from the asset check and from loading alike, beside the shipped files, which pass both.
#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/pose_clip.h"
#include "platform/audio/sound_recipe.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace df {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedAssets = fs::path(DF_SOURCE_DIR) / "assets";

// These texts are compared in full with what the loaders and the check report, so a change to a
// limit or its wording has to be made here too. Sizes and scales may be negative, which is why
// their ranges run both ways: -65536 passes as a size and -1e7 is refused.
const std::string kSize = "a size from -65536 to 65536 m on each axis";
const std::string kPosition = "a position within 65536 m of the origin on each axis";
const std::string kScale = "a scale from -10000 to 10000 on each axis";
const std::string kSeconds = "a number from 0 to 86400 seconds";

// A copy of the shipped assets of its own, in a folder named "assets" so that errors read as the game's do.
class FieldRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        // Scene and template files name their components by type, so the game's types have to be
        // registered before anything is loaded or checked.
        app::registerAllTypes(TypeRegistry::global());
        // The path is the same for each test in this process, so anything an interrupted test left
        // is cleared before the copy. A leftover Bad.json would add errors of its own to the
        // check.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        fs::copy(kShippedAssets, dir(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path dir() const { return m_root / "assets"; }
    void write(const fs::path& relative, const std::string& text) const {
        // Binary mode keeps the bytes as given on every platform. The stream is a temporary that
        // closes at the end of the statement, so the text has left its buffer before a loader
        // opens the file.
        std::ofstream(dir() / relative, std::ios::binary) << text;
    }

private:
    // The process id separates test runs that overlap. Tests within one process share the folder,
    // which is why both SetUp and TearDown remove it.
    fs::path m_root = fs::path(::testing::TempDir()) / ("df_field_rules_" + std::to_string(::getpid()));
};

TEST_F(FieldRulesTest, AValueOutOfItsLimitsFailsTheCheckAndTheLoadWithTheSameError) {
    using Load = std::function<std::vector<LoadError>(const fs::path& dir, const std::string& display)>;
    // A new library is made for each load because the cases reuse the name Bad for different
    // contents, and a library that remembered an earlier one would answer with old errors. The
    // display name goes unused here, since the library is given only its folder and the scene's
    // name.
    const Load scene = [](const fs::path& d, const std::string&) { return AssetLibrary(d).scene("Bad").errors(); };
    const Load prefab = [](const fs::path& d, const std::string&) { return AssetLibrary(d).prefab("Bad").errors(); };
    // The loaders of single files are told the display name to put in their errors, so this lambda
    // and the ones for animations, controllers and sounds pass it on.
    const Load poseClip = [](const fs::path& d, const std::string& f) {
        return loadPoseClip(d / "anim/clips/bad.json", "bad", f).errors();
    };
    const Load animationClip = [](const fs::path& d, const std::string& f) {
        return loadAnimationClip(d / "anim/animations/Bad.json", "Bad", f).errors();
    };
    // As the game's library loads it, its clips through the library too.
    const Load controller = [](const fs::path& d, const std::string& f) {
        // The lambda passed below holds this library by reference, so it has to live until the
        // controller has been loaded.
        AnimLibrary library(d);
        return loadAnimatorController(d / "anim/Bad.json", "Bad", f,
                                      [&](const std::string& clip) { return library.poseClip(clip); })
            .errors();
    };
    const Load recipe = [](const fs::path& d, const std::string& f) {
        return loadSoundRecipe(d / "sound/bad.json", "bad", f).errors();
    };
    // Wraps one component in a scene with one object, so the expected pointers of its fields start
    // with /objects/0/components/0.
    const auto oneComponent = [](const std::string& component) {
        return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
    };
    // A case is one file with one fault, and some show which test comes first. 1e300 is beyond the
    // float maximum of about 3.4e38, so it is refused as not being 3 numbers before the position
    // limit counts. The 17 MiB scene has a padding key that is no key of a scene file, yet its
    // size is the only error: 17 << 20 is 17825792 spaces against a limit of 16777216 bytes.
    const struct {
        const char* what;
        // Relative to the assets folder. The file name has to agree with the one its load asks
        // for, down to the case: Bad.json for scenes, templates, animations and controllers,
        // bad.json for pose clips and sounds.
        const char* relative;
        Load load;
        std::string text;
        // An empty location means the error belongs to the file as a whole. The long music is such
        // a case: 4000 beats at 20 a minute are 200 minutes, or 12000 seconds against 600. The
        // doubled slash in /objects/0/overrides//BoxCollider/size comes from an empty key, which
        // the override uses for the root of the instance.
        std::string location, expected;
    } cases[] = {
        // Sizes, positions and scales, on a component, an object, a template instance and an override.
        {"a 1e7 m box", "scenes/Bad.json", scene, oneComponent(R"({"type": "BoxCollider", "size": [1e7, 1, 1]})"),
         "/objects/0/components/0/size", kSize},
        {"a scale of 1e30", "scenes/Bad.json", scene, R"({"objects": [{"scale": [1, 1e30, 1]}]})", "/objects/0/scale",
         kScale},
        {"a position of 1e30", "scenes/Bad.json", scene, R"({"objects": [{"position": [1e30, 0, 0]}]})",
         "/objects/0/position", kPosition},
        {"a position beyond a float", "scenes/Bad.json", scene, R"({"objects": [{"position": [0, 0, 1e300]}]})",
         "/objects/0/position", "3 numbers [x, y, z]"},
        {"an instance placed off the world", "scenes/Bad.json", scene,
         R"({"objects": [{"template": "BreakableCrate", "position": [70000, 0, 0]}]})", "/objects/0/position",
         kPosition},
        {"an override growing a collider", "scenes/Bad.json", scene,
         R"({"objects": [{"template": "BreakableCrate", "overrides": {"": {"BoxCollider": {"size": [1, 1, -1e7]}}}}]})",
         "/objects/0/overrides//BoxCollider/size", kSize},
        {"a 1e7 m sphere in a template", "prefabs/Bad.json", prefab,
         R"({"root": {"components": [{"type": "SphereCollider", "radius": 1e7}]}})", "/root/components/0/radius",
         "a length from -65536 to 65536 m"},
        {"a child below the world", "prefabs/Bad.json", prefab,
         R"({"root": {"children": [{"name": "Deep", "position": [0, -1e9, 0]}]}})", "/root/children/0/position",
         kPosition},
        // Counts.
        {"a negative particle count", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "ParticleSystem", "maxParticles": -1})"), "/objects/0/components/0/maxParticles",
         "a whole number from 0 to 10000"},
        {"a huge particle count", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "ParticleSystem", "maxParticles": 2147483647})"),
         "/objects/0/components/0/maxParticles", "a whole number from 0 to 10000"},
        {"a huge emission rate", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "ParticleSystem", "emissionRate": 1e9})"), "/objects/0/components/0/emissionRate",
         "a number from 0 to 10000 per second"},
        {"negative ammunition", "scenes/Bad.json", scene, oneComponent(R"({"type": "Weapon", "ammo": -5})"),
         "/objects/0/components/0/ammo", "a whole number from 0 to 1000000"},
        {"a million pellets a round", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "Weapon", "pellets": 1000000})"), "/objects/0/components/0/pellets",
         "a whole number from 0 to 100"},
        {"a crate bursting into a million planks", "prefabs/Bad.json", prefab,
         R"({"root": {"components": [{"type": "SandboxBreakableCrate", "debrisPieces": 1000000}]}})",
         "/root/components/0/debrisPieces", "a whole number from 0 to 64"},
        // Times.
        {"a negative duration", "scenes/Bad.json", scene, oneComponent(R"({"type": "ParticleSystem", "duration": -1})"),
         "/objects/0/components/0/duration", kSeconds},
        {"a fuse of a thousand years", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "KitGrenade", "fuseTime": 3e10})"), "/objects/0/components/0/fuseTime", kSeconds},
        // Indices and the bake's own ranges.
        {"a capsule along a fourth axis", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "CapsuleCollider", "direction": 3})"), "/objects/0/components/0/direction",
         "a whole number from 0 to 2"},
        {"an agent radius the bake refuses", "scenes/Bad.json", scene,
         oneComponent(R"({"type": "NavMeshSurface", "agentRadius": 50})"), "/objects/0/components/0/agentRadius",
         "a number from 0 to 10 m"},
        // Animation files.
        {"a pose clip of a nanosecond", "anim/clips/bad.json", poseClip,
         R"({"length": 1e-9, "bones": {"Hips": [{"time": 0}]}})", "/length", "a number from 0.001 to 86400 seconds"},
        {"a bone moved off the world", "anim/clips/bad.json", poseClip,
         R"({"bones": {"Hips": [{"time": 0, "position": [1e30, 0, 0]}]}})", "/bones/Hips/0/position", kPosition},
        {"a scale key of 1e30", "anim/animations/Bad.json", animationClip,
         R"({"curves": [{"scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [1e30, 1, 1]}]}]})",
         "/curves/0/scale/1/value", kScale},
        {"a key before the start", "anim/animations/Bad.json", animationClip,
         R"({"curves": [{"position": [{"time": -1, "value": [0, 0, 0]}, {"time": 1, "value": [0, 1, 0]}]}]})",
         "/curves/0/position/0/time", kSeconds},
        {"a state played 1e30 times too fast", "anim/Bad.json", controller,
         R"({"states": [{"name": "Fall", "clip": "death", "speed": 1e30}]})", "/states/0/speed",
         "a number from 0 to 100"},
        // The check once found this clip through the path; the game's library never does.
        {"a clip named by a path", "anim/Bad.json", controller,
         R"({"states": [{"name": "Fall", "clip": "../clips/death"}]})", "/states/0/clip",
         "the name of a pose clip under anim/clips/"},
        // Sounds: a pattern that never reaches the end of its music, and music too long to synthesise.
        {"a note of 1e-30 beats", "sound/bad.json", recipe,
         R"({"music": {"beats": 4, "tracks": [{"pattern": "C3:1e-30"}]}})", "/music/tracks/0/pattern",
         "notes as \"C3:1 E3+G3:0.5 -:1 x:2\" (a note, a chord, a rest \"-\" or the track's own pitch \"x\", then "
         "beats from 1/64 to 4096)"},
        {"three hours of music", "sound/bad.json", recipe,
         R"({"music": {"tempo": 20, "tracks": [{"pattern": "C3:4000"}]}})", "", "a sound of at most 600 seconds"},
        // Size of the file itself.
        {"a 17 MiB scene", "scenes/Bad.json", scene,
         R"({"objects": [], "padding": ")" + std::string(17u << 20, ' ') + "\"}", "", "a file of at most 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written among the shipped files, so the check has to pick out one bad file from many
        // good ones.
        write(c.relative, c.text);
        const std::string display = "assets/" + std::string(c.relative);

        const std::vector<LoadError> loaded = c.load(dir(), display);
        // Exactly one error is wanted, so a fault must not set off follow-up errors. Stopping here
        // also keeps loaded[0] from reading an empty list.
        ASSERT_EQ(loaded.size(), 1u) << describe(loaded);
        EXPECT_EQ(loaded[0].file, display);
        EXPECT_EQ(loaded[0].location, c.location);
        EXPECT_EQ(loaded[0].expected, c.expected);

        // The shipped files beside it pass: its error is the check's only one.
        const std::vector<LoadError> checked = checkAssets(dir(), TypeRegistry::global());
        // Comparing the lists whole holds the check and the loader to the same error and shows a
        // second one from either side.
        EXPECT_EQ(checked, loaded) << describe(checked);
        // Removed before the next case, or this error would turn up in that case's check as well.
        fs::remove(dir() / c.relative);
    }
}

TEST_F(FieldRulesTest, TheShippedScenesPassTheCheckAndLoadAtTheEdgesOfTheLimits) {
    // Values at the limits themselves are taken.
    write("scenes/Edge.json", R"({"objects": [
        {"name": "Edge", "position": [65536, -65536, 0], "scale": [-10000, 1, 1]},
        {"name": "Wide", "components": [{"type": "BoxCollider", "size": [65536, 1, -65536]},
            {"type": "ParticleSystem", "maxParticles": 10000, "duration": 86400, "emissionRate": 0}]}]})");
    // The check covers the whole copy, so an empty list clears the shipped files along with
    // Edge.json.
    EXPECT_TRUE(checkAssets(dir(), TypeRegistry::global()).empty())
        << describe(checkAssets(dir(), TypeRegistry::global()));

    AssetLibrary library(dir());
    for (const char* name : {"GamePlay", "Sandbox", "Edge"}) {
        SCOPED_TRACE(name);
        // This prepares the scene and gathers its errors without a world; objects are built only
        // by loadSceneNow below.
        const auto prepared = library.scene(name);
        EXPECT_TRUE(prepared.ok()) << describe(prepared.errors());
    }
    World world{WorldOptions{.sceneResolver = library.resolver()}};
    ASSERT_TRUE(world.loadSceneNow("Edge"));
    GameObject* edge = world.find("Edge");
    ASSERT_NE(edge, nullptr);
    // 65536 is 2^16 and -10000 is a small whole number, both exact in a float, so the vectors are
    // compared with == and a value clamped or rounded on the way would show.
    EXPECT_EQ(edge->transform().localPosition(), glm::vec3(65536, -65536, 0));
    EXPECT_EQ(edge->transform().localScale(), glm::vec3(-10000, 1, 1));
}

} // namespace
} // namespace df
