// The renderer's GLSL 3.30 programs, as source text.
#pragma once

namespace df::shaders {

// The lookup into the cascaded shadow map, the same for every lit program: uniforms and
// `float shadowFactor(vec3 world, vec3 normal)`, put in a fragment shader after its own uniforms (which
// declare uCameraPosition and uLightDirection); render_view.h's setShadowUniforms sets them.
extern const char* const kShadowSampling;
// Lit meshes, instanced (matrix, colour and material per instance): directional light with cascaded
// shadows, hemisphere ambient, linear fog, emissive, textures tiled in metres of the object's scaled
// surface.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, for the shadow map, instanced as the lit meshes.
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
// Models: lit as the meshes, with vertex colours, emissive colour, alpha modes and skinning (a block
// "Joints" of 128 matrices). The vertex shader with kShadowFragment draws their shadows.
extern const char* const kModelVertex;
extern const char* const kModelFragment;

} // namespace df::shaders
