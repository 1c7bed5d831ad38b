// The renderer's GLSL 3.30 programs, as source text.
#pragma once

namespace df::shaders {

// Lit meshes: directional light with shadow map, hemisphere ambient, linear fog, emissive, textures
// tiled in metres of the object's scaled surface.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// A triangle covering the screen: the sky gradient, and the fade overlay.
extern const char* const kFullScreenVertex;
extern const char* const kSkyFragment;
extern const char* const kOverlayFragment;
// Camera-facing and surface quads on the glyph atlas: particles, tracers, decals, text.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// Coloured debug lines.
extern const char* const kLineVertex;
extern const char* const kLineFragment;

} // namespace df::shaders
