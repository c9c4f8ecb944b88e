/*
 * Gathers camera poses from the first living "CameraPoses" child, taking only its direct children
 * and skipping dead ones.
 */
#include "cameras/CameraSettings.h"

#include "platform/engine/GameObject.h"

using namespace tw;

void CameraSettings::AutoSet() {
    Transform* poses = nullptr;
    for (Transform* child : transform()->children()) {
        if (child->gameObject()->alive() && child->gameObject()->name == "CameraPoses") {
            poses = child;
            break;
        }
    }
    if (!poses) return;
    std::vector<Ref<Transform>> points;
    for (Transform* pose : poses->children()) {
        if (pose->gameObject()->alive()) points.emplace_back(pose);
    }
    // A "CameraPoses" with no living children still gets here, and empties the list.
    FixedPoints = std::move(points);
}

TW_COMPONENT(CameraSettings, Behaviour)
