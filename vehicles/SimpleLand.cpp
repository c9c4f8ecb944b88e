/*
 * Turns the virtual axes into a driving car, with steering angles, wheel torques, visible wheel
 * poses, sound, roll stabilising and crash reactions. FixedUpdate measures the signed speed, which
 * the next Update uses for steering, torque, gear and pitch. Update also sets the playermask that
 * the stabiliser's probe reads, and clears skidvol before the wheels raise it, so the skid volume
 * must be set after the wheel loop. turn_ calls RegisterEvents, JoinPlay and LeavePlay, which
 * derived cars can extend, just as they can replace UpdateWheel.
 */
#include "vehicles/SimpleLand.h"

#include <cmath>

#include "cameras/CameraShake.h"
#include "core/AssetManager.h"
#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "damage/Destroyable.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "ui/CarPaint.h"
#include "vehicles/Nitro.h"

using namespace tw;

void SimpleLand::Reflect(FieldList<SimpleLand>& f) {
    f.Field("stabilize", &SimpleLand::stabilize)
        .Field("Torque", &SimpleLand::Torque)
        .Field("com", &SimpleLand::com)
        .Field("wheels", &SimpleLand::wheels)
        .Field("skid", &SimpleLand::skid)
        .Field("Damage", &SimpleLand::Damage)
        .Field("MaxDamage", &SimpleLand::MaxDamage)
        .Field("engine", &SimpleLand::engine)
        .Field("shiftgear", &SimpleLand::shiftgear)
        .Field("esp", &SimpleLand::esp)
        .Field("forr", &SimpleLand::forr);
}

TW_COMPONENT(SimpleLand, Behaviour)

std::string SimpleLand::GetSpeed() const {
    // A NaN or infinite speed reads as 0, since casting it to an integer is undefined. The cast
    // drops the fraction, so -49.9 shows as "49 kmh".
    float kmh = std::isfinite(speed) ? std::abs(speed) : 0.0f;
    return std::to_string(static_cast<long long>(kmh)) + " kmh";
}

// With no input the wheels turn 0.7 degrees per m/s of sideways velocity, towards the slide, and
// esp does not limit that. Otherwise full input asks for 30 degrees: at 100 km/h with esp on,
// asin(0.15) cuts it to about 8.6, while at 15 km/h or less the limit is 90 and cuts nothing.
float SimpleLand::SteerAngle(float h, bool esp, float speed, float sideways) {
    if (h == 0) return 0.7f * sideways;
    float angle = h * 30;
    if (esp && speed > 0) {
        // asin(15 / speed): the turn a car can take at this speed without sliding, never under 5 degrees.
        float limit = Mathf::Max(Mathf::Asin(Mathf::Clamp01(3 / (speed * 0.2f))) * Mathf::Rad2Deg, 5.0f);
        angle = Mathf::Clamp(angle, -limit, limit);
    }
    return angle;
}

// A pedal against the motion brakes until the car is within 2 km/h of standstill, then drives the
// other way. With torque 300 and v = -1, 50 km/h gives a brake of 30000, and 1 km/h a motor torque
// of -300.
SimpleLand::DriveTorques SimpleLand::Drive(float v, float speed, float torque) {
    DriveTorques d;
    if (v < 0 && speed > 2) {
        d.brake = -v * torque * 100;
    } else if (v < 0) {
        d.motor = v * torque;
    } else if (speed < -2) {
        d.brake = v * torque * 100;
    } else {
        d.motor = v * torque;
    }
    return d;
}

int SimpleLand::GearAt(float speed) { return static_cast<int>(std::abs(speed / 25)) + 1; }

// The pitch stays from 1 up to just below 1.5. At 60 km/h s is 2.4 and the gear 3, so fmod(2.4,
// 1.5) = 0.9 gives 0.9 / 3 + 1 = 1.3.
float SimpleLand::EnginePitch(float speed) {
    float s = std::abs(speed / 25);
    int g = GearAt(speed);
    return std::fmod(s, g * 0.5f) / static_cast<float>(g) + 1;
}

void SimpleLand::RegisterEvents() {
    GameGUI::Register("speed", [this] { return Value(GetSpeed()); }, this);
}

// The engine restarts only if LeavePlay found it running, and clearing the flag keeps a second
// call from starting it again.
void SimpleLand::JoinPlay() {
    if (engine && engineWasPlaying_ && !engine->isPlaying()) engine->Play();
    engineWasPlaying_ = false;
}

void SimpleLand::LeavePlay() {
    // Must be read before Stop, which would make the answer no.
    engineWasPlaying_ = engine && engine->isPlaying();
    if (engine) engine->Stop();
    if (skid) skid->Stop();
}

void SimpleLand::Awake() {
    nitro = gameObject()->GetComponentInChildren<Nitro>(true);
    if (RestoresPaint()) CarPaint::RestoreStored(*gameObject());
    turn_.Watch();
    turn_.Check();
}

void SimpleLand::Start() {
    rigidbody = GetComponent<Rigidbody>();
    if (!rigidbody) Log::Error("SimpleLand on \"" + gameObject()->path() + "\": no Rigidbody on the car's object");
    if (com && rigidbody) rigidbody->centerOfMass = com->localPosition();
    if (stabilize && !com) {
        Log::Warning("SimpleLand on \"" + gameObject()->path() + "\": field \"stabilize\" needs \"com\"; stabiliser off");
        stabilize = false;
    }
    // The scene's manager has placed its player by now.
    turn_.Check();
}

void SimpleLand::OnEnable() {
    NavigationManager::SetActive("carinput", true);
    turn_.Check();
}

void SimpleLand::OnDisable() {
    NavigationManager::SetActive("carinput", false);
    turn_.Leave();
}

void SimpleLand::OnDestroy() { turn_.Unwatch(); }

void SimpleLand::OnSceneLoaded(const Scene&) { turn_.Check(); }

void SimpleLand::Update() {
    skidvol = 0;
    float h = CrossInput::horizontal();
    int player = Layers::NameToLayer("Player");
    // A missing "Player" layer gives a negative index, which must not be shifted, so the probe
    // then tests all layers.
    playermask = player < 0 ? Layers::AllLayers : ~(1 << player);
    float sideways = rigidbody ? Vector3::Dot(rigidbody->velocity(), transform()->right()) : 0.0f;
    float steer = SteerAngle(h, esp, speed, sideways);
    for (Wheel& w : wheels) {
        if (w.Steer && w.collider) w.collider->steerAngle = steer;
        UpdateWheel(w);
    }
    float dt = Time::deltaTime();
    if (skid) skid->setVolume(Mathf::Lerp(skid->volume(), 2 * skidvol, 5 * dt));
    if (engine) {
        int g = GearAt(speed);
        // A click needs more than 0.3 s since the last one, and none sounds from 175 km/h on,
        // where gear 8 begins. lgear follows below even when the click is held back, so a skipped
        // one is not played late.
        if (g != lgear && g <= 7 && shiftgear && turn_.inPlay() && Time::time() - lshift > 0.3f) {
            PlayShift();
            lshift = Time::time();
        }
        engine->setPitch(EnginePitch(speed));
        lgear = g;
    }
}

void SimpleLand::PlayShift() {
    GameObject* click = AssetManager::PlayClip(shiftgear, engine->transform()->position(), 1);
    if (!click) return;
    click->transform().SetParent(engine->transform(), true);
    if (auto* source = click->GetComponent<AudioSource>()) {
        source->setSpatialBlend(engine->spatialBlend());
        source->setMinDistance(engine->minDistance());
    }
}

void SimpleLand::UpdateWheel(Wheel& w) {
    if (!w.collider || !w.transform) return;
    WheelCollider& wc = *w.collider;
    Transform& wt = *w.transform;
    float dt = Time::deltaTime();
    Vector3 p;
    Quaternion q;
    wc.GetWorldPose(p, q);
    wt.setRotation(q);
    bool grounded = wc.GetGroundHit(hit);
    // hit is shared by the wheels, so without the reset an airborne wheel would keep an earlier
    // wheel's contact.
    if (!grounded) hit = {};
    if (!w.axle && !w.nopos) {
        if (grounded) {
            w.pressure = Mathf::Lerp(w.pressure, Mathf::Clamp01(hit.force * 0.2f), 2 * dt);
            float slip = std::abs(2 * hit.sidewaysSlip);
            // Slip up to 0.3 counts as none, so mild cornering stays silent: a sidewaysSlip of 0.1
            // gives 0.2 and f = 0, one of 0.2 gives f = 0.4.
            float f = slip > 0.3f ? slip : 0.0f;
            w.skid = Mathf::Lerp(w.skid, f, 0.5f * dt);
            skidvol = Mathf::Max(skidvol, f);
        } else {
            w.pressure = 0;
            w.skid = 0;
            w.lastskid = -1;
        }
        Vector3 colliderUp = wc.transform()->up();
        float target = -5 * Mathf::Sign(wt.localPosition().x);
        if (grounded) {
            target = Vector3::Angle(Vector3::up(), colliderUp);
            if (Vector3::Cross(Vector3::up(), colliderUp).z > 0) target = -target;
        }
        w.ang = Mathf::Lerp(w.ang, Mathf::Clamp(target, -12.0f, 12.0f), 2 * dt);
        wt.Rotate(wc.transform()->forward(), w.ang, Space::World);
        wt.setPosition(p);
    } else if (!w.axle && grounded) {
        Vector3 at = wt.position();
        wt.setPosition({at.x, p.y, at.z});
    }
    w.hit = hit;
    if (!w.Steer) {
        DriveTorques d = Drive(CrossInput::vertical(), speed, Torque);
        wc.motorTorque = d.motor;
        wc.brakeTorque = d.brake;
    }
    if (w.axle) {
        Vector3 e = w.axle->localEulerAngles();
        // Each metre the wheel hangs below its collider's origin swings the axle 30 degrees times
        // axlerot, so 0.1 m gives 3 degrees at axlerot 1.
        w.axle->setLocalEulerAngles({(wc.transform()->position().y - p.y) * 30 * w.axlerot, e.y, wc.steerAngle});
    }
}

void SimpleLand::FixedUpdate() {
    if (!rigidbody) return;
    Rigidbody& rb = *rigidbody;
    speed = Vector3::Dot(rb.velocity(), transform()->forward()) * 3.6f;
    // Above 100 m/s (360 km/h) heavier drag holds the car back. The exact comparison undoes only
    // the value set here, so any other drag is left alone.
    if (rb.velocity().magnitude() > 100) {
        rb.drag = 0.9f;
    } else if (rb.drag == 0.9f) {
        rb.drag = 0.05f;
    }
    if (nitro && nitro->nitro) rb.AddTorque(transform()->up() * CrossInput::horizontal(), ForceMode::Acceleration);
    Stabilize();
}

void SimpleLand::Stabilize() {
    if (!rigidbody) return;
    Transform& t = *transform();
    Rigidbody& rb = *rigidbody;
    // From the centre of mass: the car's pivot sits at road level, where the probe would start
    // inside the ground as often as not.
    rhit = {};
    // The probe comes first in the condition so that rhit is filled for DumpState even with the
    // stabiliser off.
    if (!Physics::Raycast(rb.worldCenterOfMass(), Vector3::down(), rhit, 20, playermask) || !stabilize || !com) return;
    float h = CrossInput::horizontal();
    // Lean into the turn, by up to half a unit of right vector from 25 km/h on.
    Vector3 target = Vector3::up() + t.right() * Mathf::Min(0.5f, std::abs(speed) / 50) * h;
    upup = Vector3::Lerp(upup, target, 2 * Time::deltaTime());
    // Only the error along the right axis counts, so pitch is left alone. Half the roll rate joins
    // it below, and the force acts 0.25 above the centre of mass, where a sideways push rolls the
    // car.
    Vector3 e = Vector3::Project(upup - t.up(), t.right());
    Vector3 le = t.InverseTransformDirection(e);
    float rollRate = t.InverseTransformDirection(rb.angularVelocity()).z; // (rad/s)
    gfor = t.TransformDirection({rollRate * 0.5f + le.x, le.y, le.z});
    rb.AddForceAtPosition(gfor * rb.effectiveMass() * forr, t.TransformPoint(com->localPosition() + Vector3{0, 0.25f, 0}));
}

void SimpleLand::OnCollisionEnter(const Collision& c) {
    float magnitude = c.impulse.magnitude();
    // The shake is 0.0005 per unit of impulse, capped at 0.5: an impulse of 600 gives 0.3, and
    // 1000 or more gives 0.5.
    if (magnitude > 2) CameraShake::Shake(Mathf::Min(magnitude * 0.0005f, 0.5f));
    if (!c.gameObject || c.relativeVelocity.magnitude() <= 8) return;
    Destroyable* target = c.gameObject->GetComponentInParent<Destroyable>();
    if (!target) return;
    target->Destroyit();
    if (rigidbody) rigidbody->AddForce(c.impulse * -0.5f, ForceMode::Impulse);
}

void SimpleLand::AutoSelect() {
    // Settings on the old wheels, such as Steer and axle, go back to their defaults. A collider
    // with no child of its name still gets an entry, which UpdateWheel passes over.
    wheels.clear();
    for (WheelCollider* c : gameObject()->GetComponentsInChildren<WheelCollider>(true)) {
        Wheel w;
        w.collider = c;
        for (Transform* child : transform()->children()) {
            if (child->gameObject()->name == c->gameObject()->name) {
                w.transform = child;
                break;
            }
        }
        wheels.push_back(w);
    }
}

void SimpleLand::AdjustWheels() {
    for (Wheel& w : wheels) {
        if (w.collider && w.transform) w.collider->transform()->setPosition(w.transform->position());
    }
}

void SimpleLand::DumpState(nlohmann::json& object) const {
    object["vehicle"]["speed"] = NiceNumber(speed);
    object["vehicle"]["gear"] = lgear;
    // (m) below the centre of mass, as the roll stabiliser last saw the ground; null when it saw none.
    object["vehicle"]["probe"] = rhit.collider ? nlohmann::json(NiceNumber(rhit.distance)) : nlohmann::json();
}
