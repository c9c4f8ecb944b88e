/*
 * Builds the built-in shapes from code. Each shape function but Wheel fills a Builder with
 * vertices, normals and uvs, adds triangles by index, and has Build move the arrays into a Mesh;
 * Wheel joins two finished cylinders instead. Round shapes pass a profile to Lathe, which turns it
 * around Y, and Cylinder closes its ends with Cap. Builtin makes each named shape with its default
 * sizes on first request and hands out the same mesh afterwards.
 */
#include "platform/render/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

namespace tw {
namespace {
// Collects vertices and triangles; each triangle is wound clockwise about the side it faces.
struct Builder {
    // v, n and uv grow together in Add, so one index is valid in all three.
    std::vector<Vector3> v;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<int> tris;

    int Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int>(v.size()) - 1;
    }
    // Skips degenerate triangles (pole caps) and winds the rest so their face points along `outward`.
    void Tri(int a, int b, int c, const Vector3& outward) {
        Vector3 face = Vector3::Cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                                      v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        // The squared length of a cross product that is twice the triangle's area. Besides adding
        // nothing to the picture, such a triangle has no reliable direction for the winding test
        // below.
        if (face.sqrMagnitude() < 1e-12f) return;
        if (Vector3::Dot(face, outward) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // Corners go round the edge in either direction, since Tri fixes the winding. The split runs
    // along the diagonal from a to c.
    void Quad(int a, int b, int c, int d, const Vector3& outward) {
        Tri(a, b, c, outward);
        Tri(a, c, d, outward);
    }
    std::shared_ptr<Mesh> Build(const std::string& name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        // Vertices go first: the setters after it check their sizes and indices against the vertex
        // count. The arrays are moved out, so a Builder makes one mesh.
        mesh->setVertices(std::move(v));
        mesh->setNormals(std::move(n));
        mesh->setUV(std::move(uv));
        mesh->SetTriangles(std::move(tris));
        return mesh;
    }
};

// Rings of `segments + 1` vertices (the seam is doubled for the uvs) at the given heights and radii.
void Lathe(Builder& b, const std::vector<Vector3>& profile, const std::vector<Vector3>& profileNormals,
           int segments) {
    int cols = segments + 1;
    int first = static_cast<int>(b.v.size());
    for (size_t r = 0; r < profile.size(); ++r) {
        // The last column repeats the first one's place with u = 1 instead of 0. Without it the
        // last strip would run the texture backwards across its whole width.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a);
            float sn = std::sin(a);
            Vector3 p(profile[r].x * c, profile[r].y, profile[r].x * sn);
            Vector3 nn(profileNormals[r].x * c, profileNormals[r].y, profileNormals[r].x * sn);
            b.Add(p, nn.normalized(),
                  {static_cast<float>(s) / static_cast<float>(segments),
                   1 - static_cast<float>(r) / static_cast<float>(profile.size() - 1)});
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments a ring has 25 vertices, so ring 1, segment 0 of a fresh Builder
            // joins 25, 26, 51 and 50.
            int i0 = first + static_cast<int>(r) * cols + s;
            int i1 = i0 + 1;
            int i2 = i0 + cols + 1;
            int i3 = i0 + cols;
            // The normals of two opposite corners add up to a direction out of the middle of the
            // quad, which is enough to choose the winding.
            b.Quad(i0, i1, i2, i3, b.n[static_cast<size_t>(i0)] + b.n[static_cast<size_t>(i2)]);
        }
    }
}

// The disc has its own rim vertices instead of sharing the side's, so the edge keeps separate
// normals and looks sharp. facing is 1 for up and -1 for down.
void Cap(Builder& b, float radius, float y, float facing, int segments) {
    Vector3 normal(0, facing, 0);
    int centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        b.Add({radius * std::cos(a), y, radius * std::sin(a)}, normal,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) b.Tri(centre, first + s, first + s + 1, normal);
}

int AtLeast(int v, int min) { return v < min ? min : v; }
} // namespace

std::shared_ptr<Mesh> MeshShapes::Box(const Vector3& size) {
    Builder b;
    Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vector3 n = axes[axis] * sign;
            // The next two axes in turn span the face: for X they are Y and Z. Each face gets four
            // vertices of its own, 24 in all, so its normals stay flat. Both signs list the
            // corners alike, and Tri reverses the winding where needed.
            Vector3 u = axes[(axis + 1) % 3];
            Vector3 w = axes[(axis + 2) % 3];
            Vector3 c = Vector3::Scale(n, h);
            Vector3 du = Vector3::Scale(u, h);
            Vector3 dw = Vector3::Scale(w, h);
            int i0 = b.Add(c - du - dw, n, {0, 0});
            int i1 = b.Add(c + du - dw, n, {1, 0});
            int i2 = b.Add(c + du + dw, n, {1, 1});
            int i3 = b.Add(c - du + dw, n, {0, 1});
            b.Quad(i0, i1, i2, i3, n);
        }
    }
    return b.Build("box");
}

std::shared_ptr<Mesh> MeshShapes::Sphere(float radius, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 2);
    std::vector<Vector3> profile;
    std::vector<Vector3> normals;
    for (int r = 0; r <= rings; ++r) {
        // Runs from 0 at the top pole to pi at the bottom one. At a pole the whole ring falls on
        // one point, so Tri drops one triangle of each quad there: the default 24 by 16 sphere has
        // 720 triangles.
        float lat = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        Vector3 n(std::sin(lat), std::cos(lat), 0);
        profile.push_back(n * radius);
        normals.push_back(n);
    }
    Builder b;
    Lathe(b, profile, normals, segments);
    return b.Build("sphere");
}

std::shared_ptr<Mesh> MeshShapes::Cylinder(float radius, float height, int segments) {
    segments = AtLeast(segments, 3);
    float h = height * 0.5f;
    Builder b;
    // Listed from top to bottom, so v is 1 at the top edge. Both normals point straight out,
    // leaving the side without any slope in its shading.
    Lathe(b, {{radius, h, 0}, {radius, -h, 0}}, {{1, 0, 0}, {1, 0, 0}}, segments);
    Cap(b, radius, h, 1, segments);
    Cap(b, radius, -h, -1, segments);
    return b.Build("cylinder");
}

std::shared_ptr<Mesh> MeshShapes::Capsule(float radius, float height, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    // A radius of 0.5 and height of 2 give 0.5, so the top lies at 0.5 + 0.5 = 1. With a height of
    // 0.6 the result would be negative, and 0 leaves a sphere of height 1.
    float half = std::max(height * 0.5f - radius, 0.0f); // (m) of straight side above and below the centre
    std::vector<Vector3> profile;
    std::vector<Vector3> normals;
    for (int r = 0; r <= rings; ++r) {
        float lat = 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        Vector3 n(std::sin(lat), std::cos(lat), 0);
        profile.push_back(n * radius + Vector3(0, half, 0));
        normals.push_back(n);
    }
    // The equator is listed twice, at +half and at -half, and the band between the two rings is
    // the straight side. When half is 0 the rings coincide and Tri drops that band.
    for (int r = 0; r <= rings; ++r) {
        float lat = 0.5f * Mathf::PI + 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        Vector3 n(std::sin(lat), std::cos(lat), 0);
        profile.push_back(n * radius - Vector3(0, half, 0));
        normals.push_back(n);
    }
    Builder b;
    Lathe(b, profile, normals, segments);
    return b.Build("capsule");
}

std::shared_ptr<Mesh> MeshShapes::Plane(const Vector2& size, int subdivisions) {
    subdivisions = AtLeast(subdivisions, 1);
    Builder b;
    int cols = subdivisions + 1;
    for (int z = 0; z <= subdivisions; ++z) {
        for (int x = 0; x <= subdivisions; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(subdivisions);
            float w = static_cast<float>(z) / static_cast<float>(subdivisions);
            // size.y is the extent along Z. Subtracting 0.5 centres the grid: a size of 10 runs
            // from -5 to 5.
            b.Add({(u - 0.5f) * size.x, 0, (w - 0.5f) * size.y}, Vector3::up(), {u, w});
        }
    }
    for (int z = 0; z < subdivisions; ++z) {
        for (int x = 0; x < subdivisions; ++x) {
            // Vertices were added row by row along X. With 10 subdivisions a row has 11, so the
            // cell at x = 3, z = 2 joins 25, 26, 37 and 36.
            int i0 = z * cols + x;
            b.Quad(i0, i0 + 1, i0 + cols + 1, i0 + cols, Vector3::up());
        }
    }
    return b.Build("plane");
}

std::shared_ptr<Mesh> MeshShapes::Quad(const Vector2& size) {
    Builder b;
    Vector2 h = size * 0.5f;
    int i0 = b.Add({-h.x, -h.y, 0}, Vector3::back(), {0, 0});
    int i1 = b.Add({h.x, -h.y, 0}, Vector3::back(), {1, 0});
    int i2 = b.Add({h.x, h.y, 0}, Vector3::back(), {1, 1});
    int i3 = b.Add({-h.x, h.y, 0}, Vector3::back(), {0, 1});
    b.Quad(i0, i1, i2, i3, Vector3::back());
    return b.Build("quad");
}

std::shared_ptr<Mesh> MeshShapes::Wheel(float radius, float width, int segments) {
    // Y (the cylinders' axis) turned onto X, the axle.
    Matrix4x4 toAxle = Matrix4x4::Rotate(Quaternion::Euler(0, 0, 90));
    auto wheel = std::make_shared<Mesh>();
    wheel->name = "wheel";
    // The order decides the sub-meshes: each cylinder brings one, so the tyre becomes 0 and the
    // hub 1.
    wheel->Append(*Cylinder(radius, width, segments), toAxle);
    // The hub stands a little proud of the tyre's sides so it reads from either side.
    wheel->Append(*Cylinder(radius * 0.6f, width * 1.1f, segments), toAxle);
    return wheel;
}

const std::vector<std::string>& MeshShapes::BuiltinNames() {
    // These names appear in MeshLibrary's error text and must match the chain in Builtin; a new
    // shape goes in both.
    static const std::vector<std::string> names = {"box", "sphere", "cylinder", "capsule", "plane", "quad", "wheel"};
    return names;
}

std::shared_ptr<Mesh> MeshShapes::Builtin(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<Mesh>> made;
    // Guards the map and the making of a shape, so each name yields one mesh even when threads ask
    // together.
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::shared_ptr<Mesh> mesh;
    if (name == "box") mesh = Box();
    else if (name == "sphere") mesh = Sphere();
    else if (name == "cylinder") mesh = Cylinder();
    else if (name == "capsule") mesh = Capsule();
    else if (name == "plane") mesh = Plane();
    else if (name == "quad") mesh = Quad();
    else if (name == "wheel") mesh = Wheel();
    // An unknown name returns null and is not stored, so arbitrary names do not fill the map.
    if (mesh) made[name] = mesh;
    return mesh;
}

} // namespace tw
