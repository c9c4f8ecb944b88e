#include "input/Accelerometer.h"

#include <cmath>

#include "input/CrossInput.h"
#include "platform/input/Input.h"

using namespace tw;

float Accelerometer::Steering(float sidewaysG) {
    // Not clamped on purpose: a hard tilt gives more than full lock.
    return std::fabs(sidewaysG) < kDeadZone ? 0.0f : 2 * sidewaysG;
}

void Accelerometer::Update() { CrossInput::SetSteering(Steering(Input::acceleration().x)); }

// The enumerated axis outlives the scene: a tilt control that goes away lets go of it.
void Accelerometer::OnDisable() { CrossInput::SetSteering(0); }

TW_COMPONENT(Accelerometer, Behaviour)
