// The interface layer of the window: Dear ImGui on the window's SDL window and GL context. Each frame it
// draws the game's canvases, on-screen controls and advert overlays, then the developer aids (frame
// times, inspector), and renders it all over the 3D view.
#pragma once

#include "platform/engine/world.h"
#include "platform/render/dev_frame_overlay.h"
#include "platform/render/dev_object_panel.h"
#include "platform/render/ui_ad_overlay.h"
#include "platform/render/ui_fonts.h"

#include <map>
#include <string>
#include <string_view>

struct ImGuiContext;
union SDL_Event;

namespace df {

class Window;

// Added by the app after the Renderer, so that its drawStep comes after the 3D view. The window's events
// reach ImGui through a listener on the window; the window must outlive the layer.
class ImGuiLayer final : public WorldSystem {
public:
    ImGuiLayer(World& world, Window& window);
    ~ImGuiLayer() override;
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    void drawStep() override;

    // A developer window is hovered or dragged, or a full-screen advert is up (the mouse), or a developer
    // window is being typed into (the keyboard): the game should not get them. As of the last frame drawn.
    bool wantsMouse() const;
    bool wantsKeyboard() const;
    // A full-screen advert covers the game: no pointer, mouse or touch, reaches its interface.
    bool interfaceCovered() const { return m_ads.covering(); }

    bool frameTimeShown() const { return m_showFrameTime; }
    void setFrameTimeShown(bool shown) { m_showFrameTime = shown; }
    bool inspectorShown() const { return m_showInspector; }
    void setInspectorShown(bool shown) { m_showInspector = shown; }
    DevInspector& inspector() { return m_inspector; }
    const DevFrameOverlay& frameTimes() const { return m_frameTimes; }
    const UiFonts& fonts() const { return m_fonts; }

private:
    void handleEvent(const SDL_Event& event);
    // The texture of a picture of the world's PictureLibrary, made on first use and kept for the layer's
    // life; null when there is no library or the picture cannot be read (reported once by the library).
    void* pictureTexture(std::string_view name);

    World* m_world;
    Window* m_window;
    ImGuiContext* m_context = nullptr;
    int m_listener = -1;
    bool m_deviceReady = false; // the renderer backend made its GL objects (on the first frame)
    UiFonts m_fonts;
    AdOverlayView m_ads;
    DevFrameOverlay m_frameTimes;
    DevInspector m_inspector;
    bool m_showFrameTime = false;
    bool m_showInspector = false;
    std::map<std::string, unsigned, std::less<>> m_pictureTextures; // GL names, 0 for a picture that failed
};

} // namespace df
