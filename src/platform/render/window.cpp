// The SDL2 window and its OpenGL context, event fan-out, back-buffer reads and PNG screenshots.
#include "platform/render/window.h"

#include "platform/engine/log.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace df {

glm::u8vec4 RgbaImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return glm::u8vec4(0);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

bool writePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error) {
    namespace fs = std::filesystem;
    if (image.size.x <= 0 || image.size.y <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.size.x) * static_cast<std::size_t>(image.size.y) * 4) {
        error = path.string() + ": the image is empty or its pixels do not match its size";
        return false;
    }
    std::error_code ec;
    if (path.empty() || !path.has_filename()) {
        error = "\"" + path.string() + "\": a screenshot needs a file name";
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = path.string() + ": is a folder, not a file";
        return false;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = path.string() + ": cannot make the folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    // The image goes to a name of its own beside the target and replaces it only when complete, so that a
    // failed write never leaves a torn file, nor an older file that could pass for this one.
    const fs::path part = folder / (".dropfront-screenshot-" + std::to_string(::getpid()) + ".part");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.size.x);
    png.height = static_cast<png_uint_32>(image.size.y);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, part.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        error = path.string() + ": " + png.message;
        png_image_free(&png);
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, path, ec);
    if (ec) {
        error = path.string() + ": cannot replace it: " + ec.message();
        std::error_code ignored;
        fs::remove(part, ignored);
        return false;
    }
    return true;
}

namespace {

// The display stack (D-Bus, the GL driver and its shader compiler) keeps memory for the life of the
// process, and Mesa unloads its driver before the leak report, so no suppression by library can name
// it. Sanitizer builds therefore pause leak checking on the thread that opens a window until the window
// is closed; headless runs and tests keep it whole.
void pauseLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

void resumeLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// SDL's video, controller and event parts are shared by every window of the process.
int g_sdlUsers = 0;

// Whether the player asked for this video driver by name in SDL_VIDEODRIVER.
bool driverChosen(std::string_view driver) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen && std::string_view(chosen).find(driver) != std::string_view::npos;
}

// Starts SDL's video once; false with the reason when only a driver that shows nothing would start.
bool startSdl(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is no
    // window, unless the player chose such a driver.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !driverChosen(driver)) {
        SDL_Quit();
        error = "only SDL's " + driver + " video driver is available";
        return false;
    }
    return true;
}

bool acquireSdl(std::string& error) {
    if (g_sdlUsers == 0) {
        // An X server that has just dropped this process's last connection now and then refuses the
        // next one for a moment; a display that is there gets a few tries.
        const bool displaySet = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        constexpr int kTries = 5;
        for (int attempt = 1; !startSdl(error); ++attempt) {
            if (!displaySet || attempt == kTries) return false;
            SDL_Delay(100);
        }
    }
    ++g_sdlUsers;
    return true;
}

void releaseSdl() {
    if (--g_sdlUsers == 0) SDL_Quit();
}

} // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<Window> window(new Window()); // its destructor resumes the leak checks
    if (!acquireSdl(error)) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The renderer draws multisampled offscreen and resolves into a plain window buffer.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, options.size.x), std::max(1, options.size.y), flags);
    if (!window->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        releaseSdl();
        return nullptr;
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window->m_window);
        window->m_window = nullptr;
        releaseSdl();
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        error = "no OpenGL 3.3 core context: the driver offers version " + std::to_string(epoxy_gl_version());
        return nullptr; // the destructor closes what was opened
    }
    window->setVsync(options.vsync ? 1 : 0);
    return window;
}

Window::Window() { pauseLeakChecks(); }

Window::~Window() {
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) {
        SDL_DestroyWindow(m_window);
        releaseSdl();
    }
    resumeLeakChecks();
}

glm::ivec2 Window::size() const {
    glm::ivec2 s{0};
    SDL_GetWindowSize(m_window, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::drawableSize() const {
    glm::ivec2 s{0};
    SDL_GL_GetDrawableSize(m_window, &s.x, &s.y);
    return s;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warning(std::string("window: cannot change fullscreen: ") + SDL_GetError());
}

void Window::setVsync(int count) {
    if (count <= 0) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // Adaptive sync (-1) tears a late frame rather than waiting a whole extra refresh; not every
    // driver has it, plain sync is the fallback.
    if (count > 1 && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(1);
}

int Window::addEventListener(EventListener listener) {
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Window::removeEventListener(int id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

bool Window::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) m_closeRequested = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(m_window))
            m_closeRequested = true;
        // A copy: a listener may add or remove listeners while it runs.
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners) listener(event);
    }
    return !m_closeRequested;
}

void Window::requestScreenshot(std::filesystem::path path) {
    m_screenshotPath = std::move(path);
    m_screenshotRequested = true;
}

RgbaImage Window::readPixels() const {
    RgbaImage image;
    image.size = drawableSize();
    if (image.size.x <= 0 || image.size.y <= 0) return image;
    const std::size_t row = static_cast<std::size_t>(image.size.x) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(image.size.y));
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.size.x, image.size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    // GL rows run bottom to top; images run top to bottom.
    image.pixels.resize(bottomUp.size());
    for (int y = 0; y < image.size.y; ++y) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(image.size.y - 1 - y) * row, row);
    }
    // The window is opaque whatever alpha the frame left behind.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

void Window::swapBuffers() {
    if (m_screenshotRequested) {
        m_screenshotRequested = false;
        std::string error;
        if (writePng(m_screenshotPath, readPixels(), error))
            log::notice("screenshot: " + m_screenshotPath.string());
        else
            log::error("screenshot failed: " + error);
        m_lastScreenshot = ScreenshotOutcome{.path = m_screenshotPath, .error = std::move(error)};
    }
    SDL_GL_SwapWindow(m_window);
}

} // namespace df
