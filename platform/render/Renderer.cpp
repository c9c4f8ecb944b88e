#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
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

namespace tw {
namespace {

constexpr int kMaxLights = 4;

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out float vDistance;
void main() {
    vec4 viewPos = uView * (uModel * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * aNormal;
    vDistance = length(viewPos.xyz);
    gl_Position = uProjection * viewPos;
}
)";

const char* const kLitFragment = R"(
in vec3 vNormal;
in float vDistance;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0);
    vec3 light = uAmbient;
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
    }
    vec3 c = uColor.rgb * light;
    if (uFog != 0) {
        float d = uFogDensity * vDistance;
        c = mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(c, uColor.a);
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

struct GpuMesh {
    std::weak_ptr<Mesh> mesh;
    uint64_t version = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    std::vector<std::pair<GLsizei, GLsizei>> subMeshes; // first index, index count
};

struct SpriteVertex {
    float position[3];
    float uv[2];
    float color[4];
};

struct Draw {
    const MeshRenderer* renderer;
    GpuMesh* gpu;
    int subMesh;
    Color color;
    Matrix4x4 model;
    float viewDepth; // (m) for sorting see-through draws
};

struct State {
    Shader lit;
    Shader sprite;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GLuint spriteVao = 0;
    GLuint spriteVbo = 0;
    GLuint spriteEbo = 0;
    size_t spriteCapacity = 0; // sprites the buffers hold
    std::vector<SpriteVertex> spriteVertices;
    Renderer::Stats stats;
    int64_t frames = 0;
};

State* state = nullptr;

void ReleaseMesh(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    g.vao = g.vbo = g.ebo = 0;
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

void SetFog(Shader& s) {
    glUniform1i(s.Uniform("uFog"), RenderSettings::fog ? 1 : 0);
    glUniform3f(s.Uniform("uFogColor"), RenderSettings::fogColor.r, RenderSettings::fogColor.g,
                RenderSettings::fogColor.b);
    glUniform1f(s.Uniform("uFogDensity"), std::max(RenderSettings::fogDensity, 0.0f));
}

void SetCameraMatrices(Shader& s, const Matrix4x4& view, const Matrix4x4& projection) {
    glUniformMatrix4fv(s.Uniform("uView"), 1, GL_FALSE, view.m);
    glUniformMatrix4fv(s.Uniform("uProjection"), 1, GL_FALSE, projection.m);
}

bool Sees(const Camera& cam, const GameObject& go) { return ((cam.cullingMask >> go.layer()) & 1) != 0; }

// The renderers a camera sees, one draw per sub-mesh, opaque ones first.
void CollectDraws(const Camera& cam, const Matrix4x4& view, std::vector<Draw>& opaque, std::vector<Draw>& clear) {
    for (MeshRenderer* r : Engine::Get().FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || !Sees(cam, *r->gameObject())) continue;
        auto mesh = r->drawnMesh();
        if (!mesh || mesh->subMeshCount() == 0) continue;
        GpuMesh* gpu = Upload(mesh);
        Matrix4x4 model = DrawnPose::WorldMatrix(r->gameObject()->transform());
        float depth = view.MultiplyPoint3x4(r->bounds().center).z;
        const auto& materials = r->sharedMaterials();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            if (gpu->subMeshes[static_cast<size_t>(s)].second == 0) continue;
            // A renderer without a material is a mistake in the scene: it shows in magenta.
            Color color = Color::magenta();
            if (!materials.empty()) {
                const auto& m = materials[std::min(static_cast<size_t>(s), materials.size() - 1)];
                if (m) color = m->color;
            }
            Draw d{r, gpu, s, color, model, depth};
            (color.a < 0.999f ? clear : opaque).push_back(d);
        }
    }
}

void DrawMeshes(const std::vector<Draw>& draws, Renderer::Stats& stats) {
    Shader& s = state->lit;
    for (const Draw& d : draws) {
        glUniformMatrix4fv(s.Uniform("uModel"), 1, GL_FALSE, d.model.m);
        Matrix4x4 inv = d.model.inverse().transpose();
        float normal[9];
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) normal[c * 3 + r] = inv(r, c);
        }
        glUniformMatrix3fv(s.Uniform("uNormalMatrix"), 1, GL_FALSE, normal);
        glUniform4f(s.Uniform("uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
        // A mirroring scale turns the faces' winding round.
        glFrontFace(d.model.determinant() < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(d.gpu->vao);
        auto [first, count] = d.gpu->subMeshes[static_cast<size_t>(d.subMesh)];
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(GLuint)));
        ++stats.drawCalls;
        stats.triangles += count / 3;
    }
    glFrontFace(GL_CW);
}

void PrepareLit(const Matrix4x4& view, const Matrix4x4& projection) {
    Shader& s = state->lit;
    s.Use();
    SetCameraMatrices(s, view, projection);
    SetFog(s);
    const Color& a = RenderSettings::ambientLight;
    glUniform3f(s.Uniform("uAmbient"), a.r, a.g, a.b);
    float dirs[kMaxLights * 3] = {};
    float colors[kMaxLights * 3] = {};
    int count = 0;
    for (Light* l : Light::allLights()) {
        if (count == kMaxLights) break;
        Vector3 f = DrawnPose::Rotation(l->gameObject()->transform()) * Vector3::forward();
        Color c = l->color * std::max(l->intensity, 0.0f);
        dirs[count * 3] = f.x;
        dirs[count * 3 + 1] = f.y;
        dirs[count * 3 + 2] = f.z;
        colors[count * 3] = c.r;
        colors[count * 3 + 1] = c.g;
        colors[count * 3 + 2] = c.b;
        ++count;
    }
    glUniform1i(s.Uniform("uLightCount"), count);
    glUniform3fv(s.Uniform("uLightDirection[0]"), kMaxLights, dirs);
    glUniform3fv(s.Uniform("uLightColor[0]"), kMaxLights, colors);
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
    for (ParticleSystem* ps : Engine::Get().FindObjectsOfType<ParticleSystem>()) {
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
    for (LensFlare* f : Engine::Get().FindObjectsOfType<LensFlare>()) {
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

void DrawCamera(const Camera& cam, int width, int height, const RenderQuality& q, Renderer::Stats& stats) {
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const Color& b = cam.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    Matrix4x4 view = cam.worldToCameraMatrix();
    Matrix4x4 projection = cam.projectionMatrix(q.drawDistance);

    std::vector<Draw> opaque;
    std::vector<Draw> clear;
    CollectDraws(cam, view, opaque, clear);
    std::stable_sort(clear.begin(), clear.end(), [](const Draw& a, const Draw& b) { return a.viewDepth > b.viewDepth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    PrepareLit(view, projection);
    DrawMeshes(opaque, stats);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawMeshes(clear, stats);

    glDisable(GL_CULL_FACE);
    state->sprite.Use();
    SetCameraMatrices(state->sprite, view, projection);
    SetFog(state->sprite);
    DrawParticles(cam, view, q, stats);
    if (q.lensFlares) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUniform1i(state->sprite.Uniform("uFog"), 0);
        DrawFlares(cam, view, stats);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace

Matrix4x4 Renderer::ModelMatrix(const Transform& t) { return DrawnPose::WorldMatrix(t); }

RenderQuality Renderer::QualityFor(int level) {
    static const RenderQuality levels[] = {
        {false, 1, false, 0.5f}, // Fastest
        {true, 2, false, 0.75f}, // Fast
        {true, 1, true, 1},      // Simple
        {true, 1, true, 1},      // Good
        {true, 1, true, 1},      // Beautiful
        {true, 1, true, 1},      // Fantastic
    };
    constexpr int count = static_cast<int>(sizeof(levels) / sizeof(levels[0]));
    return levels[std::clamp(level, 0, count - 1)];
}

bool Renderer::Init(std::string* error) {
    if (state) return true;
    auto s = std::make_unique<State>();
    if (!s->lit.Build("lit", kLitVertex, kLitFragment, error)) return false;
    if (!s->sprite.Build("sprite", kSpriteVertex, kSpriteFragment, error)) return false;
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
    delete state;
    state = nullptr;
}

bool Renderer::initialized() { return state != nullptr; }

void Renderer::DrawScene(int width, int height) {
    if (!state) return;
    Stats stats;
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderQuality q = QualityFor(QualitySettings::GetQualityLevel());
    for (Camera* cam : Camera::allCameras()) {
        DrawCamera(*cam, width, height, q, stats);
        ++stats.cameras;
    }
    if (++state->frames % 120 == 0) PruneMeshes();
    state->stats = stats;
}

const Renderer::Stats& Renderer::lastFrame() {
    static const Stats none;
    return state ? state->stats : none;
}

} // namespace tw
