// seeds: assets/scenes/*.json assets/prefabs/*.json
// The bytes as a scene file, then as a template file, of the shipped assets: prepared as the game prepares
// them (every type of every layer registered, templates resolved from the shipped prefabs) and, when they
// load, built into a headless world with the engine systems of a run without a window (null sound device),
// played a few frames (fixed steps of physics, navigation bakes, animation, the game's behaviours) and torn
// down.
#include "fuzz_support.h"
#include "json_mutator.h"

#include "app/app.h"
#include "app/type_registration.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_cache.h"
#include "progress/my_game_constants.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace df;

// Larger inputs are skipped: a level's navigation bake grows with its colliders, and the fuzzer needs many
// inputs a second. The gameplay scene (about 140 KB) is within reach; the one larger shipped file, the
// extraction's valley template, is played through the level template that places it.
constexpr std::size_t kMaxInput = 192 * 1024;
// Frames of play after loading, at 60 a second: eight fixed steps of 0.02 s.
constexpr int kFrames = 10;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr const char* kSceneName = "FuzzScene";
constexpr const char* kTemplateName = "FuzzTemplate";

// The shipped assets as the game finds them, in the process's scratch folder, where the fuzzed file sits
// beside the shipped scenes and templates. The sounds are the shipped recipes synthesised once, here, and
// kept as WAV files of the same names: synthesising all of them is most of the cost of a world (the recipes
// have a fuzz target of their own). Everything else is a link into the source tree.
struct Assets {
    fs::path dir;
    std::vector<std::string> buildList;

    Assets() {
        const fs::path shipped = fs::path(DF_SOURCE_DIR) / "assets";
        dir = fuzz::scratchDir() / "assets";
        fs::create_directories(dir);
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
            const fs::path name = entry.path().filename();
            if (name == "sound") {
                fs::create_directory(dir / name);
                AudioClipLibrary clips(shipped);
                for (const std::string& clip : clips.names()) {
                    const auto made = clips.clip(clip);
                    if (!made || !writeWav16(dir / name / (clip + ".wav"), *made))
                        throw std::runtime_error("the shipped sound \"" + clip + "\" cannot be made");
                }
            } else if (name == "scenes" || name == "prefabs") {
                fs::create_directory(dir / name);
                for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
                    fs::create_symlink(file.path(), dir / name / file.path().filename());
            } else {
                fs::create_symlink(entry.path(), dir / name);
            }
        }
        auto list = loadBuildList(dir / "build.json");
        if (!list.ok()) throw std::runtime_error(describe(list.errors()));
        buildList = *list;
        // The shipped templates' bakes are stored once and loaded after; the fuzzer's own go with the folder.
        setNavCacheDirectory(fuzz::scratchDir() / "navmesh");
    }
};

// The input as a file of the asset folder for as long as the guard lives.
struct InputFile {
    fs::path path;
    InputFile(fs::path where, const std::uint8_t* data, std::size_t size) : path(std::move(where)) {
        fuzz::writeFile(path, data, size);
    }
    ~InputFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

Assets& assets() {
    static Assets a;
    return a;
}

// A world as the app makes one for a headless run: the library's scenes, the build list, the engine
// systems without a window, the cash ledger on its progress and the sound manager a run brings when it
// starts past the splash.
class HeadlessGame {
public:
    explicit HeadlessGame(AssetLibrary& library) {
        m_world = std::make_unique<World>(
            WorldOptions{.seed = 1, .buildList = assets().buildList, .sceneResolver = library.resolver()});
        library.attach(*m_world);
        app::addEngineSystems(*m_world, assets().dir, false);
        MyGameConstants::bindStore(&m_world->prefs());
        app::bringSoundManager(*m_world, kSceneName, assets().buildList);
    }
    ~HeadlessGame() {
        MyGameConstants::bindStore(nullptr);
        m_world.reset();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    World& world() { return *m_world; }
    void play() {
        for (int i = 0; i < kFrames; ++i) m_world->step(kFrameTime);
    }

private:
    std::unique_ptr<World> m_world;
};

void playScene(const std::uint8_t* data, std::size_t size) {
    InputFile file(assets().dir / "scenes" / (std::string(kSceneName) + ".json"), data, size);
    AssetLibrary library(assets().dir);
    if (!library.scene(kSceneName)) return;
    HeadlessGame game(library);
    if (game.world().loadSceneNow(kSceneName)) game.play();
}

void playTemplate(const std::uint8_t* data, std::size_t size) {
    InputFile file(assets().dir / "prefabs" / (std::string(kTemplateName) + ".json"), data, size);
    AssetLibrary library(assets().dir);
    if (!library.prefab(kTemplateName)) return;
    HeadlessGame game(library);
    const Handle<GameObject> placed = instantiate(game.world(), kTemplateName);
    if (!placed) return;
    game.play();
    // Live trees clone through the schema (the heads-up display does it); the clone plays beside the original,
    // unless the template has ended itself by then.
    if (GameObject* original = placed.get()) {
        instantiate(game.world(), *original);
        game.play();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    app::registerAllTypes(TypeRegistry::global());
    assets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    playScene(data, size);
    fuzz::forgetLog();
    playTemplate(data, size);
    fuzz::forgetLog();
    return 0;
}
