#include "platform/render/Shaders.h"

namespace tw::Shaders {

// Built in variants: SHADOWS (the sun's map; SOFT_SHADOWS filters it wider and fades it out), TEXTURED (a procedural surface), WATER, TWO_TONE.
// Without any of them the whole colour is worked out per vertex. Light is per vertex throughout:
// on llvmpipe the pixels are the frame's cost, and the shapes are low-poly.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
uniform float uSpecular;
uniform vec3 uEye;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vShadow;
#endif
#ifdef TEXTURED
uniform int uMeshUV;
uniform float uTiling;
out vec2 vSurfaceUV;
out vec3 vMark; // the mesh's uv and whether the face looks up, for lane marks
#endif
#ifdef TWO_TONE
uniform float uToneSplit;
uniform float uToneBand;
out float vTone;
#endif
#ifdef WATER
out vec3 vWorld;
#endif
#if defined(SHADOWS) || defined(TEXTURED) || defined(WATER) || defined(TWO_TONE)
out vec3 vAmbient;
out vec3 vSun;
out float vShine;
#else
out vec3 vColor;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 normal = uNormalMatrix * aNormal;
    float len = length(normal);
    vec3 n = len > 0.0 ? normal / len : vec3(0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    for (int i = 1; i < 4; ++i) {
        if (i >= uLightCount) break;
        ambient += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
    }
    vec3 sun = vec3(0.0);
    float shine = 0.0;
    if (uLightCount > 0) {
        sun = uLightColor[0] * max(dot(n, -uLightDirection[0]), 0.0);
        if (uSpecular > 0.0) {
            vec3 h = normalize(normalize(uEye - world.xyz) - uLightDirection[0]);
            shine = pow(max(dot(n, h), 0.0), 24.0) * uSpecular;
        }
    }
#ifdef SHADOWS
    // Pushed out along the normal by about a shadow texel, so a face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz;
#endif
#ifdef TEXTURED
    if (uMeshUV != 0) {
        vSurfaceUV = aUV * uTiling;
    } else {
        vec3 a = abs(n);
        vSurfaceUV = ((a.y >= a.x && a.y >= a.z) ? world.xz : (a.x >= a.z ? world.zy : world.xy)) / uTiling;
    }
    vMark = vec3(aUV, n.y > 0.5 ? 1.0 : 0.0);
#endif
#ifdef TWO_TONE
    vTone = clamp((aPosition.y - uToneSplit) / uToneBand + 0.5, 0.0, 1.0);
#endif
#ifdef WATER
    vWorld = world.xyz;
#endif
#if defined(SHADOWS) || defined(TEXTURED) || defined(WATER) || defined(TWO_TONE)
    vAmbient = ambient;
    vSun = sun;
    vShine = shine;
#else
    vColor = uColor.rgb * (ambient + sun) + uLightColor[0] * shine;
#endif
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(
uniform vec4 uColor;
uniform vec3 uLightColor[4];
uniform vec3 uFogColor;
uniform float uFogDensity;
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowFade;
in vec3 vShadow;
#endif
#ifdef TEXTURED
uniform mediump sampler2DArray uSurfaces;
uniform float uLayer;
uniform int uMarks;
uniform float uMarkRepeat;
uniform int uMarkAlongU;
in vec2 vSurfaceUV;
in vec3 vMark;
#endif
#ifdef TWO_TONE
uniform vec4 uColor2;
in float vTone;
#endif
#ifdef WATER
uniform vec3 uEye;
uniform vec3 uLightDirection[4];
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uTime;
in vec3 vWorld;
#endif
#if defined(SHADOWS) || defined(TEXTURED) || defined(WATER) || defined(TWO_TONE)
in vec3 vAmbient;
in vec3 vSun;
in float vShine;
#else
in vec3 vColor;
#endif
out vec4 fragColor;

#ifdef SHADOWS
float SunShadow(float distance) {
    vec3 p = vShadow;
#ifdef SOFT_SHADOWS
    // Four compares, each filtered over 2x2 texels: an edge about two texels wide.
    float t = uShadowTexel * 0.75;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, t), p.z));
    s *= 0.25;
    // Towards the end of the range the shadows fade out.
    s = mix(s, 1.0, clamp((distance - uShadowFade) / (uShadowFade * 0.15), 0.0, 1.0));
#else
    // One compare filtered over 2x2 texels: a soft edge a texel wide.
    float s = texture(uShadowMap, p);
#endif
    // Beyond the map's depth nothing shadows.
    return p.z > 1.0 ? 1.0 : s;
}
#endif

#ifdef WATER
// Slopes of a few travelling waves.
vec3 WaterNormal(vec2 p) {
    vec2 g = vec2(0.0);
    vec2 d1 = vec2(0.8, 0.6);
    vec2 d2 = vec2(-0.4, 0.9);
    vec2 d3 = vec2(0.95, -0.3);
    g += d1 * 0.10 * cos(dot(d1, p) * 0.9 + uTime * 1.3);
    g += d2 * 0.08 * cos(dot(d2, p) * 1.7 + uTime * 1.9);
    g += d3 * 0.06 * cos(dot(d3, p) * 3.1 + uTime * 2.6);
    return normalize(vec3(-g.x, 1.0, -g.y));
}
#endif

void main() {
    // The view depth, near enough the distance for fog, comes free with the fragment.
    float distance = 1.0 / gl_FragCoord.w;
#if defined(SHADOWS) || defined(TEXTURED) || defined(WATER) || defined(TWO_TONE)
    vec4 base = uColor;
#ifdef TWO_TONE
    base = mix(uColor, uColor2, vTone);
#endif
    float lit = 1.0;
#ifdef SHADOWS
    lit = SunShadow(distance);
#endif
    float shine = vShine;
#ifdef TEXTURED
    vec4 tex = texture(uSurfaces, vec3(vSurfaceUV, uLayer));
    base.rgb *= tex.rgb * 2.0;
    shine *= tex.a * 2.0;
    if (uMarks != 0) {
        // Lane marks on the mesh's own coordinates, along its longer side: a dashed centre line, solid edges.
        vec2 m = uMarkAlongU != 0 ? vMark.yx : vMark.xy;
        float u = abs(m.x - 0.5);
        float centre = step(u, 0.012) * step(fract(m.y * uMarkRepeat), 0.5);
        float edges = step(0.455, u) * step(u, 0.475);
        base.rgb = mix(base.rgb, vec3(0.85, 0.85, 0.8), max(centre, edges) * step(0.5, vMark.z));
    }
#endif
    vec3 c = base.rgb * (vAmbient + vSun * lit) + uLightColor[0] * (shine * lit);
    float alpha = base.a;
#ifdef WATER
    vec3 toEye = uEye - vWorld;
    vec3 v = normalize(toEye);
    vec3 n = WaterNormal(vWorld.xz);
    float f = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 r = reflect(-v, n);
    vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(r.y, 0.0, 1.0)));
    vec3 h = normalize(v - uLightDirection[0]);
    c = mix(c, sky, f) + uLightColor[0] * (pow(max(dot(n, h), 0.0), 64.0) * lit);
    alpha = mix(base.a, 1.0, f);
#endif
#else
    vec3 c = vColor;
    float alpha = uColor.a;
#endif
    float d = uFogDensity * distance;
    fragColor = vec4(mix(uFogColor, c, exp(-d * d)), alpha);
}
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelLight;
void main() { gl_Position = uModelLight * vec4(aPosition, 1.0); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uBelow;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uSun;
uniform vec3 uFogColor;
uniform float uSkyFog;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDirection);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(d.y)) : mix(uHorizon, uBelow, clamp(-d.y * 6.0, 0.0, 1.0));
    if (uSun != 0) {
        // The disc, a tight glow round it and a wide one, by squaring rather than pow.
        float s = max(dot(d, uSunDirection), 0.0);
        float s4 = s * s * s * s;
        float s16 = s4 * s4 * s4 * s4;
        float s256 = s16 * s16 * s16 * s16;
        c += uSunColor * (smoothstep(0.9993, 0.9996, s) * 2.0 + s256 * s16 * 0.6 + s16 * 0.12);
    }
    fragColor = vec4(mix(c, uFogColor, uSkyFog), 1.0);
}
)";

const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;
out float vDistance;
void main() {
    vec4 viewPos = uView * vec4(aPosition, 1.0);
    vUV = aUV;
    vColor = aColor;
    vDistance = length(viewPos.xyz);
    gl_Position = uProjection * viewPos;
}
)";

// A round sprite with a soft edge; `uFalloff` sharpens the glow of lens flares.
const char* const kSpriteFragment = R"(
in vec2 vUV;
in vec4 vColor;
in float vDistance;
uniform float uFalloff;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec2 p = vUV * 2.0 - 1.0;
    float r2 = dot(p, p);
    if (r2 > 1.0) discard;
    vec3 c = vColor.rgb;
    if (uFog != 0) {
        float d = uFogDensity * vDistance;
        c = mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(c, vColor.a * pow(1.0 - r2, uFalloff));
}
)";

const char* const kStretchVertex = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kStretchFragment = R"(
in vec2 vUV;
uniform mediump sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vUV); }
)";

} // namespace tw::Shaders
