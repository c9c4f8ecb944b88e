// The passes (shadow map, lit meshes, sky, sprites) share one block of GL state and the draw lists,
// so they stay in this file; the programs' text is in Shaders.cpp and the surfaces in SurfaceTextures.cpp.
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/DrawnPose.h"
#include "platform/render/Camera.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/Shaders.h"
#include "platform/render/SurfaceTextures.h"

namespace tw {
namespace {

constexpr int kMaxLights = 4;
constexpr int kSurfaceUnit = 0; // texture units
constexpr int kShadowUnit = 1;
constexpr int kDepthUnit = 2; // the opaque pass's depth, under the water

// Per surface: shine (times the sun's colour at the highlight) before the texture's own alpha.
float SpecularOf(Surface s) {
    switch (s) {
    case Surface::Flat: return 0;
    case Surface::Metal: return 0.6f;
    case Surface::Water: return 1.2f;
    case Surface::Asphalt:
    case Surface::Concrete:
    case Surface::Rock: return 0.08f;
    default: return 0.03f;
    }
}

struct GpuMesh {
    std::weak_ptr<Mesh> mesh;
    uint64_t version = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    std::vector<std::pair<GLsizei, GLsizei>> subMeshes; // first index, index count
    // Along the first face that looks up, the mesh-space step per unit of u and of v: lane marks
    // are measured in metres whichever way the mesh lays its uv.
    Vector3 upU, upV;
};

struct SpriteVertex {
    float position[3];
    float uv[2];
    float color[4];
};

struct Draw {
    GpuMesh* gpu;
    int subMesh;
    const Material* material; // null: the magenta of a missing material
    Color color;
    Matrix4x4 model;
    Bounds meshBounds; // (m) in the mesh's own space
    Bounds world;      // (m)
    float viewDepth;   // (m) for sorting
};

// Uniform locations of the lit program, looked up once.
struct LitUniforms {
    int model, viewProjection, normalMatrix, shadowMatrix, shadowOffset, toneSplit, toneBand;
    int color, color2, layer, marks, meshUV, tiling, markSize, markAlongU, dashPeriod, junctions, specular, surfaces, shadowMap,
        shadowTexel, shadowFade, skyAmbient, groundAmbient, lightCount, lightDirection, lightColor, eye, fogColor,
        fogDensity, horizon, zenith, time;
    int waterCount, waterArea, waterLevel, detailDepth, foam, sceneDepth, depthRange;
};

// The sun's view of the world around the camera.
struct ShadowView {
    bool on = false;
    Matrix4x4 lightViewProjection; // world to the map's clip space
    float texel = 0;               // (m) one texel's width
    float range = 0;               // (m) from the camera, where the shadows end
    int taps = 1;                  // filtered compares per pixel: 1, or 4 for the wide soft edge
};

// The lit program's variants, by a mask of what the draw needs.
enum LitFeature { kShadows = 1, kTextured = 2, kWater = 4, kTwoTone = 8, kSoftShadows = 16, kDetail = 32,
                  kLitVariants = 64 };
struct LitProgram {
    Shader shader;
    LitUniforms u{};
    bool tried = false;    // built, or failed to build, once
    int64_t prepared = -1; // the camera pass whose uniforms it holds
};

struct State {
    LitProgram lit[kLitVariants];
    int64_t pass = 0; // counts camera passes
    Shader shadow;
    Shader sky;
    Shader sprite;
    Shader stretch; // the smaller scene over the window
    GLuint surfaceTexture = 0;
    GLuint shadowTexture = 0;
    GLuint shadowFrame = 0;
    int shadowSize = 0; // (texels) of shadowTexture
    uint64_t shadowKey = 0; // what the map holds: the sun's box and every caster's shape and pose
    GLuint emptyVao = 0; // the sky's triangle needs no vertices
    GLuint sceneFrame = 0; // the scene below the window's size, stretched onto it
    GLuint sceneColor = 0;
    GLuint sceneDepth = 0;
    int sceneWidth = 0; // (px) of sceneFrame
    int sceneHeight = 0;
    GLint sceneFilter = 0; // how sceneColor is stretched
    bool timed = false;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GLuint spriteVao = 0;
    GLuint spriteVbo = 0;
    GLuint spriteEbo = 0;
    size_t spriteCapacity = 0; // sprites the buffers hold
    std::vector<SpriteVertex> spriteVertices;
    Renderer::Stats stats;
    int64_t frames = 0;
    int decal = 0; // the depth-bias step the lit draws have set
    GLuint depthCopy = 0; // the opaque pass's depth, for the water's shore foam
    GLuint depthCopyFrame = 0;
    int depthCopyWidth = 0; // (px)
    int depthCopyHeight = 0;
    bool depthCopyRefused = false; // the driver would not blit the depth: water goes without foam
    // What the frame draws, gathered in one walk over the scene: every look-up walks every object, and
    // a city has tens of thousands. Lights are the enabled ones.
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<LensFlare*> flares;
    std::vector<Light*> lights;
};

State* state = nullptr;

void ReleaseMesh(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    g.vao = g.vbo = g.ebo = 0;
}

// dPosition/du and dPosition/dv on the first triangle whose normal looks up, or the plain axes.
void UpTangents(const Mesh& mesh, GpuMesh& g) {
    g.upU = Vector3::right();
    g.upV = Vector3::forward();
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    if (uv.size() != v.size() || n.size() != v.size()) return;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.GetTriangles(s);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            auto a = static_cast<size_t>(tris[i]);
            auto b = static_cast<size_t>(tris[i + 1]);
            auto c = static_cast<size_t>(tris[i + 2]);
            if (n[a].y < 0.5f) continue;
            Vector3 e1 = v[b] - v[a], e2 = v[c] - v[a];
            Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
            float det = d1.x * d2.y - d2.x * d1.y;
            if (std::fabs(det) < 1e-12f) continue;
            g.upU = (e1 * d2.y - e2 * d1.y) / det;
            g.upV = (e2 * d1.x - e1 * d2.x) / det;
            return;
        }
    }
}

GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = state->meshes[mesh.get()];
    if (g.vao && g.version == mesh->version() && g.mesh.lock() == mesh) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    g.mesh = mesh;
    g.version = mesh->version();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    bool hasNormals = n.size() == v.size();
    bool hasUV = uv.size() == v.size();
    std::vector<float> data;
    data.reserve(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        Vector3 nn = hasNormals ? n[i] : Vector3::zero();
        Vector2 t = hasUV ? uv[i] : Vector2::zero();
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, t.x, t.y});
    }
    UpTangents(*mesh, g);
    std::vector<GLuint> indices;
    g.subMeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tris = mesh->GetTriangles(s);
        g.subMeshes.emplace_back(static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(tris.size()));
        for (int i : tris) indices.push_back(static_cast<GLuint>(i));
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    return &g;
}

// Frees the buffers of meshes nobody holds any more.
void PruneMeshes() {
    for (auto it = state->meshes.begin(); it != state->meshes.end();) {
        if (it->second.mesh.expired()) {
            ReleaseMesh(it->second);
            it = state->meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void SetCameraMatrices(Shader& s, const Matrix4x4& view, const Matrix4x4& projection) {
    glUniformMatrix4fv(s.Uniform("uView"), 1, GL_FALSE, view.m);
    glUniformMatrix4fv(s.Uniform("uProjection"), 1, GL_FALSE, projection.m);
}

bool Sees(const Camera& cam, const GameObject& go) { return ((cam.cullingMask >> go.layer()) & 1) != 0; }

// The six planes of a view-projection, each as (normal, offset) with the inside positive.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Touches(const Bounds& b) const {
        Vector3 c = b.center;
        Vector3 e = b.extents();
        for (const Vector4& p : planes) {
            float reach = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w + reach < 0) return false;
        }
        return true;
    }
};

// The renderers a camera sees, one draw per sub-mesh: those in view, and those that may cast a shadow
// into it (`casters`, opaque only).
void CollectDraws(const Camera& cam, const Matrix4x4& view, const Frustum& frustum, const Frustum* shadowBox,
                  std::vector<Draw>& opaque, std::vector<Draw>& clear, std::vector<Draw>& casters) {
    for (MeshRenderer* r : state->renderers) {
        if (!r->enabled() || !Sees(cam, *r->gameObject())) continue;
        auto mesh = r->drawnMesh();
        if (!mesh || mesh->subMeshCount() == 0) continue;
        Bounds world = r->bounds();
        bool inView = frustum.Touches(world);
        // Flat wide slabs (the ground) only receive: as casters they would cover the whole map.
        bool casts = shadowBox && shadowBox->Touches(world) && !(world.size.y < 0.5f && world.size.x > 150.0f);
        if (!inView && !casts) continue;
        GpuMesh* gpu = Upload(mesh);
        Matrix4x4 model = DrawnPose::WorldMatrix(r->gameObject()->transform());
        float depth = view.MultiplyPoint3x4(world.center).z;
        const auto& materials = r->sharedMaterials();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            if (gpu->subMeshes[static_cast<size_t>(s)].second == 0) continue;
            // A renderer without a material is a mistake in the scene: it shows in magenta.
            const Material* m = nullptr;
            if (!materials.empty()) m = materials[std::min(static_cast<size_t>(s), materials.size() - 1)].get();
            Color color = m ? m->color : Color::magenta();
            Draw d{gpu, s, m, color, model, mesh->bounds(), world, depth};
            bool seeThrough = color.a < 0.999f;
            if (inView) (seeThrough ? clear : opaque).push_back(d);
            if (casts && !seeThrough && !(m && m->texture == Surface::Water)) casters.push_back(d);
        }
    }
}

// Ground, roads and water: wide and thin. Their middles say little about how near they are, and
// they hide little but each other.
bool Slab(const Bounds& world) {
    float reach = std::max(world.size.x, world.size.z);
    return reach > 20.0f && world.size.y < 0.1f * reach;
}

// (m) from the eye up or down to the slab, 0 inside its thickness.
float HeightGap(const Bounds& world, const Vector3& eye) {
    float top = world.center.y + world.size.y * 0.5f;
    float bottom = world.center.y - world.size.y * 0.5f;
    return eye.y > top ? eye.y - top : (eye.y < bottom ? bottom - eye.y : 0.0f);
}

// Near ones first, so the rasteriser skips the hidden pixels of those behind; the slabs after the
// rest, the one nearest the eye's height first, so the things standing on the ground hide it and the
// road hides the ground and the sea under it. (Sorted by their middles, the harbour's water was shaded
// under the whole city's ground.)
void SortOpaque(std::vector<Draw>& opaque, const Vector3& eye) {
    auto slabs = std::stable_partition(opaque.begin(), opaque.end(), [](const Draw& d) { return !Slab(d.world); });
    std::sort(opaque.begin(), slabs, [](const Draw& a, const Draw& b) { return a.viewDepth < b.viewDepth; });
    std::sort(slabs, opaque.end(), [&eye](const Draw& a, const Draw& b) {
        float ga = HeightGap(a.world, eye);
        float gb = HeightGap(b.world, eye);
        return ga != gb ? ga < gb : a.viewDepth < b.viewDepth;
    });
}

// The counts are the cameras' own: the shadow pass counts its casters apart.
void Submit(const Draw& d, Renderer::Stats* stats) {
    glBindVertexArray(d.gpu->vao);
    auto [first, count] = d.gpu->subMeshes[static_cast<size_t>(d.subMesh)];
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(GLuint)));
    if (!stats) return;
    ++stats->drawCalls;
    stats->triangles += count / 3;
}

// A camera's sky: its background colour overhead, paling to a haze at the horizon.
struct Sky {
    Color zenith, horizon, below;
};
Sky SkyOf(const Camera& cam) {
    const Color& b = cam.backgroundColor;
    Color zenith(b.r, b.g, b.b, 1);
    Color haze(0.86f, 0.89f, 0.92f, 1);
    Color horizon = Color::Lerp(b, haze, 0.55f);
    Color below = Color::Lerp(horizon, Color(0.45f, 0.47f, 0.45f, 1), 0.4f);
    return {zenith, horizon, below};
}

// Fog as the scene sets it, or else a haze the colour of the horizon that swallows the far plane.
struct Fog {
    Color color;
    float density; // (1/m)
};
Fog FogOf(const Sky& sky, float far) {
    if (RenderSettings::fog) return {RenderSettings::fogColor, std::max(RenderSettings::fogDensity, 0.0f)};
    return {sky.horizon, 1.3f / std::max(far, 1.0f)};
}

Light* Sun() { return state->lights.empty() ? nullptr : state->lights[0]; }

Vector3 SunDirection(const Light& sun) { return DrawnPose::Rotation(sun.gameObject()->transform()) * Vector3::forward(); }

// A light-space box around the near part of the view, from a sphere round the frustum slice up to `range`,
// moved in whole texels so the shadows' edges do not crawl as the camera moves.
ShadowView FitShadow(const Camera& cam, const Vector3& sunDirection, float range, int size) {
    ShadowView v;
    const Transform& t = cam.gameObject()->transform();
    Vector3 eye = DrawnPose::Position(t);
    Vector3 forward = DrawnPose::Rotation(t) * Vector3::forward();
    float tanY = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
    float tanX = tanY * Camera::aspect();
    float k2 = tanX * tanX + tanY * tanY;
    float n = cam.nearClipPlane;
    float f = std::max(range, n + 1);
    float zc = std::min((1 + k2) * (f + n) * 0.5f, f);
    float radius = std::sqrt((f - zc) * (f - zc) + f * f * k2);
    Vector3 centre = eye + forward * zc;
    Vector3 dir = sunDirection.normalized();
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Matrix4x4 turn = Matrix4x4::LookAt(Vector3::zero(), dir, up);
    Vector3 c = turn.MultiplyPoint3x4(centre);
    float texel = radius * 2 / static_cast<float>(size);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float behind = 150; // (m) of casters between the sun and the box, tall ones included
    Matrix4x4 projection = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                            c.z - radius - behind, c.z + radius);
    v.on = true;
    v.lightViewProjection = projection * turn;
    v.texel = texel;
    v.range = f;
    v.taps = size >= 2048 ? 4 : 1;
    return v;
}

void EnsureShadowMap(int size) {
    if (state->shadowTexture && state->shadowSize == size) return;
    if (!state->shadowTexture) {
        glGenTextures(1, &state->shadowTexture);
        glGenFramebuffers(1, &state->shadowFrame);
    }
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, state->shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef TW_GLES
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    // Outside the map nothing is shadowed.
    const float far[4] = {1, 1, 1, 1};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, state->shadowFrame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, state->shadowTexture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    state->shadowSize = size;
    glActiveTexture(GL_TEXTURE0);
}

// FNV-1a over the sun's box and the casters, each by its mesh's version, part and pose.
uint64_t ShadowKey(const ShadowView& v, const std::vector<Draw>& casters, int size) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&size, sizeof size);
    mix(v.lightViewProjection.m, sizeof v.lightViewProjection.m);
    for (const Draw& d : casters) {
        mix(&d.gpu->version, sizeof d.gpu->version);
        mix(&d.subMesh, sizeof d.subMesh);
        mix(d.model.m, sizeof d.model.m);
    }
    return h;
}

// The casters' depths seen from the sun; leaves the caller's frame buffer bound again. When neither
// the sun's box nor any caster has moved since the last map, that map still holds: a parked car under
// a still camera costs no shadow pass.
void DrawShadowMap(const ShadowView& v, const std::vector<Draw>& casters, int size, Renderer::Stats& stats) {
    stats.shadowCasters += static_cast<int>(casters.size());
    uint64_t key = ShadowKey(v, casters, size);
    if (state->shadowTexture && state->shadowSize == size && key == state->shadowKey) return;
    state->shadowKey = key;
    ++stats.shadowMaps;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    EnsureShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, state->shadowFrame);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both faces cast, so open shapes and thin boards do too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    Shader& s = state->shadow;
    s.Use();
    int modelLight = s.Uniform("uModelLight");
    for (const Draw& d : casters) {
        Matrix4x4 m = v.lightViewProjection * d.model;
        glUniformMatrix4fv(modelLight, 1, GL_FALSE, m.m);
        Submit(d, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void SetColor3(int location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

constexpr int kMaxWaters = 4;
constexpr float kDetailDepth = 0.05f; // (m) of relief a surface's grain is lit with

// The water surfaces in view, for the shore band on the ground that meets them.
struct Waters {
    int count = 0;
    float area[kMaxWaters * 4] = {}; // (m) x0, z0, x1, z1 each
    float level[kMaxWaters] = {};    // (m)
};

// What every lit draw of one camera pass shares.
struct Pass {
    Matrix4x4 viewProjection;
    Vector3 eye;
    Sky sky;
    Fog fog;
    ShadowView shadow;
    bool shadowsOnAll; // every draw takes the shadow, not only the ground and big shapes
    bool detail;       // textured surfaces light their grain per pixel
    Waters waters;
    float near, far;   // (m) of the projection
    bool foam = false; // the depth under the water is there to read
};

void LookUp(Shader& l, LitUniforms& u) {
    u.model = l.Uniform("uModel");
    u.viewProjection = l.Uniform("uViewProjection");
    u.normalMatrix = l.Uniform("uNormalMatrix");
    u.shadowMatrix = l.Uniform("uShadowMatrix");
    u.shadowOffset = l.Uniform("uShadowOffset");
    u.toneSplit = l.Uniform("uToneSplit");
    u.toneBand = l.Uniform("uToneBand");
    u.color = l.Uniform("uColor");
    u.color2 = l.Uniform("uColor2");
    u.layer = l.Uniform("uLayer");
    u.marks = l.Uniform("uMarks");
    u.meshUV = l.Uniform("uMeshUV");
    u.tiling = l.Uniform("uTiling");
    u.markSize = l.Uniform("uMarkSize");
    u.markAlongU = l.Uniform("uMarkAlongU");
    u.dashPeriod = l.Uniform("uDashPeriod");
    u.junctions = l.Uniform("uJunctions");
    u.specular = l.Uniform("uSpecular");
    u.surfaces = l.Uniform("uSurfaces");
    u.shadowMap = l.Uniform("uShadowMap");
    u.shadowTexel = l.Uniform("uShadowTexel");
    u.shadowFade = l.Uniform("uShadowFade");
    u.skyAmbient = l.Uniform("uSkyAmbient");
    u.groundAmbient = l.Uniform("uGroundAmbient");
    u.lightCount = l.Uniform("uLightCount");
    u.lightDirection = l.Uniform("uLightDirection[0]");
    u.lightColor = l.Uniform("uLightColor[0]");
    u.eye = l.Uniform("uEye");
    u.fogColor = l.Uniform("uFogColor");
    u.fogDensity = l.Uniform("uFogDensity");
    u.horizon = l.Uniform("uHorizon");
    u.zenith = l.Uniform("uZenith");
    u.time = l.Uniform("uTime");
    u.waterCount = l.Uniform("uWaterCount");
    u.waterArea = l.Uniform("uWaterArea[0]");
    u.waterLevel = l.Uniform("uWaterLevel[0]");
    u.detailDepth = l.Uniform("uDetailDepth");
    u.foam = l.Uniform("uFoam");
    u.sceneDepth = l.Uniform("uSceneDepth");
    u.depthRange = l.Uniform("uDepthRange");
}

bool BuildLit(LitProgram& p, int features, std::string* error) {
    p.tried = true;
    std::string defines;
    if (features & kShadows) defines += "#define SHADOWS\n";
    if (features & kTextured) defines += "#define TEXTURED\n";
    if (features & kWater) defines += "#define WATER\n";
    if (features & kTwoTone) defines += "#define TWO_TONE\n";
    if (features & kSoftShadows) defines += "#define SOFT_SHADOWS\n";
    if (features & kDetail) defines += "#define DETAIL\n";
    if (!p.shader.Build("lit " + std::to_string(features), (defines + Shaders::kLitVertex).c_str(),
                        (defines + Shaders::kLitFragment).c_str(), error)) {
        return false;
    }
    LookUp(p.shader, p.u);
    return true;
}

// Variants are built on first use; one that does not build draws as the plain one (built at Init).
LitProgram& LitFor(int features) {
    LitProgram& p = state->lit[features];
    if (!p.tried) {
        std::string error;
        if (!BuildLit(p, features, &error)) Log::Error("renderer: " + error);
    }
    return p.shader.valid() ? p : state->lit[0];
}

void PrepareLit(LitProgram& p, const Pass& pass) {
    const LitUniforms& u = p.u;
    const Sky& sky = pass.sky;
    const ShadowView& shadow = pass.shadow;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, pass.viewProjection.m);
    glUniform3f(u.eye, pass.eye.x, pass.eye.y, pass.eye.z);
    SetColor3(u.fogColor, pass.fog.color);
    glUniform1f(u.fogDensity, pass.fog.density);
    SetColor3(u.horizon, sky.horizon);
    SetColor3(u.zenith, sky.zenith);
    glUniform1f(u.time, static_cast<float>(std::fmod(Time::timeAsDouble(), 3600.0)));
    // Hemisphere ambient: the sky's tint from above, a darker warm bounce from below.
    const Color& a = RenderSettings::ambientLight;
    float skyLum = std::max(0.3f * sky.zenith.r + 0.59f * sky.zenith.g + 0.11f * sky.zenith.b, 0.05f);
    Color skyAmbient(a.r * (0.75f + 0.35f * sky.zenith.r / skyLum), a.g * (0.75f + 0.35f * sky.zenith.g / skyLum),
                     a.b * (0.75f + 0.35f * sky.zenith.b / skyLum), 1);
    Color groundAmbient(a.r * 0.7f, a.g * 0.65f, a.b * 0.58f, 1);
    SetColor3(u.skyAmbient, skyAmbient);
    SetColor3(u.groundAmbient, groundAmbient);
    glUniform1i(u.surfaces, kSurfaceUnit);
    glUniform1i(u.shadowMap, kShadowUnit);
    if (shadow.on) {
        Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        Matrix4x4 m = bias * shadow.lightViewProjection;
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, m.m);
        glUniform1f(u.shadowOffset, shadow.texel * 1.5f);
        glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(state->shadowSize));
        glUniform1f(u.shadowFade, shadow.range * 0.85f);
    }
    float dirs[kMaxLights * 3] = {};
    float colors[kMaxLights * 3] = {};
    int count = 0;
    for (Light* l : state->lights) {
        if (count == kMaxLights) break;
        Vector3 f = SunDirection(*l);
        Color c = l->color * std::max(l->intensity, 0.0f);
        dirs[count * 3] = f.x;
        dirs[count * 3 + 1] = f.y;
        dirs[count * 3 + 2] = f.z;
        colors[count * 3] = c.r;
        colors[count * 3 + 1] = c.g;
        colors[count * 3 + 2] = c.b;
        ++count;
    }
    glUniform1i(u.waterCount, pass.waters.count);
    glUniform4fv(u.waterArea, kMaxWaters, pass.waters.area);
    glUniform1fv(u.waterLevel, kMaxWaters, pass.waters.level);
    glUniform1f(u.detailDepth, kDetailDepth);
    glUniform1i(u.foam, pass.foam ? 1 : 0);
    glUniform1i(u.sceneDepth, kDepthUnit);
    glUniform2f(u.depthRange, pass.near, pass.far);
    glUniform1i(u.lightCount, count);
    glUniform3fv(u.lightDirection, kMaxLights, dirs);
    glUniform3fv(u.lightColor, kMaxLights, colors);
}

const std::string kSecondColour = "_Color2";

// Below the top levels only the ground, roads and big shapes take the sun's shadow: a shadowed
// pixel costs llvmpipe about twice a plain one, and the shadows players look for fall on the ground.
bool Receives(const Draw& d) {
    const Material* m = d.material;
    return (m && m->texture != Surface::Flat) || std::max(d.world.size.x, d.world.size.z) > 8.0f;
}

int FeaturesOf(const Draw& d, bool shadows, bool soft, bool detail) {
    int f = shadows ? (soft ? kShadows | kSoftShadows : kShadows) : 0;
    const Material* m = d.material;
    if (!m) return f;
    if (m->texture == Surface::Water) f |= kWater;
    else if (m->texture != Surface::Flat) f |= detail ? kTextured | kDetail : kTextured;
    if (m->HasProperty(kSecondColour)) f |= kTwoTone;
    return f;
}

// The lane marks along the longer side of the face looking up, in metres, and where crossings leave
// them out.
void SetMarks(const LitUniforms& u, const Material& m, const Draw& d) {
    glUniform1i(u.marks, static_cast<int>(m.marks));
    if (m.marks == LaneMarks::None) return;
    float sizeU = d.model.MultiplyVector(d.gpu->upU).magnitude();
    float sizeV = d.model.MultiplyVector(d.gpu->upV).magnitude();
    bool alongU = sizeU > sizeV;
    float across = alongU ? sizeV : sizeU;
    float along = alongU ? sizeU : sizeV;
    glUniform1i(u.markAlongU, alongU ? 1 : 0);
    glUniform2f(u.markSize, across, along);
    // About 12 m of dash and gap.
    glUniform1f(u.dashPeriod, along / std::max(std::round(along / 12.0f), 1.0f));
    glUniform3f(u.junctions, m.junctionFirst, m.junctionEvery, m.junctionWidth);
}

// A decal's depth is pulled towards the eye by its step, in both the slope and the constant term,
// so it wins over the coplanar faces beneath at any angle and distance.
void SetDecal(int step) {
    if (step == state->decal) return;
    if (step == 0) {
        glDisable(GL_POLYGON_OFFSET_FILL);
    } else {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f * static_cast<float>(step), -2.0f * static_cast<float>(step));
    }
    state->decal = step;
}

void DrawMeshes(const std::vector<Draw>& draws, const Pass& pass, Renderer::Stats& stats) {
    LitProgram* current = nullptr;
    for (const Draw& d : draws) {
        bool shadows = pass.shadow.on && (pass.shadowsOnAll || Receives(d));
        LitProgram& p = LitFor(FeaturesOf(d, shadows, pass.shadow.taps > 1, pass.detail));
        if (&p != current) {
            p.shader.Use();
            if (p.prepared != state->pass) {
                PrepareLit(p, pass);
                p.prepared = state->pass;
            }
            current = &p;
        }
        const LitUniforms& u = p.u;
        glUniformMatrix4fv(u.model, 1, GL_FALSE, d.model.m);
        Matrix4x4 inv = d.model.inverse().transpose();
        float normal[9];
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) normal[c * 3 + r] = inv(r, c);
        }
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal);
        glUniform4f(u.color, d.color.r, d.color.g, d.color.b, d.color.a);
        const Material* m = d.material;
        Surface surface = m ? m->texture : Surface::Flat;
        glUniform1f(u.specular, SpecularOf(surface));
        // Two-tone parts: the second colour above the middle of the part.
        if (u.color2 >= 0) {
            Color c2 = m->GetColor(kSecondColour);
            glUniform4f(u.color2, c2.r, c2.g, c2.b, c2.a);
            glUniform1f(u.toneSplit, d.meshBounds.center.y);
            glUniform1f(u.toneBand, std::max(d.meshBounds.size.y * 0.03f, 1e-4f));
        }
        if (surface != Surface::Flat && surface != Surface::Water) {
            glUniform1f(u.layer, static_cast<float>(static_cast<int>(surface) - 1));
            bool meshUV = m->uv == SurfaceUV::Mesh;
            glUniform1i(u.meshUV, meshUV ? 1 : 0);
            glUniform1f(u.tiling, m->tiling);
            SetMarks(u, *m, d);
        }
        SetDecal(m ? m->decal : 0);
        // A mirroring scale turns the faces' winding round.
        glFrontFace(d.model.determinant() < 0 ? GL_CCW : GL_CW);
        Submit(d, &stats);
    }
    SetDecal(0);
    glFrontFace(GL_CW);
}

// Behind every opaque thing, so only the pixels left open pay for it.
void DrawSky(const Matrix4x4& viewProjection, const Vector3& eye, const Sky& sky, const Fog& fog, float far) {
    Shader& s = state->sky;
    s.Use();
    Matrix4x4 inverse = viewProjection.inverse();
    glUniformMatrix4fv(s.Uniform("uInverseViewProjection"), 1, GL_FALSE, inverse.m);
    glUniform3f(s.Uniform("uEye"), eye.x, eye.y, eye.z);
    SetColor3(s.Uniform("uHorizon"), sky.horizon);
    SetColor3(s.Uniform("uZenith"), sky.zenith);
    SetColor3(s.Uniform("uBelow"), sky.below);
    Light* sun = Sun();
    glUniform1i(s.Uniform("uSun"), sun ? 1 : 0);
    if (sun) {
        Vector3 to = -SunDirection(*sun).normalized();
        glUniform3f(s.Uniform("uSunDirection"), to.x, to.y, to.z);
        SetColor3(s.Uniform("uSunColor"), sun->color * std::max(sun->intensity, 0.0f));
    }
    SetColor3(s.Uniform("uFogColor"), fog.color);
    // A scene's own fog (under water) veils the sky as it would the far plane; the haze does not.
    float d = fog.density * far;
    glUniform1f(s.Uniform("uSkyFog"), RenderSettings::fog ? 1.0f - std::exp(-d * d) : 0.0f);
    glDepthMask(GL_FALSE);
    glBindVertexArray(state->emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void AddSprite(const Vector3& centre, const Vector3& right, const Vector3& up, float size, const Color& c) {
    Vector3 r = right * (size * 0.5f);
    Vector3 u = up * (size * 0.5f);
    const Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        state->spriteVertices.push_back(
            {{corners[i].x, corners[i].y, corners[i].z}, {uvs[i][0], uvs[i][1]}, {c.r, c.g, c.b, c.a}});
    }
}

// Draws the sprites gathered in spriteVertices, four corners each.
void FlushSprites(Renderer::Stats& stats) {
    size_t sprites = state->spriteVertices.size() / 4;
    if (sprites == 0) return;
    if (!state->spriteVao) {
        glGenVertexArrays(1, &state->spriteVao);
        glGenBuffers(1, &state->spriteVbo);
        glGenBuffers(1, &state->spriteEbo);
        glBindVertexArray(state->spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, state->spriteVbo);
        const GLsizei stride = sizeof(SpriteVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->spriteEbo);
    }
    glBindVertexArray(state->spriteVao);
    if (sprites > state->spriteCapacity) {
        state->spriteCapacity = std::max(sprites, state->spriteCapacity * 2);
        std::vector<GLuint> indices;
        indices.reserve(state->spriteCapacity * 6);
        for (GLuint i = 0; i < state->spriteCapacity; ++i) {
            GLuint b = i * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, state->spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(state->spriteVertices.size() * sizeof(SpriteVertex)),
                 state->spriteVertices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sprites * 6), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    state->spriteVertices.clear();
}

void DrawParticles(const Camera& cam, const Matrix4x4& view, const RenderQuality& q, Renderer::Stats& stats) {
    if (!q.particles) return;
    struct Billboard {
        Vector3 position;
        float size;
        Color color;
        float depth;
    };
    std::vector<Billboard> all;
    for (ParticleSystem* ps : state->particleSystems) {
        if (!ps->enabled() || !Sees(cam, *ps->gameObject())) continue;
        bool local = ps->simulationSpace == SimulationSpace::Local;
        Matrix4x4 toWorld = DrawnPose::WorldMatrix(ps->gameObject()->transform());
        const auto& particles = ps->particles();
        for (size_t i = 0; i < particles.size(); i += static_cast<size_t>(std::max(q.particleStride, 1))) {
            const Particle& p = particles[i];
            Vector3 w = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
            float depth = view.MultiplyPoint3x4(w).z;
            if (depth <= cam.nearClipPlane) continue;
            all.push_back({w, p.size, p.color, depth});
        }
    }
    if (all.empty()) return;
    // Far ones first, so nearer ones blend over them.
    std::sort(all.begin(), all.end(), [](const Billboard& a, const Billboard& b) { return a.depth > b.depth; });
    Quaternion facing = DrawnPose::Rotation(cam.gameObject()->transform());
    for (const Billboard& b : all) {
        AddSprite(b.position, facing * Vector3::right(), facing * Vector3::up(), b.size, b.color);
    }
    stats.particles += static_cast<int>(all.size());
    glUniform1f(state->sprite.Uniform("uFalloff"), 1.0f);
    FlushSprites(stats);
}

void DrawFlares(const Camera& cam, const Matrix4x4& view, Renderer::Stats& stats) {
    const Transform& t = cam.gameObject()->transform();
    Vector3 eye = DrawnPose::Position(t);
    Quaternion facing = DrawnPose::Rotation(t);
    float tanHalf = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
    int count = 0;
    for (LensFlare* f : state->flares) {
        if (!f->enabled() || !Sees(cam, *f->gameObject()) || !(f->brightness > 0)) continue;
        Vector3 p = DrawnPose::Position(f->gameObject()->transform());
        float depth = view.MultiplyPoint3x4(p).z;
        if (depth <= cam.nearClipPlane) continue;
        float size = f->brightness * 0.1f * 2 * depth * tanHalf; // (m) a tenth of the screen height per unit
        // Pulled towards the camera by its radius so the lamp it sits in does not hide it.
        Vector3 towards = (eye - p).normalized();
        float pull = std::min(size * 0.5f, depth - cam.nearClipPlane * 1.01f);
        AddSprite(p + towards * pull, facing * Vector3::right(), facing * Vector3::up(), size, f->color);
        ++count;
    }
    stats.flares += count;
    glUniform1f(state->sprite.Uniform("uFalloff"), 2.0f);
    FlushSprites(stats);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Copies the bound frame's depth into a texture the water reads to find its shallows; false when
// the driver refuses (the frame's depth format differs), after which it is not tried again.
bool CopyDepth(int width, int height) {
    State& s = *state;
    if (s.depthCopyRefused) return false;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (!s.depthCopy || s.depthCopyWidth != width || s.depthCopyHeight != height) {
        if (!s.depthCopy) {
            glGenTextures(1, &s.depthCopy);
            glGenFramebuffers(1, &s.depthCopyFrame);
        }
        glActiveTexture(GL_TEXTURE0 + kDepthUnit);
        glBindTexture(GL_TEXTURE_2D, s.depthCopy);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, s.depthCopyFrame);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, s.depthCopy, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        s.depthCopyWidth = width;
        s.depthCopyHeight = height;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.depthCopyFrame);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!ok) {
        s.depthCopyRefused = true;
        Log::Warning("renderer: the frame's depth cannot be copied; water is drawn without shore foam");
    }
    return ok;
}

// The first few water surfaces drawn, each a flat rectangle at its bounds' middle height.
Waters WatersIn(const std::vector<Draw>& opaque, const std::vector<Draw>& clear) {
    Waters w;
    for (const auto* list : {&opaque, &clear}) {
        for (const Draw& d : *list) {
            if (w.count == kMaxWaters) return w;
            if (!d.material || d.material->texture != Surface::Water) continue;
            Vector3 lo = d.world.min(), hi = d.world.max();
            float* a = w.area + w.count * 4;
            a[0] = lo.x;
            a[1] = lo.z;
            a[2] = hi.x;
            a[3] = hi.z;
            w.level[w.count++] = d.world.center.y;
        }
    }
    return w;
}

void DrawCamera(const Camera& cam, int width, int height, const RenderQuality& q, Renderer::Stats& stats) {
    Matrix4x4 view = cam.worldToCameraMatrix();
    Matrix4x4 projection = cam.projectionMatrix(q.drawDistance);
    Matrix4x4 viewProjection = projection * view;
    Vector3 eye = DrawnPose::Position(cam.gameObject()->transform());
    float far = std::max(cam.farClipPlane * q.drawDistance, cam.nearClipPlane * 1.01f);
    bool sky = cam.clearFlags == CameraClearFlags::SolidColor;
    Sky colours = SkyOf(cam);
    Fog fog = FogOf(colours, far);

    Light* sun = Sun();
    ShadowView shadow;
    if (q.shadowSize > 0 && sun) shadow = FitShadow(cam, SunDirection(*sun), std::min(q.shadowDistance, far), q.shadowSize);
    Frustum frustum(viewProjection);
    std::unique_ptr<Frustum> shadowBox;
    if (shadow.on) shadowBox = std::make_unique<Frustum>(shadow.lightViewProjection);
    std::vector<Draw> opaque;
    std::vector<Draw> clear;
    std::vector<Draw> casters;
    CollectDraws(cam, view, frustum, shadowBox.get(), opaque, clear, casters);
    // Opaque water goes last, over the depth of what lies under it.
    std::vector<Draw> water;
    auto isWater = [](const Draw& d) { return d.material && d.material->texture == Surface::Water; };
    std::copy_if(opaque.begin(), opaque.end(), std::back_inserter(water), isWater);
    opaque.erase(std::remove_if(opaque.begin(), opaque.end(), isWater), opaque.end());
    SortOpaque(opaque, eye);
    std::stable_sort(clear.begin(), clear.end(), [](const Draw& a, const Draw& b) { return a.viewDepth > b.viewDepth; });

    auto start = std::chrono::steady_clock::now();
    if (shadow.on) {
        DrawShadowMap(shadow, casters, q.shadowSize, stats);
        if (state->timed) {
            glFinish();
            stats.shadowMs += Milliseconds(start);
            start = std::chrono::steady_clock::now();
        }
    }

    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0 + kSurfaceUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, state->surfaceTexture);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadow.on ? state->shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    ++state->pass;
    Pass pass{viewProjection, eye, colours, fog, shadow, q.shadowsOnAll, q.normalDetail, WatersIn(water, clear),
              cam.nearClipPlane, far};
    DrawMeshes(opaque, pass, stats);
    if (!water.empty()) {
        pass.foam = CopyDepth(width, height);
        glActiveTexture(GL_TEXTURE0 + kDepthUnit);
        glBindTexture(GL_TEXTURE_2D, pass.foam ? state->depthCopy : 0);
        glActiveTexture(GL_TEXTURE0);
        DrawMeshes(water, pass, stats);
    }
    glDisable(GL_CULL_FACE);
    if (sky) DrawSky(viewProjection, eye, colours, fog, far);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!clear.empty()) {
        glEnable(GL_CULL_FACE);
        DrawMeshes(clear, pass, stats);
        glDisable(GL_CULL_FACE);
    }

    Shader& sprite = state->sprite;
    sprite.Use();
    SetCameraMatrices(sprite, view, projection);
    glUniform1i(sprite.Uniform("uFog"), 1);
    SetColor3(sprite.Uniform("uFogColor"), fog.color);
    glUniform1f(sprite.Uniform("uFogDensity"), fog.density);
    DrawParticles(cam, view, q, stats);
    if (q.lensFlares) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUniform1i(sprite.Uniform("uFog"), 0);
        DrawFlares(cam, view, stats);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (state->timed) {
        glFinish();
        stats.sceneMs += Milliseconds(start);
    }
}

// The active objects' renderers, particle systems, lens flares and enabled lights, in the order the
// engine's own look-ups give them.
void GatherScene(State& s) {
    s.renderers.clear();
    s.particleSystems.clear();
    s.flares.clear();
    s.lights.clear();
    Engine::Get().ForEachObject(
        [&s](GameObject& go) {
            if (!go.activeInHierarchy()) return;
            for (const auto& c : go.components()) {
                if (!c->alive()) continue;
                Component* p = c.get();
                if (auto* r = dynamic_cast<MeshRenderer*>(p)) s.renderers.push_back(r);
                else if (auto* ps = dynamic_cast<ParticleSystem*>(p)) s.particleSystems.push_back(ps);
                else if (auto* f = dynamic_cast<LensFlare*>(p)) s.flares.push_back(f);
                else if (auto* l = dynamic_cast<Light*>(p); l && l->enabled()) s.lights.push_back(l);
            }
        },
        false);
}

void MakeSurfaceTexture(State& s) {
    std::vector<uint8_t> texels = SurfaceTextures::Make();
    glGenTextures(1, &s.surfaceTexture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, s.surfaceTexture);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, SurfaceTextures::kSize, SurfaceTextures::kSize,
                 SurfaceTextures::kLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Not glGenerateMipmap: on llvmpipe it compiles a blit program, a fifth of the start-up.
    for (int level = 1, size = SurfaceTextures::kSize; size > 1; ++level) {
        texels = SurfaceTextures::Halve(texels, size);
        size /= 2;
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, SurfaceTextures::kLayers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

void ReleaseSceneFrame(State& s) {
    if (!s.sceneFrame) return;
    glDeleteFramebuffers(1, &s.sceneFrame);
    glDeleteTextures(1, &s.sceneColor);
    glDeleteRenderbuffers(1, &s.sceneDepth);
    s.sceneFrame = s.sceneColor = s.sceneDepth = 0;
    s.sceneWidth = s.sceneHeight = 0;
}

// The smaller frame the scene is drawn into; false (drawn at full size) when the driver refuses it.
// At half size or below each scene pixel covers whole window pixels, and doubling them costs llvmpipe
// a good part less than filtering them.
bool EnsureSceneFrame(State& s, int width, int height, bool nearest) {
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    if (s.sceneFrame && s.sceneWidth == width && s.sceneHeight == height && s.sceneFilter == filter) return true;
    ReleaseSceneFrame(s);
    glGenFramebuffers(1, &s.sceneFrame);
    glGenTextures(1, &s.sceneColor);
    glGenRenderbuffers(1, &s.sceneDepth);
    glBindTexture(GL_TEXTURE_2D, s.sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFrame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        ReleaseSceneFrame(s);
        return false;
    }
    s.sceneWidth = width;
    s.sceneHeight = height;
    s.sceneFilter = filter;
    return true;
}

} // namespace

Matrix4x4 Renderer::ModelMatrix(const Transform& t) { return DrawnPose::WorldMatrix(t); }

RenderQuality Renderer::QualityFor(int level) {
    static const RenderQuality levels[] = {
        {false, 1, false, 0.5f, 0, 0, false, 0.5f, false},    // Fastest
        {true, 2, false, 0.75f, 512, 40, false, 0.7f, false}, // Fast
        {true, 1, true, 1, 1024, 60, false, 1, false},        // Simple
        {true, 1, true, 1, 1024, 80, true, 1, true},          // Good
        {true, 1, true, 1, 2048, 100, true, 1, true},         // Beautiful
        {true, 1, true, 1, 2048, 120, true, 1, true},         // Fantastic
    };
    constexpr int count = static_cast<int>(sizeof(levels) / sizeof(levels[0]));
    return levels[std::clamp(level, 0, count - 1)];
}

bool Renderer::Init(std::string* error) {
    if (state) return true;
    auto s = std::make_unique<State>();
    if (!BuildLit(s->lit[0], 0, error)) return false;
    if (!s->shadow.Build("shadow", Shaders::kShadowVertex, Shaders::kShadowFragment, error)) return false;
    if (!s->sky.Build("sky", Shaders::kSkyVertex, Shaders::kSkyFragment, error)) return false;
    if (!s->sprite.Build("sprite", Shaders::kSpriteVertex, Shaders::kSpriteFragment, error)) return false;
    if (!s->stretch.Build("stretch", Shaders::kStretchVertex, Shaders::kStretchFragment, error)) return false;
    MakeSurfaceTexture(*s);
    glGenVertexArrays(1, &s->emptyVao);
    state = s.release();
    return true;
}

void Renderer::Shutdown() {
    if (!state) return;
    for (auto& [mesh, g] : state->meshes) ReleaseMesh(g);
    if (state->spriteVao) {
        glDeleteVertexArrays(1, &state->spriteVao);
        glDeleteBuffers(1, &state->spriteVbo);
        glDeleteBuffers(1, &state->spriteEbo);
    }
    glDeleteTextures(1, &state->surfaceTexture);
    if (state->shadowTexture) {
        glDeleteTextures(1, &state->shadowTexture);
        glDeleteFramebuffers(1, &state->shadowFrame);
    }
    glDeleteVertexArrays(1, &state->emptyVao);
    if (state->depthCopy) {
        glDeleteTextures(1, &state->depthCopy);
        glDeleteFramebuffers(1, &state->depthCopyFrame);
    }
    ReleaseSceneFrame(*state);
    delete state;
    state = nullptr;
}

bool Renderer::initialized() { return state != nullptr; }

void Renderer::SetTimed(bool timed) {
    if (state) state->timed = timed;
}

void Renderer::DrawScene(int width, int height) {
    if (!state) return;
    Stats stats;
    RenderQuality q = QualityFor(QualitySettings::GetQualityLevel());
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    int w = std::max(static_cast<int>(std::lround(static_cast<float>(width) * q.resolution)), 1);
    int h = std::max(static_cast<int>(std::lround(static_cast<float>(height) * q.resolution)), 1);
    bool scaled = (w < width || h < height) && EnsureSceneFrame(*state, w, h, q.resolution <= 0.5f);
    if (scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, state->sceneFrame);
    } else {
        ReleaseSceneFrame(*state);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        w = width;
        h = height;
    }
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GatherScene(*state);
    for (Camera* cam : Camera::allCameras()) {
        DrawCamera(*cam, w, h, q, stats);
        ++stats.cameras;
    }
    if (scaled) {
        // A textured triangle rather than a blit: llvmpipe's scaled blit costs several times more.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        state->stretch.Use();
        glUniform1i(state->stretch.Uniform("uFrame"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, state->sceneColor);
        glBindVertexArray(state->emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (++state->frames % 120 == 0) PruneMeshes();
    state->stats = stats;
}

const Renderer::Stats& Renderer::lastFrame() {
    static const Stats none;
    return state ? state->stats : none;
}

} // namespace tw
