#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

// Shakes the viewing camera for a moment (collisions, speed, boost), then puts it back exactly
// where it rests.
class CameraShake : public tw::Behaviour {
public:
    static tw::Ref<CameraShake> instance; // the shaker of the running scene

    float shake = 0;              // current strength; decays by 1.5 per second
    tw::Vector3 lpos;             // (m) offset applied in the last shaking frame, in local axes

    // Replaces the strength of the scene's shaker, if there is one (callers pass 0 to 0.5).
    static void Shake(float d);

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // Puts the object back at its rest position, if an offset is applied.
    void Restore();
    // The rest position, following whatever else moved the object since the last shaking frame.
    void TrackRest();

    bool applied_ = false;  // an offset is on the object
    tw::Vector3 rest_;      // (m) local position without the offset
    tw::Vector3 written_;   // (m) local position written in the last shaking frame
};
