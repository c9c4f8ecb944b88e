#include "aircraft/FlylayControl.h"

#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "aircraft/Flylay.h"
#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/drive/VehicleController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/settings/Settings.h"

using namespace tw;

namespace {
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kTrailSpeed = 10;   // (m/s) trails and boost follow the speed above this
constexpr float kMaxEmission = 60;  // (particles/s) boost emission at most
constexpr float kBankPitchUp = 0.2f; // pitch input taken off per unit of roll input
constexpr float kWingLoss = 0.9f;   // a broken side keeps this much of its wing offset
constexpr float kLiftLoss = 0.6f;   // lift and alignment kept after each break

// Whole numbers of a readout; a non-finite one reads 0.
long long Whole(float v) { return std::isfinite(v) ? static_cast<long long>(v) : 0; }
// Six significant digits with a point, whatever the locale: 0.9 × 0.9 reads 0.81.
std::string Short(float v) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    return std::string(buf, end);
}
} // namespace

void FlylayControl::Reflect(FieldList<FlylayControl>& f) {
    f.Field("maxRollAngle", &FlylayControl::maxRollAngle)
        .Field("maxPitchAngle", &FlylayControl::maxPitchAngle)
        .Field("trails", &FlylayControl::trails)
        .Field("nitro", &FlylayControl::nitro)
        .Field("easymode", &FlylayControl::easymode);
}

TW_COMPONENT(FlylayControl, Behaviour)

FlylayControl::Inputs FlylayControl::Steer(float r, float p, float t, float rollAngle, float pitchAngle) const {
    if (easymode) {
        // The stick commands an attitude; the input is what is left of the angle error.
        r = Mathf::Clamp(maxRollAngle * r * kDeg2Rad - rollAngle, -1.0f, 1.0f);
        p = Mathf::Clamp(maxPitchAngle * p * kDeg2Rad - pitchAngle, -1.0f, 1.0f);
    }
    p -= kBankPitchUp * std::fabs(r);
    return Inputs{r, p, r, t, t < 0};
}

void FlylayControl::Awake() {
    plane = GetComponent<Flylay>();
    cont = GetComponent<VehicleController>();
    int player = Layers::NameToLayer("Player");
    layer = player < 0 ? Layers::AllLayers : ~(1 << player);
    if (!easymode) easymode = Settings::GetInt("input") == 1;
    turn_.Watch();
    turn_.Check();
}

void FlylayControl::Start() { turn_.Check(); }

void FlylayControl::OnEnable() { turn_.Check(); }

void FlylayControl::OnSceneLoaded(const Scene&) { turn_.Check(); }

void FlylayControl::OnDisable() {
    if (cont) cont->flyrot = 0;
    flyrot = 0;
    ShowTrails(false);
    turn_.Leave();
}

void FlylayControl::OnDestroy() { turn_.Unwatch(); }

void FlylayControl::RegisterEvents() {
    // Getters replace what is there: registering again after a load adds nothing.
    GameGUI::Register("speed", [this] {
        return Value(std::to_string(plane ? Whole(plane->ForwardSpeed * 3.6f) : 0) + " kmh");
    }, this);
    GameGUI::Register("altitude", [this] { return Value(std::to_string(plane ? Whole(plane->Altitude) : 0)); }, this);
}

bool FlylayControl::Ready() {
    if (plane && plane->GetComponent<Rigidbody>()) return true;
    if (!reported_) {
        reported_ = true;
        Log::Error("FlylayControl on \"" + gameObject()->path() + "\": " +
                   (plane ? "no Rigidbody on the aircraft's object" : "no Flylay on the aircraft's object") +
                   "; it does not fly");
    }
    return false;
}

void FlylayControl::FixedUpdate() {
    if (!Ready()) return;
    Flylay& p = *plane;
    float r = CrossInput::GetAxis(CrossInput::Axis::Horizontal);
    // The drag pads write the enumerated pitch, the yoke pad the named one: an idle enumerated
    // store gives way to the yoke, so a winged car's panel pitches it too.
    const float pad = CrossInput::axisn[static_cast<size_t>(CrossInput::Axis::Pitch)];
    float pitch = (pad != 0 ? pad : CrossInput::axis["Pitch"]) + Input::GetAxis("Pitch");
    // The pedal plus the keyboard's and pad's held throttle, so a part throttle can be held.
    float t = Mathf::Clamp(CrossInput::GetAxis(CrossInput::Axis::Vertical) + Input::GetAxis("Throttle"), -1.0f, 1.0f);
    Inputs in = Steer(r, pitch, t, p.RollAngle, p.PitchAngle);
    p.Move(in.roll, in.pitch, in.yaw, in.throttle, in.airBrakes);

    bool fast = p.ForwardSpeed > kTrailSpeed;
    if (fast && nitro) nitro->emissionRate = Mathf::Min(p.ForwardSpeed, kMaxEmission);
    if (fast != act) ShowTrails(fast);
    FoldWheels();
}

void FlylayControl::FoldWheels() {
    if (!cont) return;
    // From the centre of mass: a car's origin sits at its tyres' contact and dips below the road
    // as the springs settle, where the ray would find no ground.
    Rigidbody* body = plane->GetComponent<Rigidbody>();
    RaycastHit hit;
    bool ground = Physics::Raycast(body->worldCenterOfMass(), Vector3::down(), hit, FoldHeight, layer);
    cont->flyrot = Mathf::SmoothDamp(cont->flyrot, ground ? 0.0f : FoldAngle, flyrot, 1, Mathf::Infinity,
                                     Time::fixedDeltaTime());
}

void FlylayControl::ShowTrails(bool show) {
    for (const Ref<GameObject>& trail : trails) {
        if (trail) trail->SetActive(show);
    }
    act = show;
}

void FlylayControl::effectwing(Transform* obj) {
    if (!obj || !plane) return;
    Flylay& p = *plane;
    if (transform()->InverseTransformPoint(obj->position()).x > 0) {
        p.rkanat *= kWingLoss;
    } else {
        p.lkanat *= kWingLoss;
    }
    p.m_Lift *= kLiftLoss;
    p.m_AerodynamicEffect *= kLiftLoss;
    Log::Info(Short(p.rkanat) + " " + Short(p.lkanat));
}

void FlylayControl::DumpState(nlohmann::json& object) const {
    object["pilot"] = {{"easymode", easymode}, {"act", act}, {"enabled", enabled()}};
}
