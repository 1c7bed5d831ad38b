// The application: sets up the engine, the game's types and the stored progress, then runs the loop.
#include "app/app.h"

#include "app/bot_driver.h"
#include "app/levels.h"

#include "app/type_registration.h"
#include "app/window_front_end.h"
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
#include "platform/graphics/model_library.h"
#include "platform/input/touch_input.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/window.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics_service.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/picture_library.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace df::app {
namespace {

// A headless run with no length given runs this long (seconds of real time).
constexpr double kDefaultHeadlessSeconds = 10.0;
// Where a run that wanted the window goes when no window opens: the sandbox skirmish, played by the bot.
constexpr const char* kFallbackScene = "Sandbox";
// The template of the sound manager the splash scene places.
constexpr const char* kSoundManager = "SoundManager";
// Bullet holes and scorch marks kept at once; the oldest goes first.
constexpr std::size_t kDecalCapacity = 128;

void printErrors(const std::vector<LoadError>& errors) {
    for (const LoadError& e : errors) std::fprintf(stderr, "%s\n", e.message().c_str());
}

// The scene to start in: a name, or a build index written as a number.
std::optional<std::string> startScene(const CommandLine& options, const std::vector<std::string>& buildList) {
    if (options.level) return kGameplayScene;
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

// Stores `level` as the level selection does, when the gameplay scene holds it and it is unlocked;
// otherwise says why not.
bool selectLevel(PrefsStore& prefs, int level, const std::filesystem::path& assetDir, const TypeRegistry& types) {
    AssetLibrary library(assetDir, types);
    const Result<std::vector<int>> levels = gameplayLevels(library, kGameplayScene);
    if (!levels) {
        printErrors(levels.errors());
        return false;
    }
    if (std::find(levels->begin(), levels->end(), level) == levels->end()) {
        std::fprintf(stderr, "dropfront: there is no level %d: the game holds levels %s\n", level,
                     describeLevels(*levels).c_str());
        return false;
    }
    const int unlocked = prefs.getInt(MyGameConstants::unlockedLevelPref, 1);
    if (!levelOpen(*levels, unlocked, level)) {
        std::fprintf(stderr, "dropfront: level %d is locked: levels 1 to %d are unlocked\n", level, unlocked);
        return false;
    }
    prefs.setInt(MyGameConstants::currentLevelPref, level);
    return true;
}

// Steps the world at the command line's fixed frame time for its frames or seconds (ten by default),
// or until the game asks to quit; returns the frames run.
std::int64_t runHeadless(World& world, const CommandLine& options) {
    std::int64_t frames = 0;
    if (options.frames) {
        for (; frames < *options.frames && !Device::of(world).quitRequested(); ++frames) world.step(options.step);
        return frames;
    }
    const double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    while (world.time().unscaledTime() + 1e-9 < seconds && !Device::of(world).quitRequested()) {
        world.step(options.step);
        ++frames;
    }
    return frames;
}

void logRun(const World& world, std::int64_t frames) {
    log::notice("dropfront: ran " + std::to_string(frames) + " frames, " + std::to_string(world.time().time()) +
              " s of game time, scene \"" + world.activeSceneName() + "\"");
}

} // namespace

void bringSoundManager(World& world, const std::string& startScene, const std::vector<std::string>& buildList) {
    if (buildList.empty() || startScene == buildList.front() || SoundManager_Script::_instance) return;
    instantiate(world, kSoundManager);
}

void addEngineSystems(World& world, const std::filesystem::path& assetDir, bool windowed) {
    // Physics before navigation, so that every run steps them in the same order.
    PhysicsWorld::of(world);
    NavSystem::of(world);
    world.addSystem<AnimLibrary>(assetDir);
    world.addSystem<PictureLibrary>(assetDir);
    world.addSystem<ModelLibrary>(assetDir);
    auto& audio = world.addSystem<AudioSystem>(
        world, AudioOptions{.device = windowed ? AudioOptions::Device::OpenAl : AudioOptions::Device::Null,
                            .assetDir = assetDir});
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
        const std::filesystem::path progress =
            options.prefs ? std::filesystem::path(*options.prefs) : PrefsStore::defaultPath();
        return printAnalytics(AnalyticsService::pathNextTo(progress));
    }

    // A run of the game files every log line; the console keeps to warnings, errors and the front end's own
    // lines unless --verbose. The checks above are tools that answer on the console only.
    log::setVerbose(options.verbose);
    if (const std::string failed = log::openFile(log::defaultFileDirectory()); !failed.empty())
        log::warning("log: " + failed + "; the log goes to the console only");
    log::info("dropfront: assets from " + assetDir.string());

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

    const std::filesystem::path prefsPath =
        options.prefs ? std::filesystem::path(*options.prefs) : PrefsStore::defaultPath();
    auto opened = PrefsStore::open(prefsPath);
    if (!opened) {
        std::fprintf(stderr, "dropfront: %s\n", opened.error.c_str());
        return 1;
    }
    MyGameConstants::bindStore(opened.store.get());
    if (options.level && !selectLevel(*opened.store, *options.level, assetDir, types)) {
        MyGameConstants::bindStore(nullptr);
        return 1;
    }

    // The window opens first: the sound device and the systems that draw depend on whether it did.
    std::unique_ptr<Window> window;
    std::string sceneName = *scene;
    bool bot = options.bot;
    if (!options.headless) {
        std::string reason;
        window = Window::open(WindowOptions{.size = {options.windowWidth, options.windowHeight},
                                            .fullscreen = options.fullscreen,
                                            .vsync = true,
                                            .hidden = false,
                                            .title = "dropfront"},
                              reason);
        if (!window && options.screenshot) {
            log::notice("dropfront: no display (" + reason + "); no screenshot can be taken");
            MyGameConstants::bindStore(nullptr);
            return 1;
        }
        if (!window) {
            log::notice("dropfront: no display (" + reason + "); running the headless demo instead");
            sceneName = kFallbackScene;
            bot = true;
        }
    }

    int exitCode = 0;
    {
        // The library outlives the world, which reaches it while objects are destroyed; the window
        // outlives both, as the renderer's resources live in its context.
        AssetLibrary library(assetDir, types);
        World world(WorldOptions{.seed = options.seed,
                                 .prefs = opened.store.get(),
                                 .buildList = *buildList,
                                 .sceneResolver = library.resolver()});
        library.attach(world);
        world.addSystem<AnalyticsService>(AnalyticsService::pathNextTo(prefsPath));
        addEngineSystems(world, assetDir, window != nullptr);
        AdService::of(world).setFill(options.ads);
        if (options.touch) TouchInput::of(world).setTouchControlsVisible(true);
        if (window) addWindowSystems(world, *window);
        // A run of one level plays it and ends on the menu it comes back to; a run of the menus plays on.
        if (bot) world.addSystem<BotDriver>(world, !options.level);
        bringSoundManager(world, sceneName, *buildList);
        if (!world.loadSceneNow(sceneName)) {
            exitCode = 1;
        } else if (window) {
            log::notice("dropfront: running scene \"" + sceneName + "\" in the window");
            WindowRun run;
            run.seconds = options.seconds;
            run.frames = options.frames;
            if (options.screenshot) {
                run.screenshot = std::filesystem::path(*options.screenshot);
                run.screenshotAt = options.screenshotAt;
            }
            const WindowRunResult ran = runWindowed(world, *window, run);
            logRun(world, ran.frames);
            if (options.screenshot && !ran.screenshotWritten) {
                std::fprintf(stderr, "dropfront: the screenshot %s was not written\n", options.screenshot->c_str());
                exitCode = 1;
            }
        } else {
            log::notice("dropfront: running scene \"" + sceneName + "\"");
            logRun(world, runHeadless(world, options));
        }
    }
    MyGameConstants::bindStore(nullptr);
    return exitCode;
}

} // namespace df::app
