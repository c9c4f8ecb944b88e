#pragma once
#include "platform/physics/Collider.h"

namespace tw {

// Spring of a wheel's suspension.
struct JointSpring {
    float spring = 35000;       // (N/m) stiffness about the target position
    float damper = 4500;        // (N·s/m)
    float targetPosition = 0.5f; // 0 fully extended .. 1 fully compressed, where the body rests

    static void Reflect(FieldList<JointSpring>& f) {
        f.Field("spring", &JointSpring::spring).Field("damper", &JointSpring::damper)
            .Field("targetPosition", &JointSpring::targetPosition);
    }
};

// Tyre grip against slip: rises from (0, 0) to the extremum, falls to the asymptote, then stays flat;
// the result, times stiffness, multiplies the load on the wheel.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;

    static void Reflect(FieldList<WheelFrictionCurve>& f) {
        f.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
            .Field("extremumValue", &WheelFrictionCurve::extremumValue)
            .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
            .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
            .Field("stiffness", &WheelFrictionCurve::stiffness);
    }
    // Grip for |slip|: 0..extremum: extremumValue·t·(2 - t), t = slip/extremumSlip (steepest at 0, flat at
    // the top); extremum..asymptote: smoothstep from extremumValue to asymptoteValue; beyond: asymptoteValue.
    float Evaluate(float slip) const;
};

struct WheelHit {
    Vector3 point;            // (m) world, on the ground
    Vector3 normal;           // world, unit, of the ground
    Vector3 forwardDir;       // world, unit, rolling direction on the ground plane
    Vector3 sidewaysDir;      // world, unit, to the wheel's right on the ground plane
    float force = 0;          // (N) suspension force along the wheel's up
    float forwardSlip = 0;    // positive while the tyre spins faster than the ground passes
    float sidewaysSlip = 0;   // (rad) positive while the contact slides to the right
    Collider* collider = nullptr;
};

// A ray-cast wheel. The ray starts at `center` (the wheel centre at full compression) and runs down
// the object's -up for suspensionDistance + radius, ignoring its own body and every trigger.
//
// Suspension, with extension e (m) from full compression and e* = suspensionDistance·(1 - targetPosition):
//   F = sprungMass·g + spring·(e* - e) + damper·c, never below 0,
// where sprungMass is this wheel's share of the body's mass (shares balance the centre of mass), so a
// loaded body comes to rest at the target position, and c (m/s) is how fast the spring compresses:
// (e_last - e)/dt from the last step's extension. The first step of a contact (after being airborne,
// after the body was teleported, or after steps the wheel sat out) has no last extension: c is then
// the contact's approach speed along the ground normal seen along the wheel's axis, -(v·n)/(n·up),
// with v the body's velocity at the contact relative to the ground's. The body's speed along its own
// up is not compression: a car at speed with its nose down would be pulled into the ground.
//
// Tyre, with v_x, v_y the contact velocity (relative to the ground's) along forwardDir and sidewaysDir,
// w the spin (rad/s, positive rolling forward) and r the radius:
//   forwardSlip  s_x = (w·r - v_x) / max(|v_x|, 1 m/s)
//   sidewaysSlip s_y = atan(v_y / max(|v_x|, 1 m/s))
//   F_x =  sign(s_x)·forwardFriction.Evaluate(|s_x|)·stiffness·F,  F_y = -sign(s_y)·sidewaysFriction...·F,
// each capped so it never reverses its slip velocity within one step (which keeps stiff tyres stable):
//   |F_x| <= |w·r - v_x| / (dt·(r²/I + 1/m_x)),  |F_y| <= |v_y|·m_y/dt,  I = mass·r²/2,
// where m_x, m_y are the body's effective mass at the contact along each direction (rotation included),
// times this wheel's share sprungMass / body mass.
// Spin: w += (motorTorque - F_x·r)/I·dt, then brakeTorque and wheelDampingRate slow it toward 0 and never
// past it. Directions use our numeric cross product: Cross(up, forward) is right in this left-handed frame.
class WheelCollider : public Collider {
public:
    float mass = 20;                   // (kg) of the wheel, for its spin inertia
    float radius = 0.5f;               // (m)
    float suspensionDistance = 0.3f;   // (m) travel
    float forceAppPointDistance = 0;   // (m) up from the contact, where forces act
    float wheelDampingRate = 0.25f;    // (N·m·s) spin damping
    Vector3 center;                    // (m) local
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

    // Run-time inputs.
    float motorTorque = 0; // (N·m) positive drives forward
    float brakeTorque = 0; // (N·m) never negative
    float steerAngle = 0;  // (deg) about the wheel's up, positive turns toward +X

    static void Reflect(FieldList<WheelCollider>& f) {
        f.Field("mass", &WheelCollider::mass)
            .Field("radius", &WheelCollider::radius)
            .Field("suspensionDistance", &WheelCollider::suspensionDistance)
            .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
            .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
            .Field("center", &WheelCollider::center)
            .Field("suspensionSpring", &WheelCollider::suspensionSpring)
            .Field("forwardFriction", &WheelCollider::forwardFriction)
            .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    }

    bool isGrounded() const { return grounded_; }
    float rpm() const;                      // (rev/min) signed, positive rolling forward
    float sprungMass() const { return sprungMass_; } // (kg)
    float suspensionExtension() const { return extension_; } // (m) from full compression
    bool GetGroundHit(WheelHit& hit) const; // false while airborne
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    // Shares of the body's mass for its wheels: as equal as they can be while their moments about the
    // centre of mass balance. Called by the physics step.
    static void ComputeSprungMasses(Rigidbody& body, const std::vector<WheelCollider*>& wheels);
    // Suspension and tyre forces onto the body for one step of dt (s).
    void Simulate(float dt);

protected:
    Vector3 localCenter() const override { return center; }
    bool hasShape() const override { return false; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3&, bool) override;
    ShapeKey Key() const override { return {}; }
    float Volume(const Vector3&) const override { return 0; }
    bool ContainsLocal(const Vector3&, const Vector3&) const override { return false; }
    Vector3 ClosestLocal(const Vector3& p, const Vector3&) const override { return p; }
    ColliderBounds LocalBounds(const Quaternion&, const Vector3&) const override;

private:
    Vector3 Top() const;
    bool grounded_ = false;
    WheelHit hit_;
    float spin_ = 0;        // (rad/s)
    float angle_ = 0;       // (deg) accumulated roll, for the pose
    float extension_ = 0;   // (m)
    uint32_t bodyPoseWrites_ = 0; // the body's pose writes when extension_ was measured
    float measuredAt_ = -1;       // (s) fixed time of the step that measured it
    float sprungMass_ = 0;  // (kg)
};

} // namespace tw
