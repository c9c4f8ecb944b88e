/*
 * Shows where a pellet struck and removes short-lived objects by game time. The weapon calls
 * SetTarget right after creating the tracer, because Start reads that hit once to place the hole;
 * Update later removes the tracer, while the hole runs on its own timer.
 */
#include "weapons/GenericBullet.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(GenericBullet, Behaviour)
TW_COMPONENT(DieTimer, Behaviour)

void GenericBullet::Awake() { t = Time::time(); }

void GenericBullet::Start() {
    // The hit is taken as the weapon saw it: a collider gone since then makes no hole.
    if (!hit_ || !bulletHoleDecal) return;
    Transform* on = hit_->transform();
    const Vector3 at = target.point + target.normal * decalDistance;
    GameObject* hole = Instantiate(*bulletHoleDecal, at, Quaternion::LookRotation(target.normal));
    hole->transform().SetParent(on, true);
    decal_ = hole;
    // Zero or less leaves the hole without a timer of its own.
    if (decalLife > 0) Destroy(hole, decalLife);
}

void GenericBullet::Update() {
    if (Time::time() - t >= static_cast<float>(dieTime)) Destroy(gameObject());
}

void DieTimer::Start() {
    Invoke([this] { Kill(); }, dieTime);
}

void DieTimer::Kill() { Destroy(gameObject()); }
