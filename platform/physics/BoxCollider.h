#pragma once
#include "platform/physics/Collider.h"

namespace tw {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "KeyFields reads center and size as six floats");

class BoxCollider : public Collider {
public:
    Vector3 center;                  // (m) local
    Vector3 size = Vector3::one();   // (m) local edge lengths

    static void Reflect(FieldList<BoxCollider>& f) {
        f.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    }

protected:
    Vector3 localCenter() const override { return center; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool dynamic) override;
    // The centre too: it places the shape, and a static one is placed only when its key changes.
    ShapeKey Key() const override { return {center.x, center.y, center.z, size.x, size.y, size.z}; }
    const unsigned char* KeyFields(int& count) const override {
        count = 6; // center, then size right after it
        return reinterpret_cast<const unsigned char*>(&center);
    }
    float Volume(const Vector3& scale) const override;
    bool ContainsLocal(const Vector3& p, const Vector3& scale) const override;
    Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const override;
    ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const override;

private:
    Vector3 HalfExtents(const Vector3& scale) const; // (m)
};

} // namespace tw
