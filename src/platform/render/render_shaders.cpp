// The renderer's GLSL sources.
#include "platform/render/render_shaders.h"

namespace df::shaders {

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uScale;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vSurface;
out vec3 vObjectNormal;
out vec2 vUv;
out vec4 vLightClip;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vSurface = aPosition * uScale;
    vObjectNormal = aNormal;
    vUv = aUv;
    vLightClip = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vSurface;
in vec3 vObjectNormal;
in vec2 vUv;
in vec4 vLightClip;
uniform vec4 uColor;
uniform bool uEmissive;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform float uTextureScale;
uniform bool uMeshUv;
uniform vec3 uScale;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uPcfRadius;
out vec4 fragColor;

float shadowFactor(vec3 n) {
    vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uLightDirection), 0.0, 1.0);
    float bias = 0.0006 + 0.0025 * slope;
    float lit = 0.0;
    float taps = 0.0;
    for (int y = -uPcfRadius; y <= uPcfRadius; ++y) {
        for (int x = -uPcfRadius; x <= uPcfRadius; ++x) {
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
            taps += 1.0;
        }
    }
    return lit / taps;
}

void main() {
    vec4 albedo = uColor;
    if (uTextured) {
        vec2 uv;
        if (uMeshUv) {
            uv = vUv * uScale.xy;
        } else {
            // Box mapping on the scaled object: texels keep their size in metres on every face.
            vec3 a = abs(normalize(vObjectNormal));
            if (a.x >= a.y && a.x >= a.z) uv = vSurface.zy;
            else if (a.y >= a.z) uv = vSurface.xz;
            else uv = vSurface.xy;
        }
        albedo *= texture(uTexture, uv * uTextureScale);
    }
    vec3 colour;
    if (uEmissive) {
        colour = albedo.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float direct = max(dot(n, -uLightDirection), 0.0);
        float shadow = (uShadows && direct > 0.0) ? shadowFactor(n) : 1.0;
        vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
        colour = albedo.rgb * (ambient + uLightColor * direct * shadow);
    }
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        colour = mix(colour, uFogColor, f);
    }
    fragColor = vec4(colour, albedo.a);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModelViewProjection;
void main() { gl_Position = uLightModelViewProjection * vec4(aPosition, 1.0); }
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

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

const char* const kOverlayFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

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

const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

} // namespace df::shaders
