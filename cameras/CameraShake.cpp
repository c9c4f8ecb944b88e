#include "cameras/CameraShake.h"

#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"

using namespace tw;

Ref<CameraShake> CameraShake::instance;

void CameraShake::Shake(float d) {
    if (!instance) return;
    if (!std::isfinite(d)) {
        Log::Error("CameraShake.Shake: strength " + std::to_string(d) + " is not a number; shake stopped");
        d = 0;
    }
    instance->shake = d;
}

void CameraShake::Start() {
    instance = this;
    Shake(0.5f);
}

void CameraShake::TrackRest() {
    Vector3 now = transform()->localPosition();
    // Comparing exactly: only a move by someone else shifts the rest, never our own rounding.
    if (now != written_) rest_ += now - written_;
}

void CameraShake::Restore() {
    if (applied_) {
        TrackRest();
        transform()->setLocalPosition(rest_);
        applied_ = false;
    }
    lpos = Vector3::zero();
}

void CameraShake::LateUpdate() {
    if (!(shake > 0)) {
        // Also a strength set to 0 (or below) from outside while an offset is on.
        Restore();
        shake = 0;
        return;
    }
    Transform& t = *transform();
    if (applied_) {
        TrackRest();
    } else {
        rest_ = t.localPosition();
        applied_ = true;
    }
    float dt = Time::deltaTime();
    Vector3 v = Random::insideUnitSphere() * shake * dt * 10;
    // v is in metres along the object's own axes, as a translation in its own space is.
    Vector3 shift = t.TransformDirection(v);
    if (Transform* parent = t.parent()) shift = parent->InverseTransformVector(shift);
    written_ = rest_ + shift;
    t.setLocalPosition(written_);
    lpos = v;
    shake -= 1.5f * dt;
    if (!(shake > 0)) {
        Restore();
        shake = 0;
    }
}

void CameraShake::OnDisable() { Restore(); }

TW_COMPONENT(CameraShake, Behaviour)
