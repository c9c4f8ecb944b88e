#include "input/YokePad.h"

#include <cmath>

#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace tw;

namespace {
constexpr float kReferenceWidth = 1920; // (px) screen width the travel is authored for
constexpr float kTurn = -10;            // (deg) handle turn at full sideways deflection
} // namespace

void YokePad::Reflect(FieldList<YokePad>& f) {
    f.Field("max", &YokePad::max).Field("deadzone", &YokePad::deadzone).Field("resetpitch", &YokePad::resetpitch);
}

void YokePad::Start() {
    const std::string where = "YokePad on \"" + gameObject()->path() + "\": ";
    trans = gameObject()->GetComponent<RectTransform>();
    if (!trans) Log::Error(where + "the object has no RectTransform; the yoke does not move");
    if (!(max > 0)) Log::Error(where + "field max must be above 0, not " + std::to_string(max) + "; the yoke writes 0");
    if (!(deadzone >= 0 && deadzone < 1)) {
        Log::Error(where + "field deadzone must be in [0, 1), not " + std::to_string(deadzone) + "; no dead zone is used");
    }
    StartRoutine(SettleLater());
}

// Layout groups and anchors settle over the first frames; the rest pose is read after them.
Routine YokePad::SettleLater() {
    co_await NextFrame{};
    co_await NextFrame{};
    if (!settled_) Settle();
}

void YokePad::Settle() {
    settled_ = true;
    if (!trans) return;
    pos = trans->screenPosition();
    recpos = trans->anchoredPosition;
}

float YokePad::DeadZoned(float nx) const {
    if (!(deadzone > 0 && deadzone < 1)) return nx; // none, or a bad one reported at start
    if (std::fabs(nx) < deadzone) return 0;
    return Mathf::Sign(nx) * (std::fabs(nx) - deadzone) / deadzone;
}

void YokePad::OnBeginDrag(const PointerEvent& e) {
    if (finger_) return;
    finger_ = e.pointerId;
    // A drag in the first frames, before the routine ran, must not take a moved yoke as its rest.
    if (!settled_) Settle();
}

void YokePad::OnDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId || !(max > 0)) return;
    // The whole travel since the finger went down, the part before the drag threshold included.
    currdel = (e.position - e.pressPosition) * (kReferenceWidth / static_cast<float>(Canvas::screenWidth()));
    float x = Mathf::Clamp(currdel.x, -max, max);
    float y = Mathf::Clamp(currdel.y, -max, max);
    if (trans) trans->anchoredPosition = recpos + Vector2(x, y);
    float nx = x / max;
    Turn(nx * kTurn);
    CrossInput::SetSteering(DeadZoned(nx));
    CrossInput::SetAxis("Pitch", y / max);
}

void YokePad::OnEndDrag(const PointerEvent& e) {
    if (finger_ == e.pointerId) Release();
}

// A yoke hidden under a finger gets no drag end: let go as if released.
void YokePad::OnDisable() {
    if (finger_) Release();
}

void YokePad::Release() {
    finger_.reset();
    currdel = Vector2::zero();
    if (resetpitch) CrossInput::SetAxis("Pitch", 0);
    if (trans) trans->anchoredPosition = recpos;
    CrossInput::SetSteering(0);
    Turn(0);
}

void YokePad::Turn(float zDeg) {
    tmp = transform()->localEulerAngles();
    tmp.z = zDeg;
    transform()->setLocalEulerAngles(tmp);
}

TW_COMPONENT(YokePad, tw::UIBehaviour)
