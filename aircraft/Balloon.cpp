/*
 * Flies the balloon from one stored quantity, its heat. The "thrust" and "air" messages only set
 * heatit, with the flames, and cooling; Update integrates the heat from them and refreshes the
 * altitude, and FixedUpdate turns heat and height into lift, wind and torques. Messages are
 * ignored when the balloon is not in play, but its heat goes on changing.
 */
#include "aircraft/Balloon.h"

#include <cmath>

#include "aircraft/WindLevel.h"
#include "core/GameGUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

void Balloon::Reflect(FieldList<Balloon>& f) {
    f.Field("firepar", &Balloon::firepar)
        .Field("heat", &Balloon::heat)
        .Field("heating", &Balloon::heating)
        .Field("cooling", &Balloon::cooling)
        .Field("panel", &Balloon::panel);
}

TW_COMPONENT(Balloon, Behaviour)

namespace {
// Whole units towards zero; a value that is not a number reads 0.
std::string Whole(float v) { return std::to_string(std::isfinite(v) ? static_cast<long long>(v) : 0LL); }
} // namespace

std::string Balloon::HeatText() const { return Whole(heat) + "C"; }

std::string Balloon::AltitudeText() const { return Whole(altitude); }

void Balloon::RegisterEvents() {
    GameGUI::RegisterP("thrust", [this](const Args& a) { thrust(a); }, this);
    // The adding form would vent twice if it were added again.
    GameGUI::RegisterPAdd("air", [this](const Args& a) { air(a); }, this);
    // Functions are registered rather than strings, so the text is made from the current value at
    // each call.
    GameGUI::Register("heat", [this] { return Value(HeatText()); }, this);
    GameGUI::Register("altitude", [this] { return Value(AltitudeText()); }, this);
}

void Balloon::thrust(const Args& v) {
    if (v.empty() || !v[0].is<bool>() || !inPlay()) return;
    SetBurner(v[0].AsBool());
}

void Balloon::air(const Args& v) {
    if (v.empty() || !v[0].is<bool>() || !inPlay()) return;
    bool open = v[0].AsBool();
    // Either message replaces the scene's cooling rate. At 5 °C/s, 100 °C are lost in 20 s; at
    // 0.05 it takes 2000 s.
    cooling = open ? 5.0f : 0.05f;
    Log::Debug(open ? "vent open" : "vent closed");
}

void Balloon::SetBurner(bool on) {
    heatit = on;
    for (const Ref<ParticleSystem>& ps : particles) {
        if (!ps) continue;
        if (on) {
            ps->Play();
        } else {
            ps->Stop();
        }
        std::vector<Transform*> children = ps->transform()->children(); // activation hooks may reparent
        for (Transform* child : children) child->gameObject()->SetActive(on);
    }
}

void Balloon::Start() {
    FlightBody::Start();
    std::string where = "Balloon on \"" + gameObject()->path() + "\": ";
    if (rigidbody) {
        if (Transform* com = transform()->Find("com")) rigidbody->centerOfMass = com->localPosition();
    }
    particles.clear();
    if (firepar) {
        for (ParticleSystem* ps : firepar->gameObject()->GetComponentsInChildren<ParticleSystem>(true)) particles.push_back(ps);
    }
    level = Engine::Get().FindObjectOfType<WindLevel>(true);
    if (!level) {
        Log::Warning(where + "the scene has no WindLevel; no wind");
    } else if (level->levels.empty()) {
        Log::Warning(where + "WindLevel on \"" + level->gameObject()->path() + "\" has no levels; no wind");
    }
}

void Balloon::Update() {
    FlightBody::Update();
    if (!rigidbody) return;
    float dt = Time::deltaTime();
    // The curve is read at 0 for 120 °C and at 0.5 for 60 °C; above 120 the deficit is negative.
    if (heatit) heat += heating.Evaluate((120 - heat) / 120) * dt * 5;
    // Cooling stops at 20 °C, where the heat term of Lift reaches zero.
    if (heat > 20) heat -= dt * cooling;
    altitude = transform()->position().y;
}

void Balloon::FixedUpdate() {
    Rigidbody* body = Body();
    if (!body) return;
    Rigidbody& rb = *body;
    Transform& t = *transform();
    float dt = Time::fixedDeltaTime();
    float mass = rb.effectiveMass();
    // At 120 °C the lift is 100 * 0.12 = 12 m/s² at y 0 and 11 at y 1000, so a given heat carries
    // the balloon only to a certain height.
    float lift = Lift(heat, t.position().y);
    Vector3 wind = level ? level->At(altitude) : Vector3::zero();
    // Acceleration mode leaves the mass out, so lift and wind move a light and a heavy balloon
    // alike.
    rb.AddForce(Vector3::up() * lift + wind, ForceMode::Acceleration);
    float s = 5 * lift;
    // At a lift of exactly 0 the levelling has no stiffness to divide by.
    Vector3 a = lift == 0 ? Vector3::zero() : Levelling(t.up(), rb.angularVelocity(), s) * s * s * 2;
    // The cross product is zero while the balloon travels along its nose; otherwise the torque
    // turns the nose towards the direction of travel.
    Vector3 b = Vector3::Cross(t.forward(), rb.velocity()) * 150 * dt;
    rb.AddTorque(a + b);
    rb.AddTorque(t.up() * Horizontal() * dt * mass * 60 + t.right() * Named("Pitch") * mass * 10);
}

void Balloon::DumpState(nlohmann::json& object) const {
    // The JSON operator[] creates "vehicle" when it is absent and keeps the entries it already
    // has.
    object["vehicle"]["heat"] = NiceNumber(heat);
    object["vehicle"]["burner"] = heatit;
    object["vehicle"]["altitude"] = NiceNumber(altitude);
}
