/*
 * Holds a mesh's vertices with optional normals and uvs and its sub-mesh index lists, and keeps
 * them consistent as they change. setVertices fixes the count that setNormals, setUV and
 * SetTriangles check their input against, so vertices go in first. Each edit of the arrays ends in
 * Changed(), which takes a fresh version from one counter shared by all meshes, while the cached
 * bounds follow the vertices. Append merges a transformed mesh into this one and keeps the arrays
 * parallel.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <stdexcept>

namespace tw {
namespace {
// Starts at 1, so the 0 that version_ holds before the first Changed() is never handed out.
// Atomic, so meshes made on different threads still get different numbers.
std::atomic<uint64_t> nextVersion{1};
}

Mesh::Mesh() { Changed(); }

// The version is not copied: the copy takes its own, since the two shapes can differ from here on.
Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices_(other.vertices_), normals_(other.normals_), uv_(other.uv_),
      subMeshes_(other.subMeshes_), bounds_(other.bounds_) {
    Changed();
}

Mesh& Mesh::operator=(const Mesh& other) {
    // Self-assignment changes nothing, so it keeps the version too.
    if (this != &other) {
        name = other.name;
        vertices_ = other.vertices_;
        normals_ = other.normals_;
        uv_ = other.uv_;
        subMeshes_ = other.subMeshes_;
        bounds_ = other.bounds_;
        Changed();
    }
    return *this;
}

void Mesh::Changed() { version_ = nextVersion.fetch_add(1); }

void Mesh::setVertices(std::vector<Vector3> vertices) {
    // Compared before the move below replaces the old array. With an equal count the normals, uvs
    // and triangles stay as they are, so a caller that bends the shape calls RecalculateNormals
    // itself. Otherwise the index lists are emptied but not removed, which keeps the sub-mesh
    // count.
    if (vertices.size() != vertices_.size()) {
        normals_.clear();
        uv_.clear();
        for (auto& sub : subMeshes_) sub.clear();
    }
    vertices_ = std::move(vertices);
    RecalculateBounds();
    Changed();
}

void Mesh::setNormals(std::vector<Vector3> normals) {
    // An empty array is accepted and means the mesh has no normals.
    if (!normals.empty() && normals.size() != vertices_.size()) {
        throw std::invalid_argument("mesh \"" + name + "\": " + std::to_string(normals.size()) + " normals for " +
                                    std::to_string(vertices_.size()) + " vertices");
    }
    normals_ = std::move(normals);
    Changed();
}

void Mesh::setUV(std::vector<Vector2> uv) {
    if (!uv.empty() && uv.size() != vertices_.size()) {
        throw std::invalid_argument("mesh \"" + name + "\": " + std::to_string(uv.size()) + " uvs for " +
                                    std::to_string(vertices_.size()) + " vertices");
    }
    uv_ = std::move(uv);
    Changed();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& sub : subMeshes_) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::SetTriangles(std::vector<int> indices, int subMesh) {
    if (subMesh < 0) throw std::invalid_argument("mesh \"" + name + "\": negative sub-mesh index");
    if (indices.size() % 3 != 0) {
        throw std::invalid_argument("mesh \"" + name + "\": " + std::to_string(indices.size()) +
                                    " indices is not a whole number of triangles");
    }
    // Every check comes before the first write, so a throw leaves the mesh as it was.
    // RecalculateNormals relies on this range check when it indexes vertices_.
    for (int i : indices) {
        if (i < 0 || i >= vertexCount()) {
            throw std::invalid_argument("mesh \"" + name + "\": index " + std::to_string(i) + " outside the " +
                                        std::to_string(vertexCount()) + " vertices");
        }
    }
    // Sub-meshes skipped over are created empty: setting sub-mesh 2 of a mesh that has one leaves
    // sub-mesh 1 without triangles.
    if (static_cast<size_t>(subMesh) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    Changed();
}

void Mesh::setSubMeshCount(int count) {
    subMeshes_.resize(static_cast<size_t>(count < 0 ? 0 : count));
    Changed();
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    for (const auto& sub : subMeshes_) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vector3& a = vertices_[static_cast<size_t>(sub[t])];
            const Vector3& b = vertices_[static_cast<size_t>(sub[t + 1])];
            const Vector3& c = vertices_[static_cast<size_t>(sub[t + 2])];
            // Clockwise front faces in a left-handed space: this cross product points out of the front.
            Vector3 face = Vector3::Cross(b - a, c - a);
            // The cross product's length is twice the triangle's area, so adding it unnormalized
            // gives larger faces more weight. Corners (0,0,0), (0,0,1), (1,0,0) add (0,1,0) to
            // each of their vertices.
            for (int k = 0; k < 3; ++k) n[static_cast<size_t>(sub[t + k])] += face;
        }
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    Changed();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a vertex rather than from zero keeps the origin out of the box when the shape
    // lies away from it.
    Vector3 lo = vertices_[0];
    Vector3 hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Append(const Mesh& other, const Matrix4x4& transform) {
    // Taken before the loop adds vertices, as the sizes would no longer match afterwards. An empty
    // mesh counts as having both arrays, because 0 equals 0.
    bool hadNormals = normals_.size() == vertices_.size();
    bool hadUV = uv_.size() == vertices_.size();
    int base = vertexCount();
    // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
    Matrix4x4 normalMatrix = transform.inverse().transpose();
    bool otherNormals = other.normals_.size() == other.vertices_.size();
    bool otherUV = other.uv_.size() == other.vertices_.size();
    // Missing normals or uvs are filled with zeros on either side, so all three arrays end up the
    // same length.
    if (!hadNormals) normals_.assign(vertices_.size(), Vector3::zero());
    if (!hadUV) uv_.assign(vertices_.size(), Vector2::zero());
    for (size_t i = 0; i < other.vertices_.size(); ++i) {
        vertices_.push_back(transform.MultiplyPoint3x4(other.vertices_[i]));
        normals_.push_back(otherNormals ? normalMatrix.MultiplyVector(other.normals_[i]).normalized() : Vector3::zero());
        uv_.push_back(otherUV ? other.uv_[i] : Vector2::zero());
    }
    for (const auto& sub : other.subMeshes_) {
        std::vector<int> moved;
        moved.reserve(sub.size());
        // The other mesh's vertices now start at base: with 4 vertices here before, its index 0
        // becomes 4.
        for (int i : sub) moved.push_back(i + base);
        subMeshes_.push_back(std::move(moved));
    }
    // A mirroring transform turns clockwise faces anticlockwise: swap two corners back.
    if (transform.determinant() < 0) {
        // Covers only the sub-meshes just appended; those already here were not transformed.
        for (size_t s = subMeshes_.size() - other.subMeshes_.size(); s < subMeshes_.size(); ++s) {
            auto& sub = subMeshes_[s];
            for (size_t t = 0; t + 2 < sub.size(); t += 3) std::swap(sub[t + 1], sub[t + 2]);
        }
    }
    RecalculateBounds();
    Changed();
}

std::shared_ptr<Mesh> Mesh::Clone() const { return std::make_shared<Mesh>(*this); }

} // namespace tw
