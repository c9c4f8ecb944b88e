#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

class btRigidBody;
class btCompoundShape;
class btTransform;

namespace tw {

class Collider;
class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
template <>
struct EnumNames<ForceMode> {
    static constexpr std::array<const char*, 4> names{"Force", "Acceleration", "Impulse", "VelocityChange"};
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
template <>
struct EnumNames<RigidbodyInterpolation> {
    static constexpr std::array<const char*, 3> names{"None", "Interpolate", "Extrapolate"};
};

// Bits of Rigidbody::constraints, on world axes.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 2;
constexpr int FreezePositionY = 4;
constexpr int FreezePositionZ = 8;
constexpr int FreezeRotationX = 16;
constexpr int FreezeRotationY = 32;
constexpr int FreezeRotationZ = 64;
constexpr int FreezePosition = 14;
constexpr int FreezeRotation = 112;
constexpr int FreezeAll = 126;
} // namespace RigidbodyConstraints

// A simulated body: the colliders of its object and of its children (down to the next Rigidbody)
// form its shape, a compound unless it is one collider centred on the body's centre of mass.
//
// Forces gather during the fixed step and act together at the physics step:
//   v <- (v + g·dt + F·dt/m + a·dt + J/m + dv) / (1 + drag·dt)
//   w <- (w + I⁻¹·(T·dt + L) + dw) / (1 + angularDrag·dt), then capped at maxAngularVelocity,
// where F, a, J and dv are the force, acceleration, impulse and velocity-change sums. Bullet's own
// damping and gravity are off.
//
// The Transform always holds the pose of the last fixed step; drawing asks interpolatedPosition()
// and interpolatedRotation() (through DrawnPose), which blend the last two steps unless interpolation
// is None, so game code that reads or writes the Transform sees the simulated pose, never a drawn one.
// Writing the Transform teleports: the body is drawn where it was put, not sliding there.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Tunables (scene fields).
    float mass = 1;                    // (kg) values of zero or less become MinMass
    float drag = 0;                    // (1/s) linear drag coefficient
    float angularDrag = 0.05f;         // (1/s) angular drag coefficient
    bool useGravity = true;
    bool isKinematic = false;          // moved by transform writes only, pushes others
    Vector3 centerOfMass;              // (m) local, independent of the pivot
    int constraints = RigidbodyConstraints::None; // RigidbodyConstraints bits
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::Interpolate; // how it is drawn between steps
    float maxAngularVelocity = 7;      // (rad/s)

    static void Reflect(FieldList<Rigidbody>& f) {
        f.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("centerOfMass", &Rigidbody::centerOfMass)
            .Field("constraints", &Rigidbody::constraints)
            .Field("interpolation", &Rigidbody::interpolation)
            .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    }

    static constexpr float MinMass = 1e-3f; // (kg)

    Vector3 velocity() const;            // (m/s) world
    // The dump shows the body's motion beside its pose.
    void DumpState(nlohmann::json& object) const override;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;     // (rad/s) world; positive about +Y turns +Z toward +X
    void setAngularVelocity(const Vector3& w);
    float effectiveMass() const;         // (kg) mass after the clamp
    Vector3 position() const;            // (m) pivot of the last step
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;   // (m)
    // Diagonal of the inertia in the body's axes, from its colliders (kg·m²).
    Vector3 inertiaTensor() const;
    // Overrides the collider-derived inertia until ResetInertiaTensor().
    void setInertiaTensor(const Vector3& diagonal);
    void ResetInertiaTensor();

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Pushes from the point of this body's colliders nearest to `position` (its centre of mass when
    // `position` is inside one), along (point - (position - (0, upwardsModifier, 0))), with magnitude
    // explosionForce · (1 - d / radius) for the distance d from `position` to that point; nothing
    // beyond the radius; a radius of 0 gives the full force at any distance; a zero direction nothing.
    void AddExplosionForce(float explosionForce, const Vector3& position, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    Vector3 GetPointVelocity(const Vector3& worldPoint) const; // (m/s)
    // (kg) the mass an impulse along `direction` at `worldPoint` meets, rotation included.
    float EffectiveMassAt(const Vector3& worldPoint, const Vector3& direction) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Kinematic bodies move there during the next step, pushing what they meet; others teleport.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // The pose to draw this frame.
    Vector3 interpolatedPosition() const;
    Quaternion interpolatedRotation() const;

    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Times the pose was written from outside the step (a teleport); what remembers the last step's
    // geometry compares it to know that memory is void.
    uint32_t poseWrites() const { return poseWrites_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    struct Pending {
        Vector3 force;         // (N)
        Vector3 acceleration;  // (m/s²)
        Vector3 impulse;       // (N·s)
        Vector3 velocity;      // (m/s)
        Vector3 torque;        // (N·m)
        Vector3 angularAccel;  // (rad/s²)
        Vector3 angularImpulse; // (N·m·s)
        Vector3 angularVelocity; // (rad/s)
        bool any = false;
    };
    void Add(const Vector3& value, ForceMode mode, bool isTorque);
    Vector3 PendingAngularVelocity(float dt) const;
    void ApplyFields();
    void RebuildCompound();
    void UpdateChildPoses();
    // The body's one shape, used without a compound, is about to go.
    void LetGoOfShape();
    void ReadPoseFromTransform();
    void BeforeStep(float dt, const Vector3& gravity);
    void AfterStep();
    btTransform BodyFrame() const; // centre of mass and rotation from the Transform
    Vector3 FreezeLinear(const Vector3& v) const;
    Vector3 FreezeAngular(const Vector3& w) const;

    // Bodies live side by side in a pool: the solver walks every one each step.
    struct PooledBody {
        void operator()(btRigidBody* body) const;
    };

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody, PooledBody> body_;
    std::unique_ptr<btCompoundShape> compound_; // null while the one collider's shape is used as is
    std::vector<Collider*> colliders_;   // solid colliders in the compound, by child index
    std::vector<Collider*> triggers_;    // trigger colliders that move with this body
    Pending pending_;
    Vector3 storedVelocity_;             // (m/s) while there is no Bullet body
    Vector3 storedAngularVelocity_;      // (rad/s)
    Vector3 inertia_ = Vector3::one();   // (kg·m²) diagonal in use
    Vector3 unitInertia_ = Vector3::one(); // (m²) from the colliders, per kg
    bool inertiaSet_ = false;
    bool compoundDirty_ = true;
    bool hasMoveTarget_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;
    Vector3 prevPosition_;               // (m) pose of the step before the last
    Quaternion prevRotation_;
    // Field values last given to Bullet.
    float appliedMass_ = -1;
    bool appliedKinematic_ = false;
    int appliedConstraints_ = -1;
    Vector3 appliedCenter_;
    int layer_ = -1;
    int depth_ = 0;                      // in the hierarchy, parents write their pose first
    bool childPosesDirty_ = false;
    Vector3 preStepVelocity_;            // (m/s) handed to the solver this step
    uint32_t poseWrites_ = 0;
};

} // namespace tw
