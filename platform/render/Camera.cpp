/*
 * Turns a camera's settings and drawn pose into view and projection matrices, and converts between
 * screen pixels and world space. Awake first repairs the lens values the projection divides by or
 * takes tangents of. Points go world to view to clip to pixels, while screen rays go the other way
 * straight from the field of view, without inverting a matrix. Both directions use the same drawn
 * pose and screen size, so they have to be asked within the same frame to match.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/DrawnPose.h"
#include "platform/window/Screen.h"

namespace tw {

void Camera::Reflect(FieldList<Camera>& f) {
    f.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask);
}

TW_COMPONENT(Camera, Behaviour)

void Camera::Awake() {
    auto bad = [this](const char* field, float value, const char* expected) {
        Log::Error("object \"" + gameObject()->path() + "\": Camera." + field + " is " + FormatFloat(value) +
                   ", expected " + expected);
    };
    // The tests are written as negations so that NaN, which fails each comparison, is caught too.
    if (!(fieldOfView > 0 && fieldOfView < 180)) {
        bad("fieldOfView", fieldOfView, "between 0 and 180 degrees; using 60");
        fieldOfView = 60;
    }
    if (!(nearClipPlane > 0)) {
        bad("nearClipPlane", nearClipPlane, "more than 0; using 0.3");
        nearClipPlane = 0.3f;
    }
    // Checked after the near plane, because it is compared with the repaired value and the
    // fallback is derived from it: near 0.3 gives far 300.
    if (!(farClipPlane > nearClipPlane)) {
        bad("farClipPlane", farClipPlane, "beyond the near plane; using 1000 times it");
        farClipPlane = nearClipPlane * 1000;
    }
}

Camera* Camera::main() {
    Camera* found = nullptr;
    Engine::Get().ForEachObject(
        [&](GameObject& go) {
            // The walk goes on after a match, so the found check is what keeps the first camera.
            if (found || !go.activeInHierarchy() || go.tag != "MainCamera") return;
            for (Camera* c : go.GetComponents<Camera>()) {
                if (c->enabled()) {
                    found = c;
                    break;
                }
            }
        },
        false);
    return found;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cams;
    for (Camera* c : Engine::Get().FindObjectsOfType<Camera>()) {
        if (c->enabled()) cams.push_back(c);
    }
    // A stable sort keeps cameras of equal depth in the order they were found.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

float Camera::aspect() { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = gameObject()->transform();
    return Matrix4x4::TRS(DrawnPose::Position(t), DrawnPose::Rotation(t), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix(float farScale) const {
    // The floor keeps the far plane beyond the near one however small farScale is; equal planes
    // would make the projection divide by zero.
    float far = std::max(farClipPlane * farScale, nearClipPlane * 1.001f);
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, far);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1);
    // A point in the camera's own plane has w near 0; the substitute keeps the result finite,
    // though far off screen.
    float w = std::fabs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
            (clip.y / w * 0.5f + 0.5f) * static_cast<float>(Screen::height()), view.z};
}

ScreenRay Camera::ScreenPointToRay(const Vector2& screen) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float nx = screen.x / static_cast<float>(Screen::width()) * 2 - 1;
    float ny = screen.y / static_cast<float>(Screen::height()) * 2 - 1;
    // A point on the plane one unit ahead: at 60 degrees the top edge of the screen lies at y =
    // 0.577.
    Vector3 viewDir(nx * tanHalf * aspect(), ny * tanHalf, 1);
    const Transform& t = gameObject()->transform();
    Quaternion facing = DrawnPose::Rotation(t);
    Vector3 dir = (facing * viewDir).normalized();
    // Dividing by the cosine to the forward axis starts the ray on the flat near plane. With near
    // 0.3, a ray 60 degrees off the axis starts 0.6 m along.
    return {DrawnPose::Position(t) + dir * (nearClipPlane / Vector3::Dot(dir, facing * Vector3::forward())), dir};
}

} // namespace tw
