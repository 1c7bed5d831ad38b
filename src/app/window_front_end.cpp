// The windowed front end: the window's systems and the real-time loop.
#include "app/window_front_end.h"

#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/render/window_input.h"
#include "platform/services/device.h"
#include "platform/services/quality_settings.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace df::app {

void addWindowSystems(World& world, Window& window) {
    world.addSystem<Renderer>(world, window);
    world.addSystem<ImGuiLayer>(world, window);
    TouchInput::of(world).setSource(std::make_unique<WindowInput>(world, window));
}

WindowRunResult runWindowed(World& world, Window& window, const WindowRun& run) {
    using Clock = std::chrono::steady_clock;
    WindowRunResult result;
    int vsync = -1;
    bool screenshotAsked = false;
    Clock::time_point last = Clock::now();
    while (true) {
        if (const int wanted = QualitySettings::of(world).vSyncCount(); wanted != vsync) {
            vsync = wanted;
            window.setVsync(vsync);
        }
        if (!window.pumpEvents()) break;

        const Clock::time_point now = Clock::now();
        const float elapsed = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall (a dragged window, a breakpoint) counts as no more than the engine lets one frame be.
        world.step(std::clamp(elapsed, 0.0f, Time::kMaximumDeltaTime));
        ++result.frames;

        const double played = world.time().unscaledTime();
        if (run.screenshot && played + 1e-9 >= run.screenshotAt) {
            window.requestScreenshot(*run.screenshot);
            screenshotAsked = true;
        }
        window.swapBuffers();

        if (screenshotAsked) break;
        if (Device::of(world).quitRequested()) break;
        if (run.frames && result.frames >= *run.frames) break;
        if (run.seconds && played + 1e-9 >= *run.seconds) break;
    }
    // Only this run's write counts: a file left at the path by an earlier run proves nothing.
    if (screenshotAsked) {
        const auto& shot = window.lastScreenshot();
        result.screenshotWritten = shot && shot->path == *run.screenshot && shot->written();
    }
    return result;
}

} // namespace df::app
