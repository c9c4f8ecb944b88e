#pragma once
#include "aircraft/FlightBody.h"
#include "platform/math/Vector.h"

namespace tw {
class AudioSource;
class Transform;
}

// The helicopter's rotor flight model: lift along the mast, which tilts with the pitch input;
// Horizontal yaws and, at speed, banks it; a roll stabiliser and a 2 m/s² pull towards its
// underside act flying or not. Flight is switched by SetFly.
class Heli : public FlightBody {
public:
    static void Reflect(tw::FieldList<Heli>& f);

    // Tunables.
    tw::Ref<tw::AudioSource> charge;   // rotor sound; may be absent
    bool flyit = false;                // flying mode; set by SetFly
    tw::Ref<tw::Transform> propeller;  // rotor mast: its up is the lift direction, its local rotation the tilt
    tw::Ref<tw::Transform> probvisual; // the spinning rotor mesh
    float stabforr = 3;                // roll stabiliser strength
    bool wingswitch = false;           // answers "setwings" itself (no rotor-folding sequence drives it)

    // Run-time state.
    float defdrag = 0;        // (1/s) the body's drag before the first frame
    float defangulardrag = 0; // (1/s) the body's angular drag before the first frame
    tw::Vector3 angular;      // (rad/s) angular velocity in the craft's axes; x is the pitch rate
    tw::Vector3 vectorel;     // velocity in the craft's axes (m/s), a unit vector (or zero) once the step is done
    float propspeed = 0;      // (m/s²) rotor lift; also drives the rotor spin and sound
    float speed = 0;          // (m/s) signed, along the craft's forward axis
    tw::Vector3 upup;         // smoothed up that the roll stabiliser aims for (world)

    void SetFly(bool fly);
    // Handler of "setwings" (with wingswitch): element 0 is a bool; anything else is ignored.
    void setwings(const tw::Args& v);
    // (m/s²) the lift the rotor settles on, for gravity's world y, the named "Pitch", the vertical
    // velocity (m/s), the craft's up y and the axis Vertical.
    static float LiftTarget(float gravityY, float pitch, float vy, float upY, float vertical);
    // -1 when the craft's up points below -0.3 in world y, else 1.
    static float UpsideSign(float upY) { return upY < -0.3f ? -1.0f : 1.0f; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void DumpState(nlohmann::json& object) const override;

protected:
    void RegisterEvents() override;

private:
    void Stabilise(tw::Rigidbody& rb, float s, float dt);
};
