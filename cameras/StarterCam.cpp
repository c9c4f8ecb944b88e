/*
 * Keeps the garage camera at a named pose marker, backed off far enough for the player's vehicle
 * to fit the picture. The static SetCam only picks the marker; LateUpdate does the moving, asking
 * FitBack for the room needed and easing backOff towards it. With no marker, the place noted the
 * first time that happens serves as the pose.
 */
#include "cameras/StarterCam.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

using namespace tw;

TW_COMPONENT(StarterCam, Behaviour)

Ref<StarterCam> StarterCam::instance;

namespace {
constexpr float kLookAhead = 50; // (m) along the marker's forward, where the camera looks
constexpr float kMargin = 1.1f;   // room left around a vehicle that has to be backed away from
} // namespace

void StarterCam::Awake() {
    instance = this;
    const std::string where = "StarterCam on " + gameObject()->path();
    if (!std::isfinite(heightDamping) || heightDamping < 0) {
        Log::Warning(where + ": field \"heightDamping\" is " + std::to_string(heightDamping) + "; using 2");
        // A negative rate would clamp to 0 in LateUpdate and freeze both the height and the
        // back-off.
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
    // With neither marker found this stores null, which sends LateUpdate to the home pose.
    cam->target = pose;
}

float StarterCam::FitBack(const Vector3& at, const Vector3& ahead) const {
    GameObject* vehicle = GameManager::GetPlayer();
    const Camera* lens = gameObject()->GetComponent<Camera>();
    if (!vehicle || !lens) return 0;
    bool any = false;
    Vector3 low, high;
    for (MeshRenderer* r : vehicle->GetComponentsInChildren<MeshRenderer>()) {
        // Hidden renderers are left out so that they do not enlarge the box.
        if (!r->enabled() || !r->drawnMesh()) continue;
        const Bounds b = r->bounds();
        low = any ? Vector3::Min(low, b.min()) : b.min();
        high = any ? Vector3::Max(high, b.max()) : b.max();
        any = true;
    }
    if (!any) return 0;
    const Bounds whole = Bounds::FromMinMax(low, high);
    const Vector3 toVehicle = whole.center - at;
    // A pose that looks away from the lift frames something else.
    if (Vector3::Dot(toVehicle, ahead) <= 0) return 0;
    // The vehicle's spread across the view against the width of the picture, its height against the height.
    const float halfHeight = lens->fieldOfView * 0.5f * Mathf::Deg2Rad;
    // The field of view is vertical, so the horizontal half angle follows from the aspect: 60
    // degrees at 16:9 gives a half width of about 45.7 degrees.
    const float halfWidth = std::atan(std::tan(halfHeight) * Camera::aspect());
    // Half the floor diagonal, so the vehicle fits whichever way it is turned.
    const float across = 0.5f * std::hypot(whole.size.x, whole.size.z);
    // Dividing by the sine gives the distance at which a sphere of that radius just touches the
    // edge of the view. A floor plan of 8 by 6 m has a half diagonal of 5 m, needing 5 / 0.716 *
    // 1.1, about 7.7 m; a marker 5 m away then asks for 2.7 m more.
    const float needed = kMargin * std::max(across / std::sin(halfWidth), 0.5f * whole.size.y / std::sin(halfHeight));
    return std::max(0.0f, needed - toVehicle.magnitude());
}

void StarterCam::LateUpdate() {
    Transform& self = *transform();
    Transform* pose = target.get();
    if (!pose && !homeKept_) {
        homeKept_ = true;
        homeAt_ = self.position();
        homeAhead_ = self.forward();
    }
    const Vector3 at = pose ? pose->position() : homeAt_;
    const Vector3 ahead = pose ? pose->forward() : homeAhead_;
    // Measured from the pose, not from where the camera stands, so the back-off does not feed into
    // its own next value.
    const float fit = FitBack(at, ahead);
    // Before the first screen it stays where it was put, unless a vehicle needs more room.
    if (!pose && fit == 0 && backOff == 0) return;
    const float rate = Mathf::Clamp01(heightDamping * Time::deltaTime());
    backOff = Mathf::Lerp(backOff, fit, rate);
    const Vector3 goal = at - ahead * backOff;
    const Vector3 from = self.position();
    self.setPosition({goal.x, Mathf::Lerp(from.y, goal.y, rate), goal.z});
    // The aim point hangs on the goal, not on the eased height, so the camera tilts during a glide
    // and ends up parallel to the marker's forward.
    self.LookAt(goal + ahead * kLookAhead);
}
