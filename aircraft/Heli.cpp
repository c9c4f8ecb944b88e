/*
 * Flies the helicopter by forces in FixedUpdate and shows the result in Update. Each fixed step
 * stabilises the roll first, then, only while flyit is set, applies drag, yaw, side-slip damping
 * and the rotor lift. The two methods feed each other: Update tilts the mast from the angular and
 * vectorel values left by the last step, and the next step lifts along that mast. SetFly switches
 * the mode and the rotor sound.
 */
#include "aircraft/Heli.h"

#include <cmath>

#include "core/GameGUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

void Heli::Reflect(FieldList<Heli>& f) {
    f.Field("charge", &Heli::charge)
        .Field("flyit", &Heli::flyit)
        .Field("propeller", &Heli::propeller)
        .Field("probvisual", &Heli::probvisual)
        .Field("stabforr", &Heli::stabforr)
        .Field("wingswitch", &Heli::wingswitch)
        .Field("panel", &Heli::panel);
}

TW_COMPONENT(Heli, Behaviour)

float Heli::LiftTarget(float gravityY, float pitch, float vy, float upY, float vertical) {
    // Under gravity of -9.81 with level, centred controls, sinking at 1 m/s gives 9.81 + 5 =
    // 14.81; from 2 m/s on the brake stays at its cap of 10.
    float target = -gravityY + 2 * std::abs(pitch);
    // The brake against sinking, off while the player asks to sink.
    if (vy < 0 && upY > 0 && vertical >= 0) target += Mathf::Min(-5 * vy, 10.0f);
    return target + 5 * vertical;
}

void Heli::RegisterEvents() {
    if (!wingswitch) return;
    GameGUI::RegisterPAdd("setwings", [this](const Args& a) { setwings(a); }, this);
}

void Heli::setwings(const Args& v) {
    if (v.empty() || !v[0].is<bool>() || !inPlay()) return;
    SetFly(v[0].AsBool());
}

void Heli::SetFly(bool fly) {
    flyit = fly;
    if (charge) {
        if (fly) {
            charge->Play();
        } else if (charge->isPlaying()) {
            charge->Stop();
        }
        Log::Info(std::string("rotor sound ") + (charge->isPlaying() ? "playing" : "stopped"));
    }
    // The next flight builds its lift up from zero again.
    if (!fly) propspeed = 0;
}

void Heli::Start() {
    FlightBody::Start();
    if (!rigidbody) return;
    // Kept because FixedUpdate overwrites the body's drag on each flying step; adding to the
    // current value instead would make it pile up.
    defdrag = rigidbody->drag;
    defangulardrag = rigidbody->angularDrag;
    if (!propeller) Log::Warning("Heli on \"" + gameObject()->path() + "\": field \"propeller\" is not set; the rotor lifts along the craft's up");
}

void Heli::Stabilise(Rigidbody& rb, float s, float dt) {
    Transform& t = *transform();
    rb.AddForce(t.up() * -2.0f, ForceMode::Acceleration);
    // The sideways part sets the bank: at 30 m/s and full Horizontal it is 0.3, about 17 degrees,
    // and it stops growing at 50 m/s.
    Vector3 desired = Vector3::up() * s + t.right() * Mathf::Min(0.5f, std::abs(speed) / 100) * Horizontal();
    upup = Vector3::Lerp(upup, desired, 2 * dt);
    // Only the error along the craft's right axis is kept, so this corrects roll and leaves pitch
    // alone; the roll rate added below damps the swing.
    Vector3 e = t.InverseTransformDirection(Vector3::Project(upup - t.up(), t.right()));
    e.x += 0.5f * t.InverseTransformDirection(rb.angularVelocity()).z;
    // The force acts slightly above the centre of mass, which gives it the lever arm to roll the
    // craft.
    Vector3 at = t.TransformPoint(rb.centerOfMass + Vector3{0, 0.1f, 0});
    rb.AddForceAtPosition(t.TransformDirection(e) * rb.effectiveMass() * stabforr, at);
}

void Heli::FixedUpdate() {
    Rigidbody* body = Body();
    if (!body) return;
    Rigidbody& rb = *body;
    Transform& t = *transform();
    float dt = Time::fixedDeltaTime();
    float mass = rb.effectiveMass();
    float s = UpsideSign(t.up().y);
    speed = Vector3::Dot(rb.velocity(), t.forward());
    Stabilise(rb, s, dt);
    if (!flyit) return;
    rb.drag = rb.velocity().magnitude() * 0.001f + defdrag;
    rb.angularDrag = defangulardrag * 75 / 3.6f;
    rb.AddTorque(Vector3::up() * Horizontal() * dt * mass * 50);
    angular = t.InverseTransformDirection(rb.angularVelocity());
    vectorel = t.InverseTransformDirection(rb.velocity());
    rb.AddForce(t.right() * (-vectorel.x) * 0.3f, ForceMode::Acceleration);
    // The side-slip force above needs the real velocity, while Update's tilt uses only its
    // direction, so this must come after that force.
    vectorel = vectorel.normalized(); // zero at rest
    angular = t.InverseTransformDirection(rb.angularVelocity());
    float target = LiftTarget(Physics::gravity().y, Named("Pitch"), rb.velocity().y, t.up().y, Vertical());
    // Closes the fraction dt of the gap per step, so the lift lags its target by about a second.
    propspeed = Mathf::Lerp(propspeed, target, dt);
    Vector3 mast = propeller ? propeller->up() : t.up();
    // Applied above the centre of mass, so a tilted mast also turns the craft. The sign s reverses
    // the lift once the craft is upside down.
    rb.AddForceAtPosition(mast * s * mass * propspeed, rb.worldCenterOfMass() + t.up());
}

void Heli::Update() {
    FlightBody::Update();
    if (!flyit || !rigidbody) return;
    float dt = Time::deltaTime();
    Transform& t = *transform();
    float s = UpsideSign(t.up().y);
    // The automatic correction is held to 0.1, or 3 degrees of mast, while a "Pitch" of 1 adds 7.5
    // degrees, so the player outweighs it.
    float tilt = Mathf::Clamp(t.forward().y - 0.8f * s * angular.x + 0.1f * vectorel.z, -0.1f, 0.1f) +
                 s * 0.25f * Named("Pitch");
    if (propeller) propeller->setLocalEulerAngles({30 * tilt, 0, 0});
    if (probvisual) probvisual->Rotate(Vector3::up(), propspeed * 300 * dt, Space::Self);
    if (charge) {
        charge->setVolume(propspeed * 0.05f);
        charge->setPitch(propspeed * 0.02f + 0.8f);
    }
}

void Heli::DumpState(nlohmann::json& object) const {
    object["vehicle"]["flying"] = flyit;
    object["vehicle"]["propspeed"] = NiceNumber(propspeed);
    object["vehicle"]["speed"] = NiceNumber(speed);
}
