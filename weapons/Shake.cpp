#include "weapons/Shake.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(Shake, Behaviour)

void Shake::Start() {
    Instance = this;
    initialPosition = transform()->localPosition();
}

void Shake::StartShaking() {
    shaking = true;
    // One jolt chain at a time: a second start restarts the decay instead of doubling the jolts.
    StopAllRoutines();
    StartRoutine(ShakeIt(shakeDistance));
    CancelInvoke();
    Invoke([this] { StopShaking(); }, duration);
}

void Shake::StopShaking() {
    shaking = false;
    transform()->setLocalPosition(initialPosition);
}

Routine Shake::ShakeIt(float strength) {
    while (shaking) {
        transform()->setLocalPosition(initialPosition + Random::insideUnitSphere() * strength);
        strength = Mathf::Lerp(strength, 0, Time::deltaTime());
        co_await Wait{delay};
    }
}
