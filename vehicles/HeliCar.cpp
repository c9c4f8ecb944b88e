/*
 * Flies the car on a smoothed rotor while flyit is set, and drives its wheels from the same
 * throttle axis. Update spools the rotor and poses the visible parts. FixedUpdate turns rotor
 * speed into lift along the mast, adds levelling and steering torques, and stores the body's local
 * motion in angular and vectorel for Update's pitch correction. SetFly, JoinPlay and LeavePlay tie
 * the rotor sound to a deployed car in play.
 */
#include "vehicles/HeliCar.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "input/CrossInput.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/TransformingCar.h"

using namespace tw;

void HeliCar::Reflect(FieldList<HeliCar>& f) {
    f.Field("gears", &HeliCar::gears)
        .Field("charge", &HeliCar::charge)
        .Field("angle", &HeliCar::angle)
        .Field("flyit", &HeliCar::flyit)
        .Field("propeller", &HeliCar::propeller)
        .Field("probback", &HeliCar::probback)
        .Field("probvisual", &HeliCar::probvisual);
}

TW_COMPONENT(HeliCar, SimpleLand)

void HeliCar::SetFly(bool fly) {
    flyit = fly;
    if (fly) {
        // Out of play the sound waits for JoinPlay, which starts it if flyit is still set.
        if (charge && turn_.inPlay()) charge->Play();
        return;
    }
    if (charge && charge->isPlaying()) charge->Stop();
    // The rotor stops at once.
    propspeed = 0;
    // SmoothDamp carries this rate from frame to frame; a leftover would move the rotor again
    // after the stop.
    propupspeed = 0;
}

void HeliCar::JoinPlay() {
    SimpleLand::JoinPlay();
    if (flyit && charge && !charge->isPlaying()) charge->Play();
}

void HeliCar::LeavePlay() {
    SimpleLand::LeavePlay();
    if (charge) charge->Stop();
}

HeliCar::Levelling HeliCar::Level(const Vector3& up, const Vector3& w) {
    float omega = w.magnitude();
    Vector3 ahead = up;
    // The axis needs a nonzero length to divide by. At 1 rad/s the look-ahead is about 22.9
    // degrees, so a car already swinging upright gets less torque, which damps the swing.
    if (omega > 0) ahead = Quaternion::AngleAxis(LeadAngle(omega), w / omega) * up;
    Levelling l;
    l.torque = Vector3::Cross(ahead, Vector3::up());
    if (up.y < 0) {
        // Upside down: pushed away from the ground, not into it.
        l.torque = -l.torque;
        l.lift = -0.5f;
    }
    l.torque = l.torque * LevelGain;
    return l;
}

void HeliCar::Update() {
    SimpleLand::Update();
    float dt = Time::deltaTime();
    throttle = CrossInput::GetAxis("Throttle");
    // The rotor spools on the ground too; folding it stops it.
    if (dt > 0) propspeed = Mathf::SmoothDamp(propspeed, throttle * MaxRotor, propupspeed, 1, Mathf::Infinity, dt);
    if (!flyit) return;
    Transform& t = *transform();
    // Uses the body motion stored by the last FixedUpdate. A forward y of 0.2, no pitch rate and
    // travel straight ahead give 0.2 + 0.1 = 0.3, a mast lean of 4.5 degrees.
    valval = Mathf::Clamp(t.forward().y - 0.8f * angular.x + 0.1f * vectorel.z, -1.0f, 1.0f);
    if (probback) probback->Rotate(Vector3::up(), valval * 10 * dt, Space::Self);
    // The mast leans against the nose's pitch.
    if (propeller) propeller->setLocalEulerAngles({15 * valval, 0, 0});
    if (probvisual) probvisual->Rotate(Vector3::up(), propspeed * dt, Space::Self);
    // Pitch runs from 0.8 at rest to 1.4 at full rotor speed.
    if (charge) charge->setPitch(propspeed * 0.0003f + 0.8f);
}

void HeliCar::UpdateWheel(Wheel& w) {
    if (!w.collider || !w.transform) return;
    WheelCollider& wc = *w.collider;
    Vector3 p;
    Quaternion q;
    wc.GetWorldPose(p, q);
    w.transform->SetPositionAndRotation(p, q);
    throttle = CrossInput::GetAxis("Throttle");
    // The slider at or below rest holds the car still.
    DriveOrHold(wc, Mathf::Max(throttle, 0.0f), Torque);
}

void HeliCar::FixedUpdate() {
    if (!flyit || !rigidbody) return;
    Rigidbody& rb = *rigidbody;
    Transform& t = *transform();
    float dt = Time::fixedDeltaTime();
    float mass = rb.effectiveMass();
    Levelling l = Level(t.up(), rb.angularVelocity());
    rb.AddTorque(l.torque);
    rb.AddTorque(t.up() * (CrossInput::horizontal() * dt * mass * 60) +
                 t.right() * (CrossInput::GetAxis("Pitch") * mass * 10));
    angular = t.InverseTransformDirection(rb.angularVelocity());
    vectorel = t.InverseTransformDirection(rb.velocity()).normalized();
    Vector3 mast = propeller ? propeller->up() : t.up();
    // Upright at rotor speed 2000 with a 0.02 s step, the force is 2000 * 0.5 * 0.02 = 20 times
    // the mass.
    rb.AddForce(mast * (mass * propspeed * l.lift * dt));
}

void HeliCar::DumpState(nlohmann::json& object) const {
    SimpleLand::DumpState(object);
    object["vehicle"]["flyit"] = flyit;
    object["vehicle"]["propspeed"] = NiceNumber(propspeed);
    object["vehicle"]["valval"] = NiceNumber(valval);
    object["vehicle"]["rotorSound"] = charge && charge->isPlaying();
}
