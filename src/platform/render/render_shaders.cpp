// The renderer's GLSL sources.
#include "platform/render/render_shaders.h"

#include <string>

namespace df::shaders {

// The shadow cascades, shared by every lit program: after its own uniforms, which must declare
// uCameraPosition and uLightDirection. The map is a depth array, one layer a cascade.
namespace {

const char* const kShadowSamplingText = R"(
uniform bool uShadows;
uniform sampler2DArrayShadow uShadowMap;
uniform mat4 uShadowViewProjection[2];
uniform float uCascadeFar[2];
uniform float uCascadeTexel[2];
uniform vec3 uCameraForward;
uniform float uShadowTexel;
uniform int uPcfRadius;

// 1 in full light, 0 in shadow: a world point with its unit normal (turned towards the viewer).
float shadowFactor(vec3 world, vec3 n) {
    float depth = dot(world - uCameraPosition, uCameraForward);
    if (depth >= uCascadeFar[1]) return 1.0;
    int c = depth < uCascadeFar[0] ? 0 : 1;
    // Looked up from a point moved out along the normal, further the more the light grazes the
    // surface: the surface does not shadow itself, and the offset of a texel or two does not lift a
    // shadow off the foot of what casts it.
    float facing = clamp(dot(n, -uLightDirection), 0.0, 1.0);
    float graze = sqrt(1.0 - facing * facing);
    vec4 clip = uShadowViewProjection[c] * vec4(world + n * (uCascadeTexel[c] * (0.75 + 1.5 * graze)), 1.0);
    vec3 p = clip.xyz / clip.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Bilinear comparisons a texel apart under tent weights: the edge ramps over a few texels.
    float lit = 0.0;
    float total = 0.0;
    for (int y = -uPcfRadius; y <= uPcfRadius; ++y) {
        for (int x = -uPcfRadius; x <= uPcfRadius; ++x) {
            float w = float((uPcfRadius + 1 - abs(x)) * (uPcfRadius + 1 - abs(y)));
            lit += w * texture(uShadowMap, vec4(p.xy + vec2(x, y) * uShadowTexel, float(c), p.z - 0.00004));
            total += w;
        }
    }
    return lit / total;
}
)";

// A lit fragment shader: its head (version, inputs, its own uniforms), the shadow lookup, its body.
std::string litFragment(const char* head, const char* body) {
    // The order is fixed by GLSL: the version line has to come first, and shadowFactor reads
    // uniforms that the head declares and is itself called from the body, so it goes between the
    // two.
    return std::string(head) + kShadowSamplingText + body;
}

} // namespace

// The text above sits in an unnamed namespace for litFragment's use; this is the same literal
// under the name the header declares extern, which is what gives a const pointer linkage outside
// this file.
const char* const kShadowSampling = kShadowSamplingText;

// Instanced: each instance's matrix, colour and material values come from the instance buffer.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aSurface; // xyz: the object's scale, w: texture tiles per metre
layout(location = 9) in vec4 aFlags;   // x: emissive, y: the mesh's own texture coordinates
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vSurface;
out vec3 vObjectNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vMaterial;
flat out vec2 vFlags;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The matrix is a rotation times a scale, so the normal's is the same over the scale squared.
    vNormal = mat3(aModel) * (aNormal / max(aSurface.xyz * aSurface.xyz, vec3(1e-12)));
    vSurface = aPosition * aSurface.xyz;
    vObjectNormal = aNormal;
    vUv = aUv;
    vColor = aColor;
    vMaterial = aSurface;
    vFlags = aFlags.xy;
    gl_Position = uViewProjection * world;
}
)";

// Box mapping picks the face from the largest part of the object normal, x winning ties over y and
// y over z. A normal of (0, 1, 0) takes the xz plane, and a point at x = 1.5 on an object scaled
// by 2 lies 3 metres along, so 0.5 tiles per metre gives u = 1.5. Emissive surfaces skip light and
// shadow but still take fog. Ambient is full on a normal facing up and half on one facing down.
// Fog from 20 to 100 metres is half mixed in at 60; an end not beyond its start turns it off and
// avoids dividing by zero.
const std::string kLitFragmentSource = litFragment(R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vSurface;
in vec3 vObjectNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vMaterial;
flat in vec2 vFlags;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
)", R"(
void main() {
    vec4 albedo = vColor;
    if (uTextured) {
        vec2 uv;
        if (vFlags.y > 0.5) {
            uv = vUv * vMaterial.xy;
        } else {
            // Box mapping on the scaled object: texels keep their size in metres on every face.
            vec3 a = abs(normalize(vObjectNormal));
            if (a.x >= a.y && a.x >= a.z) uv = vSurface.zy;
            else if (a.y >= a.z) uv = vSurface.xz;
            else uv = vSurface.xy;
        }
        albedo *= texture(uTexture, uv * vMaterial.w);
    }
    vec3 colour;
    if (vFlags.x > 0.5) {
        colour = albedo.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float direct = max(dot(n, -uLightDirection), 0.0);
        float shadow = (uShadows && direct > 0.0) ? shadowFactor(vWorld, n) : 1.0;
        vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
        colour = albedo.rgb * (ambient + uLightColor * direct * shadow);
    }
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        colour = mix(colour, uFogColor, f);
    }
    fragColor = vec4(colour, albedo.a);
}
)");
// Points into the string above, so that string has to live as long as the pointer and stay
// unchanged. Both are filled in when the program starts, in the order written here; the
// initialiser of a static object in another file could still find this null.
const char* const kLitFragment = kLitFragmentSource.c_str();

// Depth only, instanced as the lit meshes.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0)); }
)";

// Nothing to compute: the depth is written by the pipeline itself, and the framebuffers of the
// shadow map have no colour attachment to write to.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Makes its corners from the vertex number, so three vertices are drawn with no buffer: 0 gives
// (-1, -1), 1 gives (3, -1) and 2 gives (-1, 3). That one triangle covers the whole -1 to 1 square
// and the rest is clipped. It winds counter-clockwise and lies at mid depth, so it has to be drawn
// with culling and the depth test off.
const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel's direction is found by carrying a point on the far plane back to the world and
// subtracting the eye. Above the horizon the power of 0.55 moves quickly to the top colour: a
// height of 0.25 is already about 0.47 of the way. Below it the ground colour is complete once the
// direction dips by a sixth. uSunDirection points towards the sun; a narrow and a wide lobe add
// 1.02 times the sun's colour at its centre.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float up = dir.y;
    vec3 colour = up >= 0.0 ? mix(uHorizon, uTop, pow(up, 0.55)) : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    float sun = max(dot(dir, uSunDirection), 0.0);
    colour += uSunColor * (pow(sun, 600.0) * 0.9 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(colour, 1.0);
}
)";

// One colour for the whole screen; how strongly it covers the picture comes from its alpha through
// the blend mode the caller sets.
const char* const kOverlayFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The corners arrive in world space, already turned and sized on the processor, so there is no
// model matrix. The three locations must agree with the attribute pointers set up for
// SpriteVertex.
const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The atlas has one channel, and its red value is coverage that scales the vertex alpha. Nearly
// empty texels are dropped before any blending. With uAdditive an alpha of 0.8 in half fog becomes
// 0.4 and the colour stays as it is.
const char* const kSpriteFragment = R"(#version 330 core
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uAdditive;
out vec4 fragColor;
void main() {
    float a = texture(uAtlas, vUv).r * vColor.a;
    if (a <= 0.002) discard;
    vec3 colour = vColor.rgb;
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        // Added light fades out in fog; blended colour turns into it.
        if (uAdditive) a *= 1.0 - f; else colour = mix(colour, uFogColor, f);
    }
    fragColor = vec4(colour, a);
}
)";

// Ends of lines come in world space, with the colour given per vertex at location 1, as LineVertex
// lays them out.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Neither light nor fog touches the lines, so they keep their colour at any distance.
const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Models: the primitive meshes' lighting, with the file's UVs, vertex colours, emissive colour and alpha
// modes, and skinning by up to four joints of a block of matrices (relative to the mesh node, whose
// matrix is uModel). The sum is skinPosition's in graphics/model_library.h.
const char* const kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform bool uSkinned;
layout(std140) uniform Joints {
    mat4 uJoints[128];
};
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    mat4 model = uModel;
    if (uSkinned) {
        float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
        if (total > 1e-8) {
            mat4 skin = mat4(0.0);
            for (int k = 0; k < 4; ++k) {
                if (aWeights[k] > 0.0) skin += uJoints[aJoints[k]] * (aWeights[k] / total);
            }
            model = uModel * skin;
        }
    }
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// The alpha test comes first, so a cut-out texel costs no lighting; a cutoff of 0 drops nothing,
// as the comparison is strict. The emissive colour is added after the light, so shadow does not
// dim it, while fog still covers it. With uOpaque the texture's alpha has done its work in the
// test and 1 is written instead.
const std::string kModelFragmentSource = litFragment(R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform float uAlphaCutoff;
uniform bool uOpaque;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
)", R"(
void main() {
    vec4 albedo = uColor * vColor;
    if (uTextured) albedo *= texture(uTexture, vUv);
    if (albedo.a < uAlphaCutoff) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float direct = max(dot(n, -uLightDirection), 0.0);
    float shadow = (uShadows && direct > 0.0) ? shadowFactor(vWorld, n) : 1.0;
    vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
    vec3 colour = albedo.rgb * (ambient + uLightColor * direct * shadow) + uEmissive;
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        colour = mix(colour, uFogColor, f);
    }
    fragColor = vec4(colour, uOpaque ? 1.0 : albedo.a);
}
)");
// The same arrangement as kLitFragment: the pointer is good for as long as the string above it.
const char* const kModelFragment = kModelFragmentSource.c_str();

} // namespace df::shaders
