// Draw time at 1280x720 under Mesa's software renderer, per frame including glFinish, at quality 0 and 5:
// a sandbox-like yard (ground, 20 buildings, 40 cover walls, 60 crates, a sun and a smoke column), and the
// shipped levels as the game plays them (the gameplay scene, the bot playing from the start; measured over
// two seconds after ten of play). Needs a display: run it under `xvfb-run -a` when the session has none.
#include "app/app.h"
#include "app/bot_driver.h"
#include "app/type_registration.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"
#include "progress/my_game_constants.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Measures how long frames take to draw in a hidden window. The yard is put together from scaled,
// turned boxes and drawn through the renderer alone, with the world standing still; the levels are
// loaded as scenes and stepped whole while the bot plays. Both end a frame with glFinish, because
// GL calls may return before the drawing is done. The window is opened before the world and so
// outlives the renderer that draws into it. The box helper returns a reference into the world,
// through which the caller can still change the mesh or shadows.
df::MeshRenderer& box(df::World& world, const char* name, glm::vec3 position, glm::vec3 size, float yaw,
                      glm::vec4 colour, const char* texture, float textureScale) {
    df::GameObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.transform().setRotation(df::angleAxis(yaw, df::kUp));
    o.transform().setLocalScale(size);
    df::MeshRenderer& r = o.addComponent<df::MeshRenderer>();
    r.material.color = colour;
    r.material.texture = texture;
    r.material.textureScale = textureScale;
    return r;
}

void buildYard(df::World& world) {
    df::GameObject& air = world.createObject("Render Settings");
    df::RenderSettings& settings = air.addComponent<df::RenderSettings>();
    settings.fogStart = 45.0f;
    settings.fogEnd = 170.0f;

    df::GameObject& sun = world.createObject("Sun");
    sun.transform().setRotation(df::fromEuler({50.0f, -35.0f, 0.0f}));
    sun.addComponent<df::Light>();

    df::GameObject& eye = world.createObject("Camera");
    eye.setTag("MainCamera");
    eye.transform().setPosition({0.0f, 9.0f, -34.0f});
    eye.transform().setRotation(df::fromEuler({16.0f, 0.0f, 0.0f}));
    eye.addComponent<df::Camera>();

    df::MeshRenderer& ground = box(world, "Ground", {0, 0, 0}, {120, 1, 120}, 0, {0.7f, 0.82f, 0.55f, 1}, "grass", 0.5f);
    ground.mesh = df::PrimitiveMesh::Plane;
    ground.castShadows = false;

    // All random places and sizes come from this one generator, so a draw added early shifts
    // everything placed after it and changes what is measured.
    df::Random random(7);
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 at(random.range(-45.0f, 45.0f), 0.0f, random.range(-20.0f, 50.0f));
        const float yaw = random.range(0.0f, 90.0f);
        const glm::vec3 size(random.range(6.0f, 10.0f), random.range(3.5f, 6.0f), random.range(6.0f, 9.0f));
        // Walls 4 m high have their centre at 2 and end at 4; the 0.3 m roof is centred at 4.15
        // and so lies on them. It shares their yaw and stands out 0.3 m on each side.
        box(world, "Walls", at + glm::vec3(0, size.y * 0.5f, 0), size, yaw, {0.82f, 0.74f, 0.64f, 1}, "bricks", 0.5f);
        box(world, "Roof", at + glm::vec3(0, size.y + 0.15f, 0), {size.x + 0.6f, 0.3f, size.z + 0.6f}, yaw,
            {0.36f, 0.4f, 0.34f, 1}, "metal", 0.5f);
    }
    for (int i = 0; i < 40; ++i) {
        box(world, "Cover", {random.range(-30.0f, 30.0f), 0.6f, random.range(-25.0f, 30.0f)}, {3.0f, 1.2f, 0.4f},
            random.range(0.0f, 180.0f), {0.75f, 0.75f, 0.72f, 1}, "concrete", 1.0f);
    }
    for (int i = 0; i < 60; ++i) {
        const float s = random.range(0.8f, 1.4f);
        box(world, "Crate", {random.range(-30.0f, 30.0f), s * 0.5f, random.range(-25.0f, 30.0f)}, glm::vec3(s),
            random.range(0.0f, 90.0f), {0.9f, 0.8f, 0.6f, 1}, "planks", 1.0f);
    }
    df::GameObject& smoke = world.createObject("Smoke");
    smoke.transform().setPosition({4.0f, 0.5f, 6.0f});
    smoke.transform().setRotation(df::fromEuler({-90.0f, 0.0f, 0.0f}));
    df::ParticleSystem& particles = smoke.addComponent<df::ParticleSystem>();
    // The 300 particles are emitted by hand because BM_DrawYard does not step the world: nothing
    // would be born over time, and each frame draws the same cloud.
    particles.playOnAwake = false;
    particles.startColor = {0.6f, 0.6f, 0.62f, 0.5f};
    particles.startSize = 1.5f;
    particles.emit(300);
}

void BM_DrawYard(benchmark::State& state) {
    // Set before the window opens, since Mesa reads it when the GL driver is loaded; the last
    // argument replaces a value already in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    df::log::setEcho(false);
    std::string reason;
    auto window = df::Window::open(df::WindowOptions{.size = {1280, 720}, .vsync = false, .hidden = true}, reason);
    if (!window) {
        state.SkipWithError(("no window (" + reason + "); run under xvfb-run -a").c_str());
        return;
    }
    const glm::ivec2 size = window->drawableSize();
    // On a scaled display the drawable can have more pixels than the size asked for, and the cost
    // of drawing grows with them.
    if (size != glm::ivec2(1280, 720)) {
        state.SkipWithError("the window is not 1280x720 pixels");
        return;
    }
    df::World world;
    df::Renderer& renderer = world.addSystem<df::Renderer>(world, *window);
    df::QualitySettings::of(world).setQualityLevel(static_cast<int>(state.range(0)));
    df::QualitySettings::of(world).setAntiAliasing(state.range(0) >= 5 ? 4 : 0);
    buildYard(world);
    renderer.drawStep(); // textures made and the target built outside the timing
    glFinish();
    for (auto _ : state) {
        renderer.drawStep();
        glFinish();
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["samples"] = renderer.stats().samples;
    // Names the GL renderer in the results, which shows whether the software one was really in
    // use.
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
// Real time, because Mesa's software renderer can rasterise on threads of its own, whose work the
// main thread's CPU time would miss.
BENCHMARK(BM_DrawYard)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 600;  // ten seconds of play: out of the aircraft and on the ground
// 120 steps of 1/60 s are two seconds of play, however long they take to draw.
constexpr int kMeasuredFrames = 120;

// Takes a copy, so the caller's order is kept. For an even count it returns the upper of the two
// middle values: of 120, the one at index 60. No values give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A shipped level in the window as the game runs it (without the interface layer), the bot playing. Each
// iteration is one whole frame (the world's step, drawing included, and glFinish); the counters are the
// median draw time (the renderer's own time plus the wait for the GPU) and the mean calls and triangles.
void BM_DrawLevel(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    df::log::setEcho(false);
    const int level = static_cast<int>(state.range(0));
    const int quality = static_cast<int>(state.range(1));
    std::string reason;
    auto window = df::Window::open(df::WindowOptions{.size = {1280, 720}, .vsync = false, .hidden = true}, reason);
    if (!window) {
        state.SkipWithError(("no window (" + reason + "); run under xvfb-run -a").c_str());
        return;
    }
    const std::filesystem::path assetDir = DF_ASSET_DIR;
    df::app::registerAllTypes(df::TypeRegistry::global());
    auto buildList = df::loadBuildList(assetDir / "build.json");
    if (!buildList.ok()) {
        state.SkipWithError("the build list does not load");
        return;
    }
    auto prefs = df::PrefsStore::inMemory();
    // The store is in memory, so a player's saved progress is neither read nor changed. The level
    // is chosen through it and must be set before the scene loads.
    prefs->setInt(df::MyGameConstants::currentLevelPref, level);
    prefs->setInt(df::MyGameConstants::unlockedLevelPref, level);
    // Binds a plain pointer, so each way out from here on must unbind it before prefs is
    // destroyed.
    df::MyGameConstants::bindStore(prefs.get());
    double drawMs = 0.0, calls = 0.0, triangles = 0.0;
    {
        // The inner block ends the world, then the library whose resolver it was given, while the
        // store is still alive and bound.
        df::AssetLibrary library(assetDir, df::TypeRegistry::global());
        df::World world(df::WorldOptions{.seed = 1, .prefs = prefs.get(), .buildList = *buildList,
                                         .sceneResolver = library.resolver()});
        library.attach(world);
        df::app::addEngineSystems(world, assetDir, false);
        df::Renderer& renderer = world.addSystem<df::Renderer>(world, *window);
        world.addSystem<df::app::BotDriver>(world, false);
        df::app::bringSoundManager(world, "GamePlay", *buildList);
        if (!world.loadSceneNow("GamePlay")) {
            state.SkipWithError("the gameplay scene does not load");
            df::MyGameConstants::bindStore(nullptr);
            return;
        }
        df::QualitySettings& settings = df::QualitySettings::of(world);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            // Set anew before each warm-up step, so that a quality chosen by the game's own code
            // while it starts does not carry into the measured frames.
            settings.setQualityLevel(quality);
            settings.setAntiAliasing(quality >= 5 ? 4 : 0);
            world.step(kStep);
        }
        std::vector<double> draws;
        for (auto _ : state) {
            const auto started = std::chrono::steady_clock::now();
            world.step(kStep);
            const auto stepped = std::chrono::steady_clock::now();
            glFinish();
            const auto finished = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(finished - started).count());
            // Leaves out the rest of the step: with 6 ms in the renderer, a 10 ms step and a 3 ms
            // wait, this records 9 ms while the iteration time is 13 ms.
            draws.push_back(renderer.stats().cpuMs + std::chrono::duration<double, std::milli>(finished - stepped).count());
            calls += renderer.stats().drawCalls;
            triangles += renderer.stats().triangles;
        }
        drawMs = median(draws);
        // The sums become means per frame; the floor of 1 avoids dividing by zero if no frame was
        // measured.
        calls /= static_cast<double>(std::max<std::size_t>(1, draws.size()));
        triangles /= static_cast<double>(std::max<std::size_t>(1, draws.size()));
    }
    df::MyGameConstants::bindStore(nullptr);
    state.counters["drawMs"] = drawMs;
    state.counters["drawCalls"] = calls;
    state.counters["triangles"] = triangles;
}
// Three levels at two qualities make six runs. The fixed count makes each run measure the same
// stretch of play after the warm-up; a count chosen by time would depend on the machine's speed,
// and finding it would repeat the loading and the 600 warm-up frames.
BENCHMARK(BM_DrawLevel)
    ->ArgsProduct({{1, 2, 7}, {0, 5}})
    ->ArgNames({"level", "quality"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kMeasuredFrames);

} // namespace

BENCHMARK_MAIN();
