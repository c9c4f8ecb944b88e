#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace tw {

// An axis-aligned box.
struct Bounds {
    Vector3 center; // (m)
    Vector3 size;   // (m) full edge lengths

    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    static Bounds FromMinMax(const Vector3& min, const Vector3& max) { return {(min + max) * 0.5f, max - min}; }
};

// Triangles in one or more sub-meshes over shared vertices. Front faces wind clockwise seen from the
// front, as in the rest of this left-handed engine. Every write bumps version(), so the renderer
// uploads the new shape before its next draw.
class Mesh {
public:
    std::string name;

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    // A new count of vertices drops the normals, uvs and triangles that no longer fit.
    void setVertices(std::vector<Vector3> vertices);
    // Throws std::invalid_argument unless there is one normal (or uv) per vertex.
    void setNormals(std::vector<Vector3> normals);
    void setUV(std::vector<Vector2> uv);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Every sub-mesh's indices, in order.
    std::vector<int> triangles() const;
    // Throws std::out_of_range for a bad sub-mesh.
    const std::vector<int>& GetTriangles(int subMesh) const { return subMeshes_.at(static_cast<size_t>(subMesh)); }
    // Throws std::invalid_argument for a count that is not a multiple of 3 or an index outside the vertices;
    // a sub-mesh past the end grows the list.
    void SetTriangles(std::vector<int> indices, int subMesh = 0);
    void setSubMeshCount(int count);

    // Area-weighted face normals averaged at each vertex.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Appends another mesh moved by `transform`; its sub-meshes follow this one's.
    void Append(const Mesh& other, const Matrix4x4& transform);
    std::shared_ptr<Mesh> Clone() const;

    // Unique over every mesh of the run, so a new mesh at a freed one's address never looks unchanged.
    uint64_t version() const { return version_; }

    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

private:
    void Changed();

    std::vector<Vector3> vertices_; // (m) in the mesh's own space
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
    uint64_t version_ = 0;
};

} // namespace tw
