/*
 * Holds the GLSL bodies as string constants, each pair joined by matching out and in names. The
 * lit vertex stage keeps ambient, sun and shine apart, so that the fragment stage can shadow the
 * last two and leave ambient alone; light 0 is the sun, and lights 1 to 3 are added to ambient
 * without shadows. Those varyings sit behind #ifdefs, so both stages need the same defines, and
 * DETAIL needs TEXTURED with it. The sky and stretch pairs build their triangle from gl_VertexID
 * and read no vertex buffer.
 */
#include "platform/render/Shaders.h"

namespace tw::Shaders {

// Built in variants: SHADOWS (the sun's map; SOFT_SHADOWS filters it wider and fades it out),
// TEXTURED (a procedural surface; DETAIL lights its grain per pixel), WATER, TWO_TONE.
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
uniform vec2 uMarkSize;  // (m) across and along the lane marks
uniform int uMarkAlongU; // the marks run along the mesh's u rather than its v
out vec3 vLane;          // (m) from the marks' centre line and from their start; 1 where the face looks up
uniform int uWaterCount;
uniform vec4 uWaterArea[4];   // (m) x0, z0, x1, z1 of each water surface in view
uniform float uWaterLevel[4]; // (m)
out float vAboveWater;        // (m) over the water the point stands in, far above where there is none
#ifdef DETAIL
out vec3 vPosition;
out vec3 vNormal;
#endif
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
#ifdef TEXTURED
float AboveWater(vec3 p) {
    for (int i = 0; i < 4; ++i) {
        if (i >= uWaterCount) break;
        vec4 a = uWaterArea[i];
        if (p.x >= a.x && p.x <= a.z && p.z >= a.y && p.z <= a.w) return p.y - uWaterLevel[i];
    }
    return 1000.0;
}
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
    vec2 m = uMarkAlongU != 0 ? aUV.yx : aUV;
    vLane = vec3((m.x - 0.5) * uMarkSize.x, m.y * uMarkSize.y, n.y > 0.5 ? 1.0 : 0.0);
    vAboveWater = AboveWater(world.xyz);
#ifdef DETAIL
    vPosition = world.xyz;
    vNormal = n;
#endif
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

// Marks are painted before Shore, so foam covers paint; lighting follows, and fog is mixed in last
// so it veils everything. A texel of 0.5 leaves the base colour as it is, because the sample is
// doubled. In LaneMark the crossing offset wraps to the nearest one: with uJunctions (10, 50, 8)
// and along at 112, k goes from 102 to 2, inside half the width, 4, so no paint. With SOFT_SHADOWS
// and uShadowFade 100, shadows are gone from a distance of 115. Fog of density 0.01 leaves 37% of
// the colour at 100 m.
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
uniform int uMarks;        // 0 none, 1 road, 2 runway
uniform vec2 uMarkSize;    // (m) across and along
uniform float uDashPeriod; // (m) of a road's dash and gap
uniform vec3 uJunctions;   // (m) first crossing, spacing (0: none), width
in vec2 vSurfaceUV;
in vec3 vLane;
in float vAboveWater;
#ifdef DETAIL
uniform float uDetailDepth; // (m) of relief for the surface's full brightness range
in vec3 vPosition;
in vec3 vNormal;
#endif
#endif
#if defined(TEXTURED) || defined(WATER)
uniform float uTime;
uniform vec3 uLightDirection[4];
#endif
#ifdef TWO_TONE
uniform vec4 uColor2;
in float vTone;
#endif
#ifdef WATER
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform int uFoam;
uniform highp sampler2D uSceneDepth; // the opaque pass's depth
uniform vec2 uDepthRange;            // (m) near, far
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

// Foam where the water is thin along the view: over the shallows, round rocks, quays and hulls.
float ShoreFoam(float distance) {
    if (uFoam == 0) return 0.0;
    float d = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r * 2.0 - 1.0;
    float n = uDepthRange.x;
    float f = uDepthRange.y;
    float behind = 2.0 * f * n / ((f + n) - d * (f - n)); // (m) view depth of what lies under
    float thick = (behind / distance - 1.0) * length(uEye - vWorld); // (m) of water along the ray
    float band = 1.0 - smoothstep(0.0, 0.9, thick);
    float ripple = 0.5 + 0.5 * sin(thick * 7.0 - uTime * 2.2 + sin(vWorld.x * 0.8) + sin(vWorld.z * 0.7));
    return smoothstep(0.4, 0.8, band * (0.6 + 0.4 * ripple));
}
#endif

#ifdef TEXTURED
// A line `halfWidth` either side of 0, its edge softened over the pixel's footprint (`inv` is one
// over it), and faded to its mean cover once it is thinner than a pixel, so far marks neither crawl
// nor vanish.
float Stripe(float d, float halfWidth, float inv) {
    return clamp((halfWidth - abs(d)) * inv + 0.5, 0.0, 1.0) * min(2.0 * halfWidth * inv, 1.0);
}

// How much paint covers this point.
float LaneMark() {
    float across = vLane.x;
    float along = vLane.y;
    vec2 inv = 1.0 / max(fwidth(vLane.xy), vec2(1e-4));
    float side = uMarkSize.x * 0.5 - abs(across); // (m) in from the edge
    float paint;
    if (uMarks == 1) {
        // A 3 m dash in every period, a whole number of them, so joined tiles line up; solid edges.
        float dash = Stripe(fract(along / uDashPeriod) * uDashPeriod - 1.5, 1.5, inv.y);
        paint = max(Stripe(across, 0.15, inv.x) * dash, Stripe(side - 0.5, 0.12, inv.x));
    } else {
        // Runway: bars over the threshold at each end, 30 m dashes down the middle between them, edges.
        float end = min(along, uMarkSize.y - along); // (m) from the nearer end
        float bars = Stripe(fract(abs(across) / 3.0) * 3.0 - 1.5, 0.75, inv.x) * step(3.0, abs(across)) *
                     step(1.5, side) * Stripe(end - 21.0, 15.0, inv.y);
        float dash = Stripe(fract((along - 45.0) / 50.0) * 50.0 - 15.0, 15.0, inv.y) * step(45.0, end);
        paint = max(max(bars, Stripe(across, 0.45, inv.x) * dash), Stripe(side - 1.0, 0.45, inv.x));
    }
    if (uJunctions.y > 0.0) {
        float k = along - uJunctions.x;
        k -= uJunctions.y * floor(k / uJunctions.y + 0.5);
        paint *= step(uJunctions.z * 0.5, abs(k));
    }
    return paint;
}

// Where a surface goes into the water: darker wet ground over the line, and foam at it that rises
// and falls with the swell, broken up by the surface's own grain.
vec3 Shore(vec3 c, float grain) {
    float h = vAboveWater;
    float wet = 1.0 - smoothstep(0.0, 0.9, h);
    float surge = 0.05 * sin(uTime * 1.1) + 0.03 * sin(uTime * 2.3 + 1.7);
    float foam = smoothstep(-0.15, -0.03, h) * (1.0 - smoothstep(0.06, 0.2, h - surge));
    foam *= smoothstep(0.25, 0.55, grain + 0.25 * foam);
    return mix(c * mix(1.0, 0.6, wet), vec3(0.92, 0.94, 0.95), foam);
}
#endif

#ifdef DETAIL
// The sun on the surface's grain: its brightness taken as height (uDetailDepth over its range), the
// normal tipped by that height's slope across the pixel (no tangents needed).
vec3 DetailSun(float height) {
    vec3 n = normalize(vNormal);
    vec3 dpx = dFdx(vPosition);
    vec3 dpy = dFdy(vPosition);
    float dhx = dFdx(height);
    float dhy = dFdy(height);
    vec3 r1 = cross(dpy, n);
    vec3 r2 = cross(n, dpx);
    float det = dot(dpx, r1);
    vec3 tipped = normalize(abs(det) * n - sign(det) * (dhx * r1 + dhy * r2));
    return uLightColor[0] * max(dot(tipped, -uLightDirection[0]), 0.0);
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
    vec3 sun = vSun;
#ifdef TEXTURED
    vec4 tex = texture(uSurfaces, vec3(vSurfaceUV, uLayer));
#ifdef DETAIL
    sun = DetailSun(dot(tex.rgb, vec3(0.333)) * uDetailDepth);
#endif
    base.rgb *= tex.rgb * 2.0;
    shine *= tex.a * 2.0;
    if (uMarks != 0) base.rgb = mix(base.rgb, vec3(0.86, 0.86, 0.8), LaneMark() * vLane.z);
    if (vAboveWater < 1.0) base.rgb = Shore(base.rgb, tex.r);
#endif
    vec3 c = base.rgb * (vAmbient + sun * lit) + uLightColor[0] * (shine * lit);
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
    float foam = ShoreFoam(distance);
    c = mix(c, vec3(0.93, 0.95, 0.96) * (vAmbient + vSun * lit), foam);
    alpha = max(alpha, foam);
#endif
#else
    vec3 c = vColor;
    float alpha = uColor.a;
#endif
    float d = uFogDensity * distance;
    fragColor = vec4(mix(uFogColor, c, exp(-d * d)), alpha);
}
)";

// One combined matrix takes the mesh straight to the sun's clip space. The position has the same
// attribute location as in kLitVertex, so a mesh's vertex layout can serve both programs. The push
// along the normal that keeps faces from shadowing themselves is not done here but at the lookup,
// by uShadowOffset in kLitVertex, so the map holds the true surface depth.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelLight;
void main() { gl_Position = uModelLight * vec4(aPosition, 1.0); }
)";

// An empty main is enough, because the rasteriser's depth is written without any help from the
// shader. There is no colour output, so a colour buffer attached during this pass with its writes
// on would get undefined values.
const char* const kShadowFragment = R"(
void main() {}
)";

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), a single triangle that covers the
// whole screen, so the draw needs three vertices starting at 0. Depth comes out as exactly 1, so
// over a buffer cleared to 1 the depth test has to accept equal values. The direction runs from
// the eye to a point on the far plane, found by undoing the projection and dividing by w. It is
// left unnormalised because it interpolates correctly only that way; kSkyFragment normalises it
// per pixel.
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

// Both gradients start from uHorizon at d.y = 0, so no seam shows there. Upwards the square root
// makes the change quickest near the horizon: d.y = 0.25 is already halfway to uZenith. Downwards
// uBelow is reached at d.y = -1/6. uSunDirection points towards the sun, the opposite sense to
// uLightDirection in the lit shaders, and must have unit length for the thresholds to hold. At s =
// 0.99 the tight glow (s to the 272nd) adds about 0.04 of uSunColor and the wide one about 0.10.
// uSkyFog is mixed in last, so at 1 it hides the sun too.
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

// There is no model matrix and no turning towards the camera, so the buffer must hold world
// positions with each quad's corners already facing the view. The view and projection are applied
// separately because the view-space length gives the fog distance. In the fragment stage UVs from
// 0 to 1 become -1 to 1, and whatever lies outside the unit circle is discarded, which also keeps
// the base of pow from going negative. Halfway out, r2 is 0.25, so a uFalloff of 2 leaves 0.56 of
// the alpha.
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

// The same oversized triangle as in kSkyVertex, with UVs running from 0 to 2, so the visible part
// spans exactly 0 to 1 and the frame fills the target edge to edge. Depth is a constant in the
// middle of the range, so with depth testing on, nearer values left in the buffer would hide the
// picture.
const char* const kStretchVertex = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A plain copy, alpha included: how smooth the enlarged picture looks depends on the filter set on
// uFrame. The frame must not be attached to the framebuffer being drawn into, because GL leaves
// reading and writing the same image undefined.
const char* const kStretchFragment = R"(
in vec2 vUV;
uniform mediump sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vUV); }
)";

} // namespace tw::Shaders
