#pragma once
#include <memory>
#include <string>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsMesh.h"

class btTriangleIndexVertexArray;

namespace tw {

// Triangles in the object's space. A non-convex mesh is one-sided (hit from its front only) and
// belongs on static or kinematic objects; on a moving body its convex hull is used, with an error.
class MeshCollider : public Collider {
public:
    std::string mesh;    // a built-in shape: "box" or "plane"; empty when set by code
    bool convex = false; // collide as the convex hull of the vertices

    static void Reflect(FieldList<MeshCollider>& f) {
        f.Field("mesh", &MeshCollider::mesh).Field("convex", &MeshCollider::convex);
    }

    MeshCollider();
    ~MeshCollider() override;
    // Replaces the triangles; a bad mesh is refused with an error naming the object.
    bool SetMesh(const PhysicsMesh& m);
    const PhysicsMesh& sharedMesh() const;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool dynamic) override;
    ShapeKey Key() const override;
    float Volume(const Vector3& scale) const override;
    bool ContainsLocal(const Vector3& p, const Vector3& scale) const override;
    Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const override;
    ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const override;
    bool FacesRay(int triangle, const Vector3& directionLocal) const override;

private:
    void LoadNamed() const;
    bool Hull() const { return convex || builtForBody(); }

    mutable PhysicsMesh data_;
    mutable std::string loadedName_;
    mutable bool setByCode_ = false;
    int revision_ = 0;
    // Bullet reads the triangles from here while the shape lives.
    std::vector<float> scaledVertices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
};

} // namespace tw
