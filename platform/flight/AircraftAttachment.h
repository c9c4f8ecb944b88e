#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A part of a kit aircraft that its root switches on and off together with the rest.
class AircraftAttachment : public Behaviour {
public:
    void SetControllable(bool enable) { Controllable = enable; }
    bool IsControllable() const { return Controllable; }

protected:
    bool Controllable = false; // obeys its inputs only while set
};

// What a wing asks of the aircraft it belongs to; the game's root aircraft provides it.
class FlightRoot : public Behaviour {
public:
    // 0..1: how much of the airflow from rolling the wings feel (1 = all of it).
    virtual float RollDamping() const = 0;
};

// The lift, drag and moment coefficients of a section by angle of attack (degrees).
class WingAerofoil : public Component {
public:
    virtual float LiftCoefficient(float angleOfAttack) const = 0;
    virtual float DragCoefficient(float angleOfAttack) const = 0;
    virtual float MomentCoefficient(float angleOfAttack) const = 0;
};

// Scales a section's lift and drag near the ground. Corners in world space: A-D is the inner
// chord, B-C the outer one.
class WingGroundEffect : public AircraftAttachment {
public:
    virtual void GetGroundEffectCoefficients(const Vector3& PointA, const Vector3& PointB, const Vector3& PointC,
                                             const Vector3& PointD, float& clMultiplier, float& cdMultiplier) = 0;
};

} // namespace tw
