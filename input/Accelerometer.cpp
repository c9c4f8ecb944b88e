#include "input/Accelerometer.h"

#include <cmath>

#include "input/CrossInput.h"
#include "platform/input/Input.h"

using namespace tw;

float Accelerometer::Steering(float sidewaysG) {
    // Not clamped on purpose: a hard tilt gives more than full lock.
    return std::fabs(sidewaysG) < kDeadZone ? 0.0f : 2 * sidewaysG;
}

void Accelerometer::Update() { CrossInput::SetAxis("Horizontal", Steering(Input::acceleration().x)); }

TW_COMPONENT(Accelerometer, Behaviour)
