/*
 * Turns a target's distance and position into a marker rectangle and draws it. Callers take a
 * factor from Scale, pass it to Place and draw only when that returns true, since a failed Place
 * leaves the output untouched.
 */
#include "weapons/LockMarker.h"

#include <imgui.h>

#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/window/Screen.h"

using namespace tw;

float LockMarker::Scale(float distance, float range) {
    if (!(range > 0)) return 0;
    const float d = Mathf::Min(distance, range);
    // For a range of 800 m, a target at 400 m gives 400 / 1600 * 0.9 + 0.1 = 0.325.
    return (range - d) / (2 * range) * 0.9f + 0.1f;
}

bool LockMarker::Place(const Transform& from, const Vector3& target, float scale, const Vector2& textureSize,
                       LockMarker& out) {
    // Tested before projecting, as a point behind the viewer can still project to coordinates
    // inside the screen.
    if (!(Vector3::Dot(from.forward(), target - from.position()) > 0)) return false;
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vector3 p = cam->WorldToScreenPoint(target);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!(p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h)) return false;
    out.width = scale * textureSize.x;
    out.height = scale * textureSize.y;
    out.left = p.x - out.width * 0.5f;
    // Screen points count y from the bottom, the marker from the top: on a 1080 px screen, y =
    // 1000 with a 64 px marker gives 80 - 32 = 48.
    out.top = (h - p.y) - out.height * 0.5f;
    return true;
}

void LockMarker::Draw() const {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImU32 red = IM_COL32(255, 40, 30, 230);
    list->AddRect(ImVec2(left, top), ImVec2(left + width, top + height), red, 0, 0, 3);
    const float cx = left + width * 0.5f, cy = top + height * 0.5f;
    list->AddLine(ImVec2(cx, top), ImVec2(cx, top + height * 0.25f), red, 2);
    list->AddLine(ImVec2(cx, top + height * 0.75f), ImVec2(cx, top + height), red, 2);
    list->AddLine(ImVec2(left, cy), ImVec2(left + width * 0.25f, cy), red, 2);
    list->AddLine(ImVec2(left + width * 0.75f, cy), ImVec2(left + width, cy), red, 2);
}
