// Skinned soldiers in the window: N copies of the shipped enemy soldier model walking on the shipped
// Soldier controller in a ring round the camera's view, at 1280x720 under Mesa's software renderer, quality 0
// and 5. Each iteration is one whole frame (the world's step with the animators and the draw, then
// glFinish); the counters are the draw calls and triangles. Needs a display: run it under `xvfb-run -a`.
#include "app/type_registration.h"
#include "platform/anim/anim_library.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/services/quality_settings.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

void BM_DrawSoldiers(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    df::log::setEcho(false);
    std::string reason;
    auto window = df::Window::open(df::WindowOptions{.size = {1280, 720}, .vsync = false, .hidden = true}, reason);
    if (!window) {
        state.SkipWithError(("no window (" + reason + "); run under xvfb-run -a").c_str());
        return;
    }
    const std::filesystem::path assetDir = DF_ASSET_DIR;
    df::app::registerAllTypes(df::TypeRegistry::global());
    df::World world;
    world.addSystem<df::AnimLibrary>(assetDir);
    world.addSystem<df::ModelLibrary>(assetDir);
    df::Renderer& renderer = world.addSystem<df::Renderer>(world, *window);
    const int quality = static_cast<int>(state.range(1));
    df::QualitySettings::of(world).setQualityLevel(quality);
    df::QualitySettings::of(world).setAntiAliasing(quality >= 5 ? 4 : 0);

    world.createObject("Render Settings").addComponent<df::RenderSettings>();
    df::GameObject& sun = world.createObject("Sun");
    sun.transform().setRotation(df::fromEuler({50.0f, -35.0f, 0.0f}));
    sun.addComponent<df::Light>();
    df::GameObject& eye = world.createObject("Camera");
    eye.setTag("MainCamera");
    eye.transform().setPosition({0.0f, 4.0f, -14.0f});
    eye.transform().setRotation(df::fromEuler({12.0f, 0.0f, 0.0f}));
    eye.addComponent<df::Camera>();
    df::GameObject& ground = world.createObject("Ground");
    ground.transform().setLocalScale({80.0f, 1.0f, 80.0f});
    df::MeshRenderer& plane = ground.addComponent<df::MeshRenderer>();
    plane.mesh = df::PrimitiveMesh::Plane;
    plane.material.color = {0.55f, 0.62f, 0.45f, 1.0f};
    plane.castShadows = false;

    // Rows in front of the camera, every one in view.
    const int soldiers = static_cast<int>(state.range(0));
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(soldiers))));
    for (int i = 0; i < soldiers; ++i) {
        df::GameObject& o = world.createObject("Soldier");
        o.transform().setPosition({(static_cast<float>(i % perRow) - 0.5f * static_cast<float>(perRow - 1)) * 1.2f, 0.0f,
                                   static_cast<float>(i / perRow) * 1.5f});
        o.transform().setRotation(df::angleAxis(static_cast<float>(i * 37 % 360), df::kUp));
        df::Animator& animator = o.addComponent<df::Animator>();
        animator.setControllerName("Soldier");
        o.addComponent<df::ModelRenderer>().setModel("EnemySoldier");
        animator.setBool("IsIdel", false);
        animator.setBool("IsWalk", true);
    }
    world.step(1.0f / 60.0f); // the model's buffers made outside the timing
    glFinish();
    for (auto _ : state) {
        world.step(1.0f / 60.0f);
        glFinish();
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_DrawSoldiers)
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({20, 5})
    ->Args({60, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
