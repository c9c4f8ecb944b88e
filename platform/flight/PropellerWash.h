#pragma once
#include "platform/flight/AircraftAttachment.h"

namespace tw {

class Rigidbody;

// The slipstream of a propeller: air thrown back along this object's −Z inside a tube of the
// disc's radius. Its speed follows momentum theory for the thrust the engine reports.
class PropellerWash : public AircraftAttachment {
public:
    static void Reflect(FieldList<PropellerWash>& f) {
        f.Field("Radius", &PropellerWash::Radius).Field("Length", &PropellerWash::Length);
    }

    float Radius = 0.95f; // (m) propeller disc
    float Length = 10;    // (m) reach of the slipstream behind the disc

    // Thrust of the propeller (N), set by its engine every fixed step.
    void SetThrust(float newtons) { thrust_ = newtons; }
    float thrust() const { return thrust_; }
    // Extra airflow past a world point (m/s, world): zero outside the slipstream.
    Vector3 WashAt(const Vector3& point) const;
    // Speed added to the air far behind the disc (m/s).
    float WashSpeed() const;

    void Awake() override;

private:
    Ref<Rigidbody> body_;
    float thrust_ = 0; // (N)
};

} // namespace tw
