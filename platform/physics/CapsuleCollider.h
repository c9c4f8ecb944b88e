#pragma once
#include "platform/physics/Collider.h"

namespace tw {

class CapsuleCollider : public Collider {
public:
    Vector3 center;      // (m) local
    float radius = 0.5f; // (m)
    float height = 2;    // (m) end to end, caps included
    int direction = 1;   // axis of the height: 0 X, 1 Y, 2 Z

    static void Reflect(FieldList<CapsuleCollider>& f) {
        f.Field("center", &CapsuleCollider::center)
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }

protected:
    Vector3 localCenter() const override { return center; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool dynamic) override;
    // The centre too: it places the shape, and a static one is placed only when its key changes.
    ShapeKey Key() const override {
        return {radius, height, static_cast<float>(direction), center.x, center.y, center.z};
    }
    float Volume(const Vector3& scale) const override;
    bool ContainsLocal(const Vector3& p, const Vector3& scale) const override;
    Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const override;
    ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const override;

private:
    int Axis() const; // direction clamped to 0..2
    float Radius(const Vector3& scale) const;      // (m)
    float HalfSegment(const Vector3& scale) const; // (m) centre to the centre of a cap
    Vector3 Segment(const Vector3& scale) const;   // half segment along the axis
};

} // namespace tw
