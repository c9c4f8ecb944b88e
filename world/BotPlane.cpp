/*
 * Flies a plane by steering it at one shared aim point, target. Start picks the speed and launches
 * either FollowWaypoint or RandomTarget, which from then on rewrites target on a timer, plus
 * dropbomb when there is a template. Update only reads target, so routes and roaming share the
 * same flight code. OnDestroy reports the task as finished.
 */
#include "world/BotPlane.h"

#include "missions/Waypoints.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"

using tw::Vector3;

TW_COMPONENT(BotPlane, LevelTask)

void BotPlane::Reflect(tw::FieldList<BotPlane>& f) {
    f.Field("speed", &BotPlane::speed)
        .Field("target", &BotPlane::target)
        .Field("curr", &BotPlane::curr)
        .Field("waypoints", &BotPlane::waypoints)
        .Field("bomb", &BotPlane::bomb)
        .Field("currway", &BotPlane::currway)
        .Field("time", &BotPlane::time)
        .Field("mspeed", &BotPlane::mspeed)
        .Field("maxspeed", &BotPlane::maxspeed)
        .Field("currrot", &BotPlane::currrot)
        .Field("currvelocity", &BotPlane::currvelocity);
}

Vector3 RandomDirection() {
    for (;;) {
        // Vectors too short to normalise reliably are drawn again.
        Vector3 v = tw::Random::insideUnitSphere();
        if (v.magnitude() > 1e-3f) return v.normalized();
    }
}

std::optional<std::vector<LevelManager::TQuest>> BotPlane::GetTasks() const {
    return std::vector<LevelManager::TQuest>{LevelManager::TQuest{}};
}

void BotPlane::Start() {
    // Unlike the other tasks, no manager is taken: the plane reports through the running one.
    speed = tw::Random::Range(mspeed, maxspeed);
    curr = transform()->position();
    // Read through the route's accessors: they hand out world points even when the route's own
    // first-frame step has not run yet.
    if (waypoints && waypoints->count() > 0) {
        float best = tw::Mathf::Infinity;
        for (int i = 0; i < waypoints->count(); ++i) {
            float d = Vector3::Distance(waypoints->GetWay(i), curr);
            // The strict comparison keeps the lowest index when points are equally near.
            if (d < best) {
                best = d;
                currway = i;
            }
        }
        // The first leg sets the wait for the whole route: 600 m at 60 m/s gives 10 s.
        time = speed > 0 ? best / speed : 0;
        target = waypoints->GetWay(currway);
        StartRoutine(FollowWaypoint());
    } else {
        StartRoutine(RandomTarget());
    }
    if (bomb) StartRoutine(dropbomb());
}

tw::Routine BotPlane::FollowWaypoint() {
    for (;;) {
        // Legs end by the clock and not on arrival, so the aim can move on before the plane
        // reaches the point. The index wraps, which makes the route a loop.
        co_await tw::Wait{time};
        if (!waypoints || waypoints->count() == 0) co_return;
        currway = (currway + 1) % waypoints->count();
        target = waypoints->GetWay(currway);
        target.y += static_cast<float>(tw::Random::Range(-20, 20));
    }
}

tw::Routine BotPlane::RandomTarget() {
    for (;;) {
        // Roaming is measured from the start position curr, not from where the plane is now, which
        // keeps it around its origin.
        target = curr + RandomDirection() * RoamRadius + tw::Random::insideUnitSphere() * 5;
        target.y = tw::Random::Range(curr.y - 50, curr.y + 200);
        co_await tw::Wait{static_cast<float>(tw::Random::Range(4, 8))};
    }
}

tw::Routine BotPlane::dropbomb() {
    for (;;) {
        co_await tw::Wait{BombInterval};
        // Checked after every wait, since the template may have gone in the meantime.
        if (!bomb) co_return;
        tw::Instantiate(*bomb, transform()->position() - Vector3{0, BombDrop, 0}, bomb->transform().rotation());
    }
}

void BotPlane::Update() {
    const float dt = tw::Time::deltaTime();
    if (dt <= 0) return; // paused: the smoothing takes no step of zero length
    tw::Transform& t = *transform();
    t.Translate(Vector3::forward() * (speed * dt));
    Vector3 fwd = Vector3::SmoothDamp(t.forward(), target - t.position(), currvelocity, TurnTime, TurnRate, dt);
    // This overwrites the whole rotation, including last frame's roll, which is why the full bank
    // angle is applied again below and not just its change.
    t.setRotation(tw::Quaternion::LookRotation(fwd));
    Vector3 localRate = t.InverseTransformDirection(currvelocity);
    // The bank accumulates while the heading drifts sideways. A local rate of 1 over 0.02 s adds
    // -0.6 degrees, and the clamp stops it at 30 degrees either way.
    currrot = tw::Mathf::Clamp(currrot + localRate.x * dt * BankGain, -MaxBank, MaxBank);
    t.Rotate(Vector3::forward(), currrot);
}

void BotPlane::OnDestroy() {
    if (reported_) return;
    reported_ = true;
    TaskFinished();
}
