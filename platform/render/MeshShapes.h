#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/Mesh.h"

namespace tw {

// Meshes made in code, centred on their origin, with outward normals and uvs.
class MeshShapes {
public:
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::one()); // (m)
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16); // (m)
    // Along Y with flat caps. radius, height (m).
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    // Along Y; height (m) end to end, never less than the diameter. `rings` per half-sphere.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 8);
    // In the XZ plane facing +Y, `subdivisions` cells a side. size (m).
    static std::shared_ptr<Mesh> Plane(const Vector2& size = {10, 10}, int subdivisions = 10);
    // In the XY plane facing -Z, towards a camera that looks down +Z. size (m).
    static std::shared_ptr<Mesh> Quad(const Vector2& size = {1, 1});
    // A tyre around the X axis (the wheel's axle) in sub-mesh 0 and its hub in sub-mesh 1. radius, width (m).
    static std::shared_ptr<Mesh> Wheel(float radius = 0.5f, float width = 0.3f, int segments = 24);

    // The shared built-in mesh of that name, or null.
    static std::shared_ptr<Mesh> Builtin(const std::string& name);
    static const std::vector<std::string>& BuiltinNames();
};

} // namespace tw
