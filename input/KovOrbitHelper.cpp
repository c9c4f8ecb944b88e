#include "input/KovOrbitHelper.h"

#include "input/CrossInput.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Canvas.h"

using namespace tw;

namespace {
constexpr float kReferenceWidth = 1280; // (px) screen width the feel is authored for
constexpr float kSensitivity = 0.03f;    // (axis units per reference px)
constexpr float kDecayRate = 11;         // (1/s) lerp factor towards 0
} // namespace

bool KovOrbitHelper::rotate = false;

void KovOrbitHelper::Reflect(FieldList<KovOrbitHelper>& f) {
    f.Field("xaxis", &KovOrbitHelper::xaxis).Field("yaxis", &KovOrbitHelper::yaxis);
}

void KovOrbitHelper::Start() { scale = kReferenceWidth / static_cast<float>(Canvas::screenWidth()) * kSensitivity; }

void KovOrbitHelper::OnBeginDrag(const PointerEvent& e) {
    if (finger_) return;
    finger_ = e.pointerId;
    // From where the finger went down, so the travel before the drag threshold counts.
    down = e.pressPosition;
    shoulddrag = true;
    rotate = true;
}

void KovOrbitHelper::OnDrag(const PointerEvent& e) {
    if (!shoulddrag || finger_ != e.pointerId) return;
    valx += (e.position.x - down.x) * scale;
    valy += (e.position.y - down.y) * scale;
    down = e.position;
}

void KovOrbitHelper::OnEndDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    finger_.reset();
    rotate = false;
}

// Hidden under a finger it gets no drag end; the cameras must not think a drag goes on.
void KovOrbitHelper::OnDisable() {
    if (!finger_) return;
    finger_.reset();
    rotate = false;
}

void KovOrbitHelper::LateUpdate() {
    CrossInput::SetAxis(xaxis, valx);
    CrossInput::SetAxis(yaxis, valy);
    float t = kDecayRate * Time::deltaTime();
    valx = Mathf::Lerp(valx, 0, t);
    valy = Mathf::Lerp(valy, 0, t);
}

TW_COMPONENT(KovOrbitHelper, tw::Graphic)
