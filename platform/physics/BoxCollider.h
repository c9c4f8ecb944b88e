#pragma once
#include "platform/physics/Collider.h"

namespace tw {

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
    ShapeKey Key() const override { return {size.x, size.y, size.z}; }
    const unsigned char* KeyFields(int& count) const override {
        count = 3;
        return reinterpret_cast<const unsigned char*>(&size);
    }
    float Volume(const Vector3& scale) const override;
    bool ContainsLocal(const Vector3& p, const Vector3& scale) const override;
    Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const override;
    ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const override;

private:
    Vector3 HalfExtents(const Vector3& scale) const; // (m)
};

} // namespace tw
