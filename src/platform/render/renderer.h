// The 3D renderer: draws the main camera's view of the scene (meshes, sky, shadows, particles,
// tracers, decals, world-space text, debug lines) and the screen fade, on OpenGL 3.3 core.
#pragma once

#include "platform/engine/debug_draw.h"
#include "platform/engine/world.h"

#include <memory>

namespace df {

class Window;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesDrawn = 0;   // mesh renderers drawn in the main pass (inside the camera's view)
    int meshesCulled = 0;  // mesh renderers left out of the main pass (outside it)
    int shadowCasters = 0; // mesh renderers drawn into the shadow cascades, once for each cascade
    double cpuMs = 0.0;   // milliseconds spent in the last draw on the CPU, GL calls included
    int samples = 0;              // samples per pixel of the offscreen target
    bool shadows = false;         // a shadow map was drawn
};

class Renderer final : public WorldSystem {
public:
    // Needs the window's GL context current (it is, from Window::open on). Shaders, meshes and the
    // glyph atlas are made here.
    Renderer(World& world, Window& window);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() override;

    // Draws the frame into an offscreen (multisampled per QualitySettings::antiAliasing) target,
    // resolves it into the window's framebuffer, then the ScreenFader overlay. With no main camera
    // it clears to the sky colour.
    void drawStep() override;

    void setShowColliders(bool on) { m_showColliders = on; }
    bool showColliders() const { return m_showColliders; }
    void setShowNavigation(bool on) { m_showNavigation = on; }
    bool showNavigation() const { return m_showNavigation; }
    // Off: every mesh renderer in a call of its own, as a reference for the instanced batches.
    void setInstancing(bool on) { m_instancing = on; }

    const RenderStats& stats() const { return m_stats; }
    // Lines anyone may add during the frame; drawn and cleared by each draw.
    DebugDrawList& debugLines() { return m_debugLines; }

private:
    struct Gpu;
    struct Frame;

    // The passes, in order. Each mesh renderer's world matrix and bounds are cached on it and taken
    // again when its transform moves; the passes cull by those bounds and draw instanced.
    void collectMeshes(Frame& frame);
    void drawShadowPass(Frame& frame);
    void drawMeshPass(Frame& frame);

    World* m_world;
    Window* m_window;
    std::unique_ptr<Gpu> m_gpu;
    DebugDrawList m_debugLines;
    RenderStats m_stats;
    bool m_showColliders = false;
    bool m_showNavigation = false;
    bool m_instancing = true;
};

} // namespace df
