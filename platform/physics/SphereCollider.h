#pragma once
#include "platform/physics/Collider.h"

namespace tw {

class SphereCollider : public Collider {
public:
    Vector3 center;     // (m) local
    float radius = 0.5f; // (m) scaled by the largest axis of the object's scale

    static void Reflect(FieldList<SphereCollider>& f) {
        f.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    }

protected:
    Vector3 localCenter() const override { return center; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool dynamic) override;
    // The centre too: it places the shape, and a static one is placed only when its key changes.
    ShapeKey Key() const override { return {center.x, center.y, center.z, radius}; }
    const unsigned char* KeyFields(int& count) const override {
        count = 4; // center, then radius right after it
        return reinterpret_cast<const unsigned char*>(&center);
    }
    float Volume(const Vector3& scale) const override;
    bool ContainsLocal(const Vector3& p, const Vector3& scale) const override;
    Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const override;
    ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const override;

private:
    float Radius(const Vector3& scale) const; // (m)
};

} // namespace tw
