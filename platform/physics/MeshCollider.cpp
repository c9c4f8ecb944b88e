/*
 * Turns a triangle mesh, named in a field or given by code, into a Bullet shape and answers
 * geometric questions about it. LoadNamed fills data_ on demand, so the functions that read
 * vertices call it first, except FacesRay, which works on what is already loaded. BuildShape makes
 * either a convex hull or a one-sided triangle shape, and Hull() tells the queries which rules
 * apply. The queries run over data_ directly and apply scale themselves, not through Bullet.
 */
#include "platform/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"

namespace tw {

TW_COMPONENT(MeshCollider, Collider)

MeshCollider::MeshCollider() = default;
// Defined here because the unique_ptr member needs the complete btTriangleIndexVertexArray, which
// the header only declares.
MeshCollider::~MeshCollider() = default;

// Does nothing once SetMesh has succeeded: from then on the mesh field no longer chooses the
// triangles.
void MeshCollider::LoadNamed() const {
    if (setByCode_ || loadedName_ == mesh) return;
    // Remembered before the lookup, so an unknown name is reported once and not on each query.
    // Until the name changes the collider then stays with whatever the failed lookup left.
    loadedName_ = mesh;
    data_ = {};
    if (mesh.empty()) return;
    if (!PhysicsMesh::Builtin(mesh, data_)) {
        Log::Error("MeshCollider on " + gameObject()->path() + ": field \"mesh\": no built-in mesh is named \"" +
                   mesh + "\" (expected \"box\" or \"plane\")");
    }
}

// The check comes before any change, so a refused mesh leaves the current triangles in place.
// Raising revision_ makes Key() differ even if the mesh name stays the same.
bool MeshCollider::SetMesh(const PhysicsMesh& m) {
    std::string problem = m.Problem();
    if (!problem.empty()) {
        Log::Error("MeshCollider on " + (gameObject() ? gameObject()->path() : std::string("?")) + ": " + problem);
        return false;
    }
    data_ = m;
    setByCode_ = true;
    ++revision_;
    ShapeChanged();
    return true;
}

// Loads first, so a name just assigned is seen even before a shape is built. The reference is to
// the collider's own data, which a later SetMesh replaces.
const PhysicsMesh& MeshCollider::sharedMesh() const {
    LoadNamed();
    return data_;
}

Collider::ShapeKey MeshCollider::Key() const {
    std::hash<std::string> h;
    // The hash is cut to 24 bits because a float holds integers exactly only up to 2^24; larger
    // values could round together. The other five entries are zero.
    return {static_cast<float>(revision_), static_cast<float>(h(mesh) & 0xffffff), convex ? 1.0f : 0.0f};
}

namespace {
// Rays cut a hull by its faces; one without faces (a flat mesh) takes Bullet's GJK ray, which never
// finds a hull without margin. This one is too thin to feel.
constexpr float HullMargin = 1e-4f; // (m)
} // namespace

// Scale is baked into the vertices, so the Bullet shape itself carries none. The buffers of an
// earlier triangle shape are released here, so that shape must be out of use by now.
std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale, bool dynamic) {
    LoadNamed();
    triangles_.reset();
    scaledVertices_.clear();
    for (const Vector3& v : data_.vertices) {
        scaledVertices_.insert(scaledVertices_.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
    }
    if (data_.indices.empty() || data_.vertices.empty()) {
        // Nothing to collide with yet: a tiny hull keeps the object valid.
        auto empty = std::make_unique<btConvexHullShape>();
        empty->addPoint(btVector3(0, 0, 0));
        return empty;
    }
    if (dynamic && !convex) {
        Log::Error("MeshCollider on " + gameObject()->path() +
                   ": a non-convex mesh cannot move with a Rigidbody; its convex hull is used (set \"convex\": true)");
    }
    if (convex || dynamic) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (size_t i = 0; i + 2 < scaledVertices_.size(); i += 3) {
            // False puts off the bounding box update for each point; recalcLocalAabb below then
            // does it once for all of them.
            hull->addPoint(btVector3(scaledVertices_[i], scaledVertices_[i + 1], scaledVertices_[i + 2]), false);
        }
        hull->recalcLocalAabb();
        // Exact rays push the hull's faces out by this same margin, so they hit 0.1 mm outside the
        // vertices.
        hull->setMargin(HullMargin);
        hull->initializePolyhedralFeatures(); // its faces, for exact rays
        return hull;
    }
    // Bullet keeps pointers into data_.indices and scaledVertices_, not copies, so neither may be
    // reallocated while the shape is in use. The strides are one triangle of three ints and one
    // vertex of three floats.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(data_.indices.size() / 3), data_.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(data_.vertices.size()), scaledVertices_.data(), static_cast<int>(3 * sizeof(float)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
    shape->setMargin(0);
    return shape;
}

namespace {
// Corner k (0 to 2) of a triangle, scaled: triangle 2 with k = 1 reads index slot 7.
Vector3 Corner(const PhysicsMesh& m, size_t tri, int k, const Vector3& scale) {
    return Vector3::Scale(m.vertices[static_cast<size_t>(m.indices[tri * 3 + static_cast<size_t>(k)])], scale);
}

Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Regions of the triangle, after Ericson's Real-Time Collision Detection.
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    // The dot products place p along both edges from a, then from b and c. Corners are tried
    // first, then edges, then the interior. For a = (0,0,0), b = (2,0,0), c = (0,2,0) and p =
    // (1,-1,5), d1 = 2, d3 = -2 and vc = -8, so edge ab gives (1,0,0).
    float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float sum = va + vb + vc;
    // The sum grows with the square of the area, so a triangle collapsed to a line or point would
    // divide by almost zero.
    if (std::abs(sum) < 1e-20f) return a;
    float v = vb / sum, w = vc / sum;
    return a + ab * v + ac * w;
}
} // namespace

// Uses the bounding box, not the enclosed volume. The floor keeps a flat mesh, whose box has no
// thickness, above zero.
float MeshCollider::Volume(const Vector3& scale) const {
    ColliderBounds b = LocalBounds(Quaternion::identity(), scale);
    Vector3 s = b.size();
    return std::max(1e-9f, s.x * s.y * s.z);
}

bool MeshCollider::ContainsLocal(const Vector3& p, const Vector3& scale) const {
    LoadNamed();
    if (!Hull() || data_.indices.empty()) return false;
    // Inside a closed convex mesh: behind every front face.
    for (size_t t = 0; t < data_.indices.size() / 3; ++t) {
        Vector3 a = Corner(data_, t, 0, scale), b = Corner(data_, t, 1, scale), c = Corner(data_, t, 2, scale);
        // The cross product points out of the front face, so a positive dot means p is in front of
        // it. A point exactly on a face counts as inside.
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), p - a) > 0) return false;
    }
    return true;
}

// Searches the surface only: a point inside the mesh still gets a point on a triangle. With no
// triangles p itself comes back.
Vector3 MeshCollider::ClosestLocal(const Vector3& p, const Vector3& scale) const {
    LoadNamed();
    Vector3 best = p;
    float bestD = std::numeric_limits<float>::infinity();
    for (size_t t = 0; t < data_.indices.size() / 3; ++t) {
        Vector3 q = ClosestOnTriangle(p, Corner(data_, t, 0, scale), Corner(data_, t, 1, scale), Corner(data_, t, 2, scale));
        float d = (q - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

ColliderBounds MeshCollider::LocalBounds(const Quaternion& rotation, const Vector3& scale) const {
    LoadNamed();
    // Without this the infinite starting values would be returned as bounds.
    if (data_.vertices.empty()) return {};
    float inf = std::numeric_limits<float>::infinity();
    ColliderBounds b{{inf, inf, inf}, {-inf, -inf, -inf}};
    for (const Vector3& v : data_.vertices) {
        // Turning each vertex, not the corners of an unrotated box, keeps the result tight. It is
        // relative to the frame's position.
        Vector3 w = rotation * Vector3::Scale(v, scale);
        b.min = Vector3::Min(b.min, w);
        b.max = Vector3::Max(b.max, w);
    }
    return b;
}

bool MeshCollider::FacesRay(int triangle, const Vector3& directionLocal) const {
    // Hulls have no back side, and an index outside the mesh counts as facing, so such hits are
    // kept.
    if (Hull() || triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= data_.indices.size()) return true;
    auto t = static_cast<size_t>(triangle);
    Vector3 a = data_.vertices[static_cast<size_t>(data_.indices[t * 3])];
    Vector3 b = data_.vertices[static_cast<size_t>(data_.indices[t * 3 + 1])];
    Vector3 c = data_.vertices[static_cast<size_t>(data_.indices[t * 3 + 2])];
    // A front facing +y is hit by a ray going down (negative dot); a ray from below or exactly
    // edge-on is not a front hit.
    return Vector3::Dot(Vector3::Cross(b - a, c - a), directionLocal) < 0;
}

} // namespace tw
