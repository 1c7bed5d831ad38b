// The application: sets up the engine, the game's types and the stored progress, then runs the loop.
#include "app/app.h"

#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/fx/decal_pool.h"
#include "platform/fx/tracer_system.h"
#include "platform/input/touch_input.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_world.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics_service.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"
#include "progress/my_game_constants.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace df::app {
namespace {

// A headless run with no length given runs this long (seconds of real time).
constexpr double kDefaultHeadlessSeconds = 10.0;
// Bullet holes and scorch marks kept at once; the oldest goes first.
constexpr std::size_t kDecalCapacity = 128;

void printErrors(const std::vector<LoadError>& errors) {
    for (const LoadError& e : errors) std::fprintf(stderr, "%s\n", e.message().c_str());
}

// The scene to start in: a name, or a build index written as a number.
std::optional<std::string> startScene(const CommandLine& options, const std::vector<std::string>& buildList) {
    if (!options.scene) {
        if (buildList.empty()) return std::nullopt;
        return buildList.front();
    }
    const std::string& text = *options.scene;
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (ec == std::errc() && end == text.data() + text.size()) {
        if (index < 0 || index >= static_cast<int>(buildList.size())) return std::nullopt;
        return buildList[static_cast<std::size_t>(index)];
    }
    return text;
}

} // namespace

void addEngineSystems(World& world, const std::filesystem::path& assetDir, bool windowed) {
    // Physics before navigation, so that every run steps them in the same order.
    PhysicsWorld::of(world);
    NavSystem::of(world);
    world.addSystem<AnimLibrary>(assetDir);
    auto& audio = world.addSystem<AudioSystem>(
        world, AudioOptions{.device = windowed ? AudioOptions::Device::OpenAl : AudioOptions::Device::Null, .assetDir = assetDir});
    audio.clips().loadAll();
    world.addSystem<TracerSystem>(world);
    world.addSystem<DecalPool>(world, kDecalCapacity);
    TouchInput::of(world).loadMap(assetDir / "input.json");
    AdService::of(world);
    Device::of(world);
    QualitySettings::of(world);
}

int run(const CommandLine& options) {
    log::setEcho(true);
    TypeRegistry& types = TypeRegistry::global();
    registerAllTypes(types);
    const std::filesystem::path assetDir = options.assets ? std::filesystem::path(*options.assets) : DF_ASSET_DIR;

    if (options.check) return runAssetCheck(assetDir, types);
    if (options.analytics) {
        const std::filesystem::path progress = options.prefs ? std::filesystem::path(*options.prefs) : PrefsStore::defaultPath();
        return printAnalytics(AnalyticsService::pathNextTo(progress));
    }

    auto buildList = loadBuildList(assetDir / "build.json");
    if (!buildList.ok()) {
        printErrors(buildList.errors());
        return 1;
    }
    const auto scene = startScene(options, *buildList);
    if (!scene) {
        std::fprintf(stderr, "dropfront: no scene \"%s\" in the build list\n", options.scene.value_or("").c_str());
        return 1;
    }

    const std::filesystem::path prefsPath = options.prefs ? std::filesystem::path(*options.prefs) : PrefsStore::defaultPath();
    auto opened = PrefsStore::open(prefsPath);
    if (!opened) {
        std::fprintf(stderr, "dropfront: %s\n", opened.error.c_str());
        return 1;
    }
    MyGameConstants::bindStore(opened.store.get());

    if (!options.headless) log::info("dropfront: the window is not built yet; running headless");

    int exitCode = 0;
    {
        // The library outlives the world, which reaches it while objects are destroyed.
        AssetLibrary library(assetDir, types);
        World world(WorldOptions{
            .seed = options.seed, .prefs = opened.store.get(), .buildList = *buildList, .sceneResolver = library.resolver()});
        library.attach(world);
        world.addSystem<AnalyticsService>(AnalyticsService::pathNextTo(prefsPath));
        addEngineSystems(world, assetDir, !options.headless);
        if (!world.loadSceneNow(*scene)) {
            exitCode = 1;
        } else {
            log::info("dropfront: running scene \"" + *scene + "\"");
            std::int64_t frames = 0;
            if (options.frames) {
                for (; frames < *options.frames && !Device::of(world).quitRequested(); ++frames) world.step(options.step);
            } else {
                const double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
                while (world.time().unscaledTime() + 1e-9 < seconds && !Device::of(world).quitRequested()) {
                    world.step(options.step);
                    ++frames;
                }
            }
            log::info("dropfront: ran " + std::to_string(frames) + " frames, " +
                      std::to_string(world.time().time()) + " s of game time, scene \"" + world.activeSceneName() + "\"");
        }
    }
    MyGameConstants::bindStore(nullptr);
    return exitCode;
}

} // namespace df::app
