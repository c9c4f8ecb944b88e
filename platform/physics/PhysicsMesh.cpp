/*
 * Supplies triangle data for two named shapes and checks a mesh's indices and vertices before use,
 * reporting the first problem as text.
 */
#include "platform/physics/PhysicsMesh.h"

#include <cmath>

namespace tw {

bool PhysicsMesh::Builtin(const std::string& name, PhysicsMesh& out) {
    // Cleared first, so an unknown name leaves an empty mesh, which Problem rejects.
    out = {};
    if (name == "plane") {
        out.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
        out.indices = {0, 1, 2, 0, 2, 3};
        return true;
    }
    if (name == "box") {
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the sides of x, y and z: corner 5 (binary 101) is (0.5, -0.5,
            // 0.5).
            out.vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        }
        // Each face as two clockwise triangles seen from outside.
        const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const auto& f : faces) {
            out.indices.insert(out.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
        }
        return true;
    }
    return false;
}

std::string PhysicsMesh::Problem() const {
    if (indices.empty() || indices.size() % 3 != 0) {
        return "expected a multiple of 3 indices, got " + std::to_string(indices.size());
    }
    // Checked against the vertex count, so a mesh with indices but no vertices fails here too.
    for (int i : indices) {
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            return "index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) + " vertices";
        }
    }
    for (const Vector3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex is not a finite number";
    }
    return {};
}

} // namespace tw
