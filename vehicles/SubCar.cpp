/*
 * Adds paddles and ballast tanks to the SimpleLand car. The named actions set flags and targets;
 * Update then eases the wheels towards the new swivel and runs the ballast. SimpleLand::Update
 * calls the UpdateWheel here, which stores throttle and w.force for the next physics step, while
 * FixedUpdate turns them into thrust and hands back depth, angular and vectorel for the next
 * frame. UpdateWheel and FixedUpdate do not call the base versions, so the roll stabiliser and the
 * high-speed drag do not run for this car.
 */
#include "vehicles/SubCar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "cameras/CameraShake.h"
#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/Buoyancy.h"
#include "vehicles/TransformingCar.h"
#include "vehicles/WaterLevel.h"

using namespace tw;

namespace {
constexpr float kSprayRpm = 300;   // a paddle turning faster throws spray under water
constexpr float kPaddlePush = 5;   // (m/s² per unit of throttle) each paddle's share
constexpr float kBoost = 1.5f;     // paddle push with the boost on
} // namespace

void SubCar::Reflect(FieldList<SubCar>& f) {
    f.Field("gears", &SubCar::gears)
        .Field("charge", &SubCar::charge)
        .Field("angle", &SubCar::angle)
        .Field("savecolor", &SubCar::savecolor)
        .Field("splash", &SubCar::splash);
}

TW_COMPONENT(SubCar, SimpleLand)

std::string SubCar::DepthText(float depth) {
    // Rounds to the nearest metre, with a NaN or infinite depth as 0. The sign is printed apart so
    // that it does not use up a digit: -2.6 gives "-003", and -0.4 gives "000" without a minus.
    long m = std::isfinite(depth) ? std::lround(depth) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%03ld", m < 0 ? "-" : "", std::labs(m));
    return buf;
}

void SubCar::Awake() {
    SimpleLand::Awake();
    SetWings(false);
    FindWater();
}

void SubCar::Start() {
    SimpleLand::Start();
    // The water may have come after the car in the scene.
    if (!water || !dens) FindWater();
}

void SubCar::FindWater() {
    water = Engine::Get().FindObjectOfType<WaterLevel>();
    // Without water in the scene watlev keeps its last value, 0 at first.
    if (water) watlev = water->level;
    dens = gameObject()->GetComponentInChildren<Buoyancy>(true);
}

void SubCar::OnSceneLoaded(const Scene& scene) {
    // The garage's selector swivelled the paddles out as it showed the car: as the flying car, it
    // starts the new scene on its wheels, with the scene's switch.
    bool fresh = !GameGUI::Holds("setwings", *this);
    // This check can register the actions again, so fresh has to be read before it.
    SimpleLand::OnSceneLoaded(scene);
    FindWater();
    if (fresh && turn_.inPlay()) SetWings(false);
}

float SubCar::Denscale() const { return dens ? dens->denscale : 1.0f; }

void SubCar::RegisterEvents() {
    SimpleLand::RegisterEvents();
    GameGUI::RegisterPAdd("setwings", [this](const Args& a) { setwings(a); }, this);
    GameGUI::RegisterPAdd("reversegear", [this](const Args& a) { reversegear(a); }, this);
    GameGUI::RegisterPAdd("nitro", [this](const Args& a) { nitrobut(a); }, this);
    GameGUI::Register("depth", [this] { return Value(DepthText(depth)); }, this);
    GameGUI::Register("density", [this] { return Value(1 - Denscale()); }, this);
    GameGUI::Register("air", [this] { return Value(air); }, this);
}

void SubCar::JoinPlay() {
    SimpleLand::JoinPlay();
    ResumeLoops(flying, charge.get());
}

void SubCar::LeavePlay() {
    SimpleLand::LeavePlay();
    StopLoops(gears.get(), charge.get());
}

void SubCar::setwings(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) SetWings(*b);
}

void SubCar::reversegear(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) gear = *b ? -1 : 1;
}

void SubCar::nitrobut(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) nos = *b;
}

// The wheels do not move here: Update swivels them over the next frames while changing is set. The
// motor starts at volume 0 because StepSwivel raises it with the rate. charge starts along with
// the swivel out, but on the way back it runs until Update sees the swivel end.
void SubCar::SetWings(bool b) {
    twheelangle = b ? angle : 0.0f;
    flying = b;
    changing = true;
    // A parked car swivels its wheels in silence.
    if (!turn_.inPlay()) return;
    if (gears && gears->isActiveAndEnabled()) {
        gears->setVolume(0);
        gears->Play();
    }
    if (b && charge && charge->isActiveAndEnabled()) charge->Play();
}

void SubCar::Puff(const Vector3& at, const Vector3& dir) {
    if (!splash) return;
    ParticleSystem& p = *splash;
    p.transform()->setPosition(at);
    // A look direction parallel to the up reference leaves the roll undefined, so a near-vertical
    // puff uses forward instead.
    p.transform()->setRotation(Quaternion::LookRotation(dir, std::abs(dir.y) > 0.9f ? Vector3::forward() : Vector3::up()));
    p.startSize = Random::Range(0.6f, 1.8f);
    p.startLifetime = 1;
    float shade = Random::Range(0.5f, 1.0f);
    p.startColor = Color(shade, shade, shade, 1);
    p.Emit(1);
}

// Positive w lets water in and lowers denscale; negative w blows it out and spends air. Holding w
// at -1 for 1 s raises denscale by 0.1 and costs 0.15 of air, so a full supply lasts about 6 s,
// until it falls under 0.1.
bool SubCar::Ballast(float w, float dt) {
    float scale = Denscale();
    bool flooding = w > 0 && scale > 0.1f;
    if (!flooding) {
        if (air < 0.1f) {
            w = 0; // no air left to blow the tanks
        } else {
            // A share of the tank: flooding full tanks must not push it past full.
            air = Mathf::Clamp01(air + w * AirUse * dt);
        }
    }
    if (dens) dens->denscale = Mathf::Clamp(scale - Flood * w * dt, MinDenscale, 1.0f);
    return flooding;
}

void SubCar::Update() {
    // Runs first because it reaches UpdateWheel, which sets the throttle that the pitch below
    // uses.
    SimpleLand::Update();
    float dt = Time::deltaTime();
    if (charge && charge->isPlaying()) charge->setPitch(throttle + 1);
    if (changing && StepSwivel(wheelangle, twheelangle, wheelvel, dt, gears.get())) {
        changing = false;
        if (!flying && charge) charge->Stop();
    }
    // From 1 m under the surface upwards, refilling at 0.3 per second outruns full blowing at
    // 0.15.
    if (depth > -1) air = Mathf::Min(air + AirRefill * dt, 1.0f);
    if (depth < 1 && Ballast(CrossInput::GetAxis("Water"), dt)) Puff(transform()->position(), Vector3::up());
}

void SubCar::UpdateWheel(Wheel& w) {
    if (!w.collider || !w.transform) return;
    WheelCollider& wc = *w.collider;
    Transform& wt = *w.transform;
    Vector3 p;
    Quaternion q;
    wc.GetWorldPose(p, q);
    wt.SetPositionAndRotation(p, q);
    if (flying || changing) {
        Transform& t = *transform();
        float sx = Mathf::Sign(wt.localPosition().x), sz = Mathf::Sign(wt.localPosition().z);
        float fy = t.forward().y, ry = t.right().y;
        float pitch = CrossInput::GetAxis("Pitch");
        // The paddle on the side that is rising pushes half as hard.
        float roll = ry + angular.z;
        // With the right side up so that ry is 0.4, and no spin, the right paddles get 0.5 and the
        // left ones 1.
        w.force = std::abs(roll) > 0.3f && Mathf::Sign(roll) == sx ? 0.5f : 1.0f;
        wt.setLocalEulerAngles({0, sx * wheelangle, (ry + 0.3f * angular.z) * (-30)});
        if (w.Steer) {
            float trim = sx * (-sz) * (fy - 0.8f * angular.x + 0.1f * vectorel.z + 1.5f * pitch) * 30;
            wt.Rotate(Vector3{0, CrossInput::horizontal() * 20, trim}, Space::Self);
        }
        // rpm times 6 is degrees per second, and fmod keeps the angle from growing without end.
        // The spin is applied last, about the wheel's own axis, so it leaves swivel and trim as
        // they are.
        w.ang = std::fmod(w.ang + wc.rpm() * Time::deltaTime() * 6, 360.0f);
        if (wc.rpm() > kSprayRpm && wt.position().y < watlev) Puff(wt.position(), -wt.forward());
        wt.Rotate(Vector3::right(), w.ang, Space::Self);
    }
    // The value is the same for each wheel; the charge pitch and the push in FixedUpdate read it.
    // Unlike in the base car, steered wheels are driven too.
    throttle = CrossInput::vertical() * static_cast<float>(gear);
    DriveOrHold(wc, throttle, Torque);
}

void SubCar::FixedUpdate() {
    if (!rigidbody) return;
    Rigidbody& rb = *rigidbody;
    Transform& t = *transform();
    if (water) watlev = water->level;
    speed = Vector3::Dot(rb.velocity(), t.forward()) * 3.6f;
    depth = t.position().y - watlev;
    if (flying || changing) {
        angular = t.InverseTransformDirection(rb.angularVelocity());
        vectorel = t.InverseTransformDirection(rb.velocity()).normalized();
        // Turning and pitching by hand while the paddles do not push.
        if (throttle < 0.2f) {
            rb.AddTorque(t.up() * CrossInput::horizontal() + t.right() * CrossInput::GetAxis("Pitch"),
                         ForceMode::Acceleration);
        }
        // This is the push per paddle: an effectiveMass of 1000 at full throttle gives 5000 N, or
        // 7500 N with the boost.
        float push = rb.effectiveMass() * kPaddlePush * throttle * (nos ? kBoost : 1.0f); // (N)
        for (const Wheel& w : wheels) {
            if (!w.transform) continue;
            Transform& wt = *w.transform;
            float b = wt.position().y > watlev ? 0.5f : 1.0f;
            // The push follows the wheel's own right axis, mirrored by side, so at swivel 0 the
            // two sides work against each other; the swivel turns part of it along the car. It
            // acts at the wheel, so unequal pushes also turn the car.
            rb.AddForceAtPosition(wt.right() * Mathf::Sign(wt.localPosition().x) * push * w.force * b, wt.position());
        }
    }
    if (nos) CameraShake::Shake(0.3f);
}

void SubCar::DumpState(nlohmann::json& object) const {
    SimpleLand::DumpState(object);
    // Refers to the entry the base has just filled, so its keys stay.
    nlohmann::json& v = object["vehicle"];
    v["paddles"] = flying;
    v["changing"] = changing;
    v["wheelangle"] = NiceNumber(wheelangle);
    v["air"] = NiceNumber(air);
    v["denscale"] = NiceNumber(Denscale());
    v["depth"] = NiceNumber(depth);
    v["watlev"] = NiceNumber(watlev);
}
