#pragma once
#include <array>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/RaycastHit.h"

class btCollisionObject;
class btCollisionShape;

namespace tw {

class PhysicsWorld;
class Rigidbody;

// An axis-aligned box in world space: the shape itself, without Bullet's collision margin.
struct ColliderBounds {
    Vector3 min; // (m)
    Vector3 max; // (m)
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

// Base of every shape that collides or triggers. Solid colliders of an object and of its children join
// the nearest Rigidbody up the hierarchy as one compound; without one they are static. Triggers are
// their own Bullet object, following their transform, so a body keeps its collision response.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    PhysicMaterial material;

    static void Reflect(FieldList<Collider>& f) {
        f.Field("isTrigger", &Collider::isTrigger).Field("material", &Collider::material);
    }

    // The body this collider moves with (its own object's or an ancestor's), null when static.
    Rigidbody* attachedRigidbody() const;
    ColliderBounds bounds() const;
    // The point of this shape nearest to `position` (m); `position` itself when it is inside.
    Vector3 ClosestPoint(const Vector3& position) const;
    // Whether `position` (m, world) is inside the shape; one-sided meshes have no inside.
    bool Contains(const Vector3& position) const;
    // A ray against this collider alone; the inside-start and front-face rules of every query hold.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const; // maxDistance (m)
    // Whether a hit of `triangle` by something moving along `direction` (world) is on a front face;
    // always true but for one-sided meshes.
    bool FrontFacing(int triangle, const Vector3& direction) const;
    // The friction Bullet is given: the larger of the material's two.
    float Friction() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The shape's own frame: the object's pose moved to the collider's centre, and the world scale.
    struct Frame {
        Vector3 position;    // (m)
        Quaternion rotation;
        Vector3 scale;       // absolute, each axis clamped to a small size
    };
    Frame ShapeFrame() const;

    virtual Vector3 localCenter() const { return Vector3::zero(); }
    // Whether this collider brings a shape at all (a wheel's is its ray).
    virtual bool hasShape() const { return true; }
    // Bullet shape in the shape frame, dimensions already scaled; `dynamic` for a moving body.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool dynamic) = 0;
    // Every number the shape is built from, so a field changed by code rebuilds it.
    using ShapeKey = std::array<float, 8>;
    virtual ShapeKey Key() const = 0;
    // Where Key()'s numbers lie, when they are `count` floats one after another; null otherwise.
    virtual const unsigned char* KeyFields(int& count) const {
        count = 0;
        return nullptr;
    }
    virtual float Volume(const Vector3& scale) const = 0; // (m³)
    // In the shape frame: p relative to the frame's position, unrotated.
    virtual bool ContainsLocal(const Vector3& p, const Vector3& scale) const = 0;
    virtual Vector3 ClosestLocal(const Vector3& p, const Vector3& scale) const = 0;
    virtual ColliderBounds LocalBounds(const Quaternion& rotation, const Vector3& scale) const = 0;
    // Meshes are hit from the front only: whether this hit of `triangle` faces the ray.
    virtual bool FacesRay(int triangle, const Vector3& directionLocal) const;

    // Drops the Bullet shape; the world builds it again before the next step or query.
    void ShapeChanged();

    static constexpr float MinSize = 0.001f; // (m) the smallest extent a scaled shape keeps

    bool builtForBody() const { return builtDynamic_; }
    Rigidbody* body() const { return body_; }
    PhysicsWorld* world() const { return world_; }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class Physics;
    bool ShapeOutdated() const;
    // Key() != builtKey_, without asking Key() where its fields are known.
    bool KeyChanged() const;
    void BuildIfNeeded(bool dynamic);
    // Moves the own Bullet object to the shape frame.
    void PlaceObject();
    // Gives the own Bullet object the material's surface, when it changed: a write makes Bullet
    // see the object as changed.
    void ApplySurface();

    // Read by the world's scan of every collider each step, so kept together after `material`.
    bool trigger_ = false;                // isTrigger when it was attached
    bool poseWritten_ = true;             // a transform write may have changed the scale
    bool ownerCheck_ = true;              // parent or body set changed: find the body again
    bool appliedSurface_ = false;
    bool shapeless_ = false;              // !hasShape(), found when registered
    uint8_t keyCount_ = 0;                // floats at keyFields_, 0 when Key() must be asked
    float appliedFriction_ = 0;           // on the own object, when appliedSurface_
    float appliedBounciness_ = 0;
    std::unique_ptr<btCollisionObject> object_; // own object: static colliders and triggers
    std::unique_ptr<btCollisionShape> shape_;
    const unsigned char* keyFields_ = nullptr; // the shape's fields that Key() copies, in order

    PhysicsWorld* world_ = nullptr;       // set while registered
    Rigidbody* body_ = nullptr;           // the body this collider moves with
    int childIndex_ = -1;                 // in the body's compound, solid colliders only
    int layer_ = -1;                      // layer the Bullet object was added with
    uint64_t listensGeneration_ = 0;      // GameObject::listenersGeneration() when listens_ was found
    uint8_t listens_ = 0;                 // bit 0: collision hooks, bit 1: trigger hooks
    bool builtDynamic_ = false;
    bool placePending_ = false;           // queued in the world's placePending_
    bool scanPending_ = false;            // queued in the world's scanPending_
    uint64_t registration_ = 0;           // order of registration, the order of the world's scan
    Vector3 builtScale_;
    // Last, beside the subclass's own shape fields that it is compared with.
    ShapeKey builtKey_{};
};

} // namespace tw
