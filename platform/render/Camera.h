#pragma once
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace tw {

// What a camera clears before it draws.
enum class CameraClearFlags { SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array<const char*, 3> names{"SolidColor", "Depth", "Nothing"};
};

// A ray from a screen point into the world.
struct ScreenRay {
    Vector3 origin;    // (m)
    Vector3 direction; // unit length
};

// Draws the world seen down its forward axis over the whole screen. Enabled cameras draw in
// order of depth, lowest first (equal depths in scene order), each over the one before.
class Camera : public Behaviour {
public:
    static void Reflect(FieldList<Camera>& f);

    float fieldOfView = 60;      // (deg) vertical
    float nearClipPlane = 0.3f;  // (m)
    float farClipPlane = 1000;   // (m)
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    int cullingMask = ~0; // layers it draws, one bit per layer

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Active and enabled cameras, by depth.
    static std::vector<Camera*> allCameras();

    // Width over height of the screen.
    static float aspect();
    // World to view, without the object's scale; the view looks down +Z. The camera's matrices and rays
    // use its drawn pose (DrawnPose), so a camera riding a body sees it as it is drawn.
    Matrix4x4 worldToCameraMatrix() const;
    // View to GL clip space at the screen's aspect; `farScale` shortens the far plane (quality levels).
    Matrix4x4 projectionMatrix(float farScale = 1) const;
    // x, y in screen pixels from the bottom left; z (m) in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // From the near plane through a screen point (px, from the bottom left).
    ScreenRay ScreenPointToRay(const Vector2& screen) const;

    // Reports fields a scene gave unusable numbers and puts them back in range.
    void Awake() override;
};

} // namespace tw
