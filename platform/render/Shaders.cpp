#include "platform/render/Shaders.h"

namespace tw::Shaders {

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform float uToneSplit;
uniform float uToneBand;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec3 vShadow;
out float vTone;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vTone = (aPosition.y - uToneSplit) / uToneBand;
    float len = length(vNormal);
    // Pushed out along the normal by about a shadow texel, so a face does not shadow itself.
    vec3 offset = len > 0.0 ? vNormal / len * uShadowOffset : vec3(0.0);
    vShadow = (uShadowMatrix * vec4(world.xyz + offset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec3 vShadow;
in float vTone;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform int uTwoTone;
uniform int uSurface;
uniform int uMeshUV;
uniform float uTiling;
uniform float uMarkRepeat;
uniform float uSpecular;
uniform mediump sampler2DArray uSurfaces;
uniform highp sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowTexel;
uniform float uShadowFade;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uTime;
out vec4 fragColor;

const int kWater = 8;
const int kAsphalt = 4;

float SunShadow(float distance) {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Four bilinear compares: a soft edge about two texels wide.
    float t = uShadowTexel * 0.75;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, t), p.z));
    // Faded out towards the end of the shadowed range, so its edge does not show.
    return mix(s * 0.25, 1.0, clamp((distance - uShadowFade) / (uShadowFade * 0.15), 0.0, 1.0));
}

// Slopes of a few travelling waves.
vec3 WaterNormal(vec2 p) {
    vec2 g = vec2(0.0);
    vec2 d1 = vec2(0.8, 0.6);
    vec2 d2 = vec2(-0.4, 0.9);
    vec2 d3 = vec2(0.95, -0.3);
    vec2 d4 = vec2(-0.7, -0.7);
    g += d1 * 0.10 * cos(dot(d1, p) * 0.9 + uTime * 1.3);
    g += d2 * 0.08 * cos(dot(d2, p) * 1.7 + uTime * 1.9);
    g += d3 * 0.06 * cos(dot(d3, p) * 3.1 + uTime * 2.6);
    g += d4 * 0.04 * cos(dot(d4, p) * 6.3 + uTime * 3.7);
    return normalize(vec3(-g.x, 1.0, -g.y));
}

void main() {
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0);
    vec3 toEye = uEye - vWorld;
    float distance = length(toEye);
    vec3 v = toEye / max(distance, 1e-4);
    vec4 base = uColor;
    if (uTwoTone != 0) base = mix(uColor, uColor2, clamp(vTone + 0.5, 0.0, 1.0));
    float specular = uSpecular;
    if (uSurface == kWater) {
        n = WaterNormal(vWorld.xz);
        if (dot(n, v) < 0.0) n = -n;
    } else if (uSurface > 0) {
        vec2 uv;
        if (uMeshUV != 0) {
            uv = vUV * uTiling;
        } else {
            vec3 a = abs(n);
            uv = (a.y >= a.x && a.y >= a.z) ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
            uv /= uTiling;
        }
        vec4 tex = texture(uSurfaces, vec3(uv, float(uSurface - 1)));
        base.rgb *= tex.rgb * 2.0;
        specular *= tex.a * 2.0;
        if (uSurface == kAsphalt && n.y > 0.5) {
            // Lane marks on the mesh's own coordinates: a dashed centre line, solid edges.
            float u = vUV.x;
            float centre = step(abs(u - 0.5), 0.012) * step(fract(vUV.y * uMarkRepeat), 0.5);
            float edges = step(0.455, abs(u - 0.5)) * step(abs(u - 0.5), 0.475);
            base.rgb = mix(base.rgb, vec3(0.85, 0.85, 0.8), max(centre, edges));
        }
    }
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 shine = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        float lit = i == 0 ? SunShadow(distance) : 1.0;
        light += uLightColor[i] * (max(dot(n, -uLightDirection[i]), 0.0) * lit);
        if (specular > 0.0) {
            vec3 h = normalize(v - uLightDirection[i]);
            shine += uLightColor[i] * (pow(max(dot(n, h), 0.0), 48.0) * specular * lit);
        }
    }
    vec3 c = base.rgb * light + shine;
    float alpha = base.a;
    if (uSurface == kWater) {
        float f = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
        vec3 r = reflect(-v, n);
        vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(r.y, 0.0, 1.0)));
        c = mix(c, sky, f) + shine;
        alpha = mix(base.a, 1.0, f);
    }
    float d = uFogDensity * distance;
    c = mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0));
    fragColor = vec4(c, alpha);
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
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.55)) : mix(uHorizon, uBelow, clamp(-d.y * 6.0, 0.0, 1.0));
    if (uSun != 0) {
        float s = max(dot(d, uSunDirection), 0.0);
        c += uSunColor * (smoothstep(0.9993, 0.9996, s) * 2.0 + pow(s, 300.0) * 0.6 + pow(s, 12.0) * 0.12);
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

} // namespace tw::Shaders
