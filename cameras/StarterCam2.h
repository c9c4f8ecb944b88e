#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

// A garage camera that circles its target under the named axes "Mouse X" and "Mouse Y",
// keeping the distance it started at.
class StarterCam2 : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<StarterCam2>& f) { f.Field("target", &StarterCam2::target); }

    tw::Ref<tw::Transform> target;
    float m_orbitX = 0;   // (deg) yaw it turns to
    float m_orbitY = 0;   // (deg) pitch it turns to, kept in kMinPitch..kMaxPitch
    float distance = 0;   // (m) from the target

    static constexpr float kMinPitch = 10; // (deg)
    static constexpr float kMaxPitch = 50; // (deg)

    void Start() override;
    void LateUpdate() override;
};
