/*
 * Drives scenery and effects with small behaviours that share no state with one another. The slow
 * checks, player distance and the damage box, run in endless routines begun in Start; growing,
 * turning, stretching and following work from the per-frame callbacks, and the push from the
 * physics step. The growth component and the timer remove themselves once their work is done.
 */
#include "world/Props.h"

#include <algorithm>
#include <vector>

#include "core/GameManager.h"
#include "damage/Hitable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using tw::Vector3;

TW_COMPONENT(CheckDistance, tw::Behaviour)
TW_COMPONENT(CheckFire, tw::Behaviour)
TW_COMPONENT(RandomScale, tw::Behaviour)
TW_COMPONENT(RotateObject, tw::Behaviour)
TW_COMPONENT(Rope, tw::Behaviour)
TW_COMPONENT(ApplyForce, tw::Behaviour)
TW_COMPONENT(Flipper, tw::Behaviour)
TW_COMPONENT(AxisFollow, tw::Behaviour)
TW_COMPONENT(CopyForward, tw::Behaviour)
TW_COMPONENT(NoParent, tw::Behaviour)
TW_COMPONENT(DestroyTimer, tw::Behaviour)

void CheckDistance::Start() { StartRoutine(Check()); }

tw::Routine CheckDistance::Check() {
    for (;;) {
        co_await tw::Wait{Interval};
        tw::GameObject* player = GameManager::GetPlayer();
        tw::Transform& t = *transform();
        // GetChild(0) needs a child to exist; without a player the child simply keeps its last
        // state.
        if (!player || t.childCount() == 0) continue;
        float d = Vector3::Distance(player->transform().position(), t.position());
        t.GetChild(0)->gameObject()->SetActive(d < static_cast<float>(mindistance));
    }
}

int CheckFire::Fire() {
    tw::Transform& t = *transform();
    // A thing with several colliders in the box dies once; they die in the order the box found
    // them, not by address, so a replay kills them alike.
    std::vector<Hitable*> hit;
    // The box test takes half sizes. With the default depth of 10, a centre 5 m ahead makes the
    // box run from the object's own position to 10 m in front.
    for (tw::Collider* c : tw::Physics::OverlapBox(t.position() + t.forward() * Ahead, size * 0.5f, t.rotation(),
                                                   zombiemask)) {
        auto* h = c->gameObject()->GetComponentInParent<Hitable>();
        if (h && std::find(hit.begin(), hit.end(), h) == hit.end()) hit.push_back(h);
    }
    int killed = 0;
    for (Hitable* h : hit) {
        // One thing's death may take another with it: look each up again.
        if (!tw::Ref<Hitable>(h)) continue;
        h->OnDead();
        ++killed;
    }
    return killed;
}

void CheckFire::Start() { StartRoutine(Loop()); }

tw::Routine CheckFire::Loop() {
    for (;;) {
        Fire();
        co_await tw::Wait{Interval};
    }
}

void RandomScale::Start() {
    rndy = tw::Random::Range(rndmin.y, rndmax.y);
    transform()->setLocalScale(tmp);
}

void RandomScale::Update() {
    // One step a frame: the object is seen to grow.
    if (tmp.y < rndy) {
        tmp.y += tw::Time::deltaTime();
        transform()->setLocalScale(tmp);
    }
    // Removes only this component; the object stays at the scale reached, which may pass rndy by
    // up to one frame's growth.
    if (tmp.y >= rndy) tw::Destroy(this);
}

void RotateObject::Update() { transform()->Rotate(Vector3::up(), rotation * tw::Time::deltaTime()); }

void Rope::Update() {
    if (!target) return;
    tw::Transform& t = *transform();
    Vector3 s = t.localScale();
    s.z = Vector3::Distance(t.position(), target->position()) * scale;
    t.setLocalScale(s);
    t.LookAt(*target);
}

void ApplyForce::Start() { rigid = gameObject()->GetComponentInParent<tw::Rigidbody>(); }

void ApplyForce::FixedUpdate() {
    // Acceleration mode makes the push independent of mass, and the direction is the body's
    // forward, not this object's.
    if (rigid) rigid->AddForce(rigid->transform()->forward() * force, tw::ForceMode::Acceleration);
}

void Flipper::Start() { time = tw::Time::time(); }

void Flipper::Update() {
    if (!flipping) {
        if (tw::Time::time() - time > fliptime) {
            flipping = true;
            fliprot = 0;
        }
        return;
    }
    float step = speed * tw::Time::deltaTime();
    // Cuts the last step so that a flip ends on exactly half a turn: at 179 with a step of 2, only
    // 1 is turned. The rest is timed from this frame.
    if (fliprot + step > 180) {
        step = 180 - fliprot;
        flipping = false;
        time = tw::Time::time();
    }
    fliprot += step;
    transform()->Rotate(Vector3::up(), step);
}

void AxisFollow::Start() {
    // A target set in the scene wins. If there is no player yet, target stays empty and Update
    // does nothing.
    if (target) return;
    if (tw::GameObject* player = GameManager::GetPlayer()) target = &player->transform();
}

void AxisFollow::Update() {
    if (!target) return;
    Vector3 p = target->position();
    transform()->setPosition({p.x, additive ? p.y + y : y, p.z});
}

void CopyForward::Start() {
    pos = transform()->localPosition();
    // Turns the limit from an offset into an absolute local height: a start at 2 with maxy 3 gives
    // 5. It must run only once, or the start height would be added again.
    maxy += pos.y;
}

void CopyForward::LateUpdate() {
    if (tw::Camera* cam = tw::Camera::main()) transform()->setRotation(cam->transform()->rotation());
    if (newf && target) {
        // The limit works upward only; a target below height zero lowers the object under its
        // start.
        float h = std::min(pos.y + scale * target->position().y, maxy);
        transform()->setLocalPosition({pos.x, h, pos.z});
    }
}

void NoParent::Start() { transform()->SetParent(nullptr, true); }

void DestroyTimer::Go() {
    if (todestroy) tw::Destroy(todestroy.get());
    tw::Destroy(this);
}

void DestroyTimer::Start() {
    if (time == 0) {
        Go();
        return;
    }
    currtime = tw::Time::time();
}

void DestroyTimer::Update() {
    if (tw::Time::time() - currtime > time) Go();
}
