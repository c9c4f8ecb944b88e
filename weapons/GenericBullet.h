#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

// The tracer of one ray-cast pellet: marks the hit with a hole that follows what was hit.
class GenericBullet : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<GenericBullet>& f) {
        f.Field("bulletHoleDecal", &GenericBullet::bulletHoleDecal)
            .Field("decalDistance", &GenericBullet::decalDistance)
            .Field("dieTime", &GenericBullet::dieTime)
            .Field("decalLife", &GenericBullet::decalLife)
            .Field("t", &GenericBullet::t);
    }

    tw::RaycastHit target;                   // the hit shown; set through SetTarget right after creation
    tw::Ref<tw::GameObject> bulletHoleDecal; // hole template (optional)
    float decalDistance = 0.1f;              // (m) lift of the hole off the surface along its normal
    int dieTime = 2;                         // (s) lifetime of the tracer
    // (s) lifetime of a hole: a gun that fires for minutes would otherwise pile up holes for ever
    float decalLife = 10;
    float t = 0;                             // (s) game time at creation

    // The weapon's hit. Its collider is held by a Ref too: the hole is made a frame later, when
    // what was hit may have gone (a charge the same shot set off).
    void SetTarget(const tw::RaycastHit& hit) {
        target = hit;
        hit_ = hit.collider;
    }
    // Whether the hit names an object still there: a miss leaves no hole.
    bool hasTarget() const { return static_cast<bool>(hit_); }
    // The hole made, if any (empty once it has gone).
    tw::GameObject* decal() const { return decal_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    tw::Ref<tw::Collider> hit_;
    tw::Ref<tw::GameObject> decal_;
};

// Removes its object a fixed time after its first frame.
class DieTimer : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<DieTimer>& f) { f.Field("dieTime", &DieTimer::dieTime); }

    float dieTime = 10; // (s)

    void Start() override;
    void Kill();
};
