#include "cameras/StarterCam.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(StarterCam, Behaviour)

Ref<StarterCam> StarterCam::instance;

namespace {
constexpr float kLookAhead = 50; // (m) along the marker's forward, where the camera looks
} // namespace

void StarterCam::Awake() {
    instance = this;
    const std::string where = "StarterCam on " + gameObject()->path();
    if (!std::isfinite(heightDamping) || heightDamping < 0) {
        Log::Warning(where + ": field \"heightDamping\" is " + std::to_string(heightDamping) + "; using 2");
        heightDamping = 2;
    }
    if (!poses) Log::Warning(where + ": field \"poses\" is not set; the camera will not move");
}

Transform* StarterCam::Pose(const std::string& name) const {
    Transform* parent = poses.get();
    if (!parent) return nullptr;
    for (Transform* child : parent->children()) {
        if (child->gameObject()->alive() && child->gameObject()->name == name) return child;
    }
    return nullptr;
}

void StarterCam::SetCam(const std::string& name) {
    StarterCam* cam = instance.get();
    if (!cam) return;
    Transform* pose = cam->Pose(name);
    if (!pose) pose = cam->Pose("Default");
    cam->target = pose;
}

void StarterCam::LateUpdate() {
    Transform* pose = target.get();
    if (!pose) return;
    Transform& self = *transform();
    const Vector3 goal = pose->position();
    const Vector3 from = self.position();
    self.setPosition({goal.x, Mathf::Lerp(from.y, goal.y, heightDamping * Time::deltaTime()), goal.z});
    self.LookAt(goal + pose->forward() * kLookAhead);
}
