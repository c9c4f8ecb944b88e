/*
 * Moves one trigger along a route's points as the player's body enters it, and finishes the task
 * past the last point. Start checks the route and curr before it sets routeOk_, without which
 * entries are ignored. MoveTo puts the trigger on a point and copies that position to topos, where
 * Update aims the arrow that floats over the player.
 */
#include "missions/WaypointTask.h"

#include "core/GameManager.h"
#include "missions/Waypoints.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(WaypointTask, LevelTask)

namespace {
const Vector3 ArrowLift{0, 2, 0};  // (m) the way arrow over the current point
const Vector3 LookLift{0, 5, 0};   // (m) the way arrow looks at the next point raised this much
} // namespace

void WaypointTask::Start() {
    LevelTask::Start();
    if (!waypoint || waypoint->count() == 0) {
        Log::Error("WaypointTask \"" + gameObject()->path() + "\": field \"waypoint\" names no route with points; "
                   "the route does nothing");
        return;
    }
    // CheckIndex tests the upper end only, so a negative curr needs its own test.
    if (curr < 0 || waypoint->CheckIndex(curr)) {
        Log::Error("WaypointTask \"" + gameObject()->path() + "\": field \"curr\" " + std::to_string(curr) +
                   " is not a point of its route; the route does nothing");
        return;
    }
    routeOk_ = true;
    MoveTo(curr);
    if (manager && manager->wayarrow) {
        manager->wayarrow->gameObject()->SetActive(true);
        PlaceWayArrow();
    }
}

void WaypointTask::Update() {
    if (!arrow) return;
    GameObject* p = GameManager::GetPlayer();
    if (!p) return;
    arrow->setPosition(p->transform().position() + arrdel);
    arrow->LookAt(topos);
}

void WaypointTask::OnTriggerEnter(Collider& other) {
    if (!routeOk_) return;
    Rigidbody* body = other.attachedRigidbody();
    GameObject* p = GameManager::GetPlayer();
    if (!body || !p || body->gameObject() != p) return;
    float now = Time::time();
    // An entry at 10.0 s that advances the route makes one at 10.3 s void; the ignored entry does
    // not move lasttrigger.
    if (now - lasttrigger < RepeatGuard) return;
    ++curr;
    lasttrigger = now;
    if (waypoint->CheckIndex(curr)) {
        TaskFinished();
        return;
    }
    MoveTo(curr);
    // PlaceWayArrow is called for its effect too; the trigger itself turns to the next point only
    // when there is no way arrow.
    if (!PlaceWayArrow() && !waypoint->CheckIndex(curr + 1)) transform()->LookAt(waypoint->GetWay(curr + 1));
}

void WaypointTask::MoveTo(int index) {
    transform()->setPosition(waypoint->GetWay(index));
    topos = transform()->position();
}

bool WaypointTask::PlaceWayArrow() {
    if (!manager || !manager->wayarrow) return false;
    manager->wayarrow->setPosition(transform()->position() + ArrowLift);
    if (!waypoint->CheckIndex(curr + 1)) manager->wayarrow->LookAt(waypoint->GetWay(curr + 1) + LookLift);
    return true;
}
