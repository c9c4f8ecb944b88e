#pragma once
#include <string>
#include <vector>

#include "platform/math/Vector.h"

namespace tw {

// Triangles for a mesh collider. Front faces wind clockwise seen from the front (left-handed):
// the front normal is Cross(b - a, c - a) of the numbers as given.
struct PhysicsMesh {
    std::vector<Vector3> vertices; // (m) in the object's local space
    std::vector<int> indices;      // three per triangle

    // The built-in shapes: "box" (unit cube, centred) and "plane" (10 x 10 in XZ, facing +Y).
    // Returns false for another name.
    static bool Builtin(const std::string& name, PhysicsMesh& out);
    // Empty when the mesh is usable, else what is wrong with it.
    std::string Problem() const;
};

} // namespace tw
