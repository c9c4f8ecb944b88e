#include "input/AcceleroInput.h"

#include <cmath>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

using namespace tw;

namespace {
// A 30 degree tilt (0.5 g) from neutral is full deflection.
constexpr float kGain = 2;
} // namespace

void AcceleroInput::Reflect(FieldList<AcceleroInput>& f) {
    f.Field("vert", &AcceleroInput::vert).Message("calibarate", &AcceleroInput::calibarate);
}

void AcceleroInput::Awake() {
    GameGUI::RegisterP("calibrateac", [this](const Args&) { calibrateAccelerometer(); }, this);
    GameGUI::RegisterP("setaccelo", [this](const Args& args) { setaccelo(args[0]); }, this);
}

void AcceleroInput::Start() { calibrateAccelerometer(); }

void AcceleroInput::calibrateAccelerometer() {
    Vector3 reading = Input::acceleration();
    if (!Finite(reading) || reading.magnitude() < kMinReading) {
        // No direction to take as neutral; keep the one we have (identity until a real calibration).
        Log::Warning("AcceleroInput on \"" + gameObject()->path() +
                     "\": no usable tilt reading to calibrate with; the calibration stays as it was");
        return;
    }
    wantedDeadzone = reading;
    // Held face down (the exact opposite of neutral) this turns half way round an axis at right angles.
    Quaternion q = Quaternion::FromToRotation(Vector3(0, 0, -1), wantedDeadzone);
    calibrationMatrix = Matrix4x4::TRS(Vector3::zero(), q, Vector3::one()).inverse();
    Log::Info("calibarating");
}

Vector3 AcceleroInput::getAccelerometer(const Vector3& accelerator) const {
    return calibrationMatrix.MultiplyVector(accelerator);
}

void AcceleroInput::calibarate(const Value&) {
    Vector3 reading = Input::acceleration();
    xcal = reading.x;
    ycal = reading.y;
}

void AcceleroInput::Update() {
    Vector3 reading = Input::acceleration();
    if (Finite(reading)) {
        warnedBadReading_ = false;
    } else {
        if (!warnedBadReading_) {
            Log::Warning("AcceleroInput on \"" + gameObject()->path() + "\": the tilt reading is not a number; taking it as none");
        }
        warnedBadReading_ = true;
        reading = Vector3::zero();
    }
    val = getAccelerometer(reading);
    CrossInput::SetSteering(Mathf::Clamp(kGain * val.x, -1.0f, 1.0f));
    if (vert) CrossInput::SetAxis("Vertical", Mathf::Clamp(kGain * val.y, -1.0f, 1.0f));
    CrossInput::SetAxis("Pitch", Mathf::Clamp(kGain * val.y, -1.0f, 1.0f));
}

// The enumerated axis outlives the scene: a tilt control that goes away lets go of what it wrote.
void AcceleroInput::OnDisable() {
    CrossInput::SetSteering(0);
    if (vert) CrossInput::SetAxis("Vertical", 0);
    CrossInput::SetAxis("Pitch", 0);
}

TW_COMPONENT(AcceleroInput, Behaviour)
