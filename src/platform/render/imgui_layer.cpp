// The interface layer: ImGui's context and backends, the fonts, and the frame's drawing order.
#include "platform/render/imgui_layer.h"

#include "platform/render/renderer.h"
#include "platform/render/ui_ad_overlay.h"
#include "platform/render/ui_painter.h"
#include "platform/render/window.h"
#include "platform/services/ad_service.h"
#include "platform/ui/picture_library.h"
#include "platform/ui/ui_event_system.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <SDL.h>

#include <cstdint>
#include <memory>

namespace df {
namespace {

// Makes the layer's context current for the scope; other layers (tests open several windows) have theirs.
class ContextScope {
public:
    // Runs ImGui on one window: events come in through a window listener, and drawStep builds and
    // renders one interface frame. ImGui's current context is global, so entry points switch to
    // this layer's own and put the previous one back. Each frame prepares the fonts, starts the
    // ImGui frame, paints the game interface, adverts and developer windows, then renders to the
    // window. While an advert covers the screen, pointer events also go to the advert view.
    // Picture textures are made on demand and cached until destruction.
    explicit ContextScope(ImGuiContext* context) : m_previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(m_previous); }
    // A copy would restore the previous context a second time.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* m_previous;
};

} // namespace

ImGuiLayer::ImGuiLayer(World& world, Window& window) : m_world(&world), m_window(&window) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // developer windows start where the code puts them
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Both backends attach to the context that is current, so they are set up before the previous
    // one is restored.
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Starts with scale 1 and the normal style only; drawStep asks again with what the world
    // really uses.
    m_fonts.prepare(*io.Fonts, 1.0f, UiFonts::styleBit(FontStyle::Normal));
    io.FontDefault = m_fonts.developer();
    ImGui::SetCurrentContext(previous);

    // The listener captures this layer, so the destructor has to remove it.
    m_listener = window.addEventListener([this](const SDL_Event& event) { handleEvent(event); });
}

void ImGuiLayer::handleEvent(const SDL_Event& event) {
    {
        // The inner block restores the previous context before the advert code runs.
        ContextScope scope(m_context);
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    AdService* ads = m_world->system<AdService>();
    if (!ads || !m_ads.covering()) return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Taps reach the panel as fingers below; SDL's mouse copies of them would count twice.
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
        m_ads.pointer(glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                      event.type == SDL_MOUSEBUTTONDOWN, *ads);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        // SDL gives finger positions as fractions of the window: (0.5, 0.25) in an 800 by 600
        // window becomes (400, 150), the same units as the mouse.
        m_ads.pointer(glm::vec2(event.tfinger.x, event.tfinger.y) * glm::vec2(m_window->size()),
                      event.type == SDL_FINGERDOWN, *ads);
        break;
    default: break;
    }
}

void* ImGuiLayer::pictureTexture(std::string_view name) {
    // A cached 0 counts as found, so a picture that failed is not tried again.
    if (auto it = m_pictureTextures.find(name); it != m_pictureTextures.end())
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(it->second));
    GLuint texture = 0;
    PictureLibrary* library = m_world->system<PictureLibrary>();
    if (const std::shared_ptr<const Picture> picture = library ? library->picture(name) : nullptr) {
        // The current binding is saved and put back below, so making a texture in the middle of
        // painting leaves the caller's GL state as it was.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
        // the texture would be incomplete and would not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->size.x, picture->size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture->pixels.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    m_pictureTextures.emplace(std::string(name), texture);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(texture));
}

ImGuiLayer::~ImGuiLayer() {
    for (const auto& [name, texture] : m_pictureTextures) {
        if (texture != 0) glDeleteTextures(1, &texture);
    }
    // Removed before the context goes, so that no event can reach a destroyed one.
    m_window->removeEventListener(m_listener);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    // The backends' shutdown uses the current context, so it must run before DestroyContext.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_context);
    // If this layer's context was current on entry, restoring it would leave a dangling pointer.
    ImGui::SetCurrentContext(previous == m_context ? nullptr : previous);
}

bool ImGuiLayer::wantsMouse() const {
    ContextScope scope(m_context);
    // The advert test is needed as well because adverts go on a background draw list, which is not
    // a window ImGui can report as hovered.
    return ImGui::GetIO().WantCaptureMouse || m_ads.covering();
}

bool ImGuiLayer::wantsKeyboard() const {
    ContextScope scope(m_context);
    return ImGui::GetIO().WantCaptureKeyboard;
}

void ImGuiLayer::drawStep() {
    ContextScope scope(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Recorded even while the overlay is hidden, so its graph has history as soon as it opens.
    // Seconds become milliseconds: 0.016 gives 16.
    m_frameTimes.record(m_world->time().unscaledDeltaTime() * 1000.0f);

    // The layout the interface draws is the layout pointers hit: both in the window's size.
    const glm::vec2 screen = glm::vec2(m_window->size());
    if (UiEventSystem* ui = m_world->system<UiEventSystem>()) ui->setScreenSize(screen);

    const float scale = UiPainter::largestScale(*m_world);
    // Fonts have to change before NewFrame, since ImGui locks the atlas until the frame is
    // rendered.
    if (m_fonts.prepare(*io.Fonts, scale, UiPainter::stylesInUse(*m_world))) {
        io.FontDefault = m_fonts.developer();
        // Before the first frame the backend has no font texture to replace; its NewFrame makes
        // one from the prepared atlas.
        if (m_deviceReady) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
    }

    ImGui_ImplOpenGL3_NewFrame();
    m_deviceReady = true;
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    // The background list is drawn beneath ImGui's windows, and within it later calls cover
    // earlier ones.
    UiPainter painter(*ImGui::GetBackgroundDrawList(), m_fonts, screen.y,
                      [this](std::string_view name) { return pictureTexture(name); });
    painter.paint(*m_world);
    // The adverts go over the game's interface and under the developer windows, which stay usable.
    if (const AdService* ads = m_world->system<AdService>())
        m_ads.draw(*ImGui::GetBackgroundDrawList(), *ads, screen, scale, m_fonts);

    Renderer* renderer = m_world->system<Renderer>();
    if (m_showFrameTime) m_frameTimes.draw(*m_world, renderer);
    // The close box clears the flag through this pointer, so the inspector stays hidden from the
    // next frame.
    if (m_showInspector) m_inspector.draw(*m_world, &m_showInspector);

    ImGui::Render();
    // Framebuffer 0 is the window's own; another may still be bound from earlier drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace df
