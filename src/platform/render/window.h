// The game window: an SDL2 window with an OpenGL 3.3 core context, its events, and PNG screenshots.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace df {

struct WindowOptions {
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false; // tests and screenshots
    std::string title = "dropfront";
};

struct RgbaImage {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> pixels; // RGBA8, rows top to bottom
    glm::u8vec4 at(int x, int y) const; // x from the left, y from the TOP
};

// Writes the image as an RGBA PNG; false with the reason in `error`.
bool writePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error);

// What became of a screenshot a window was asked for.
struct ScreenshotOutcome {
    std::filesystem::path path;
    std::string error; // empty when the file was written
    bool written() const { return error.empty(); }
};

class Window {
public:
    // An SDL2 window with an OpenGL 3.3 core context (resizable). Null when it cannot be opened, with
    // the reason in `error` (no display, no OpenGL 3.3).
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* sdlWindow() const { return m_window; }
    void* glContext() const { return m_context; } // SDL_GLContext
    glm::ivec2 size() const;                       // window coordinates
    glm::ivec2 drawableSize() const;               // pixels
    bool fullscreen() const;
    void setFullscreen(bool on); // desktop fullscreen
    void setVsync(int count);    // 0 off, 1+ on (adaptive where asked for and supported)

    using EventListener = std::function<void(const SDL_Event&)>;
    int addEventListener(EventListener listener); // called for every event, in the order added
    void removeEventListener(int id);
    // Pumps pending events to the listeners; false once the window was asked to close.
    bool pumpEvents();
    bool closeRequested() const { return m_closeRequested; }

    // Asks for a PNG of the next finished frame: taken in swapBuffers, just before the swap (after
    // everything, 3D and interface, was drawn). Logs "screenshot: <path>" or the error.
    void requestScreenshot(std::filesystem::path path);
    // The last screenshot taken by swapBuffers, written or not; empty before the first.
    const std::optional<ScreenshotOutcome>& lastScreenshot() const { return m_lastScreenshot; }
    RgbaImage readPixels() const; // the back buffer now
    void swapBuffers();

private:
    Window();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::vector<std::pair<int, EventListener>> m_listeners;
    int m_nextListenerId = 1;
    bool m_closeRequested = false;
    std::filesystem::path m_screenshotPath;
    bool m_screenshotRequested = false;
    std::optional<ScreenshotOutcome> m_lastScreenshot;
};

} // namespace df
