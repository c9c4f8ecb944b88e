/*
 * Orbits a target at a constant distance: Start reads the angles and the distance from the scene
 * pose, then LateUpdate adds axis input to the wanted angles and eases the rotation towards them.
 */
#include "cameras/StarterCam2.h"

#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(StarterCam2, Behaviour)

namespace {
constexpr float kDegPerUnit = 2;  // (deg) of orbit per unit of axis, per frame
constexpr float kTurnRate = 4;    // (1/s) rotation smoothing
} // namespace

void StarterCam2::Start() {
    const Vector3 euler = transform()->eulerAngles();
    m_orbitX = euler.y;
    // Euler angles come in 0..360: a camera tilted up 10 degrees reads 350, not -10.
    m_orbitY = Mathf::DeltaAngle(0, euler.x);
    if (!target) {
        Log::Warning("StarterCam2 on " + gameObject()->path() + ": field \"target\" is not set; the camera will not move");
        return;
    }
    distance = (transform()->position() - target->position()).magnitude();
}

void StarterCam2::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    m_orbitX += kDegPerUnit * CrossInput::GetAxis("Mouse X");
    // Relies on the signed pitch from Start: -10 clamps to 10, whereas 350 would land on 50.
    m_orbitY = Mathf::Clamp(m_orbitY - kDegPerUnit * CrossInput::GetAxis("Mouse Y"), kMinPitch, kMaxPitch);
    Transform& self = *transform();
    const Quaternion rotation =
        Quaternion::Slerp(self.rotation(), Quaternion::Euler(m_orbitY, m_orbitX, 0), kTurnRate * Time::deltaTime());
    // The position comes from the eased rotation, so the camera stays on its sphere and faces the
    // target even in mid-turn.
    self.SetPositionAndRotation(t->position() + rotation * Vector3(0, 0, -distance), rotation);
}
