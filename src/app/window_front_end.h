// The windowed front end: the renderer, the interface layer and the window's input added to a running
// world, and the loop that steps it in real time until the window closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace df {
class Window;
class World;
} // namespace df

namespace df::app {

struct WindowRun {
    std::optional<std::filesystem::path> screenshot; // a PNG of the frame at `screenshotAt`, then stop
    double screenshotAt = 0.0;                       // seconds of real play; 0 is the first frame
    std::optional<double> seconds;                   // stop after this much real play
    std::optional<std::int64_t> frames;              // stop after this many frames
};

struct WindowRunResult {
    std::int64_t frames = 0;
    bool screenshotWritten = false; // this run wrote the file asked for (the window logs why not)
};

// Adds, after the engine's systems, the Renderer, then the ImGuiLayer, and makes the window's input the
// touch-input kit's source. The window must outlive the world.
void addWindowSystems(World& world, Window& window);

// Each frame: the window's events, a step of the real time since the last frame (capped as the engine
// caps frame time), the screenshot when its time has come, the swap. Stops when the window is closed,
// the game asks to quit, the screenshot is taken or the run's length is up. Vsync follows the quality
// settings' vSyncCount.
WindowRunResult runWindowed(World& world, Window& window, const WindowRun& run);

} // namespace df::app
