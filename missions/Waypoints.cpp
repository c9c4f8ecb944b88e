/*
 * Keeps a route's points and converts them to world space at Start or on the first read, whichever
 * comes first. GetWay and count convert before they answer, and CheckIndex does so through count.
 * Set refills the list with local positions and clears world_, so the next read converts again.
 */
#include "missions/Waypoints.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(Waypoints, Behaviour)

void Waypoints::Start() { ToWorld(); }

void Waypoints::ToWorld() {
    // A second pass would transform points that are already in world space.
    if (world_) return;
    world_ = true;
    for (Vector3& p : waypoints) p = transform()->TransformPoint(p);
}

Vector3 Waypoints::GetWay(int index) {
    ToWorld();
    if (index >= 0 && index < count()) return waypoints[static_cast<size_t>(index)];
    Log::Error("Waypoints \"" + gameObject()->path() + "\": no point " + std::to_string(index) + " among its " +
               std::to_string(waypoints.size()) + " \"waypoints\"");
    if (waypoints.empty()) return transform()->position();
    return index < 0 ? waypoints.front() : waypoints.back();
}

bool Waypoints::CheckIndex(int index) { return index >= count(); }

int Waypoints::count() {
    ToWorld();
    return static_cast<int>(waypoints.size());
}

void Waypoints::Set() {
    Transform* holder = transform()->Find("Waypoints");
    if (!holder) holder = transform();
    waypoints.clear();
    for (Transform* child : holder->children()) waypoints.push_back(child->localPosition());
    world_ = false;
}
