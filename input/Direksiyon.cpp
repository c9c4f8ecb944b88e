#include "input/Direksiyon.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/settings/Settings.h"
#include "platform/ui/RectTransform.h"

using namespace tw;

namespace {
// A bigger jump between two events is a finger crossing the centre, not a turn.
constexpr float kMaxStep = 150; // (deg)
constexpr float kReturnRate = 5; // (1/s) spring-back lerp factor

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

void Direksiyon::Reflect(FieldList<Direksiyon>& f) { f.Field("maxRot", &Direksiyon::maxRot); }

void Direksiyon::Start() {
    if (Settings::GetInt("accelerometer") == 1) {
        // Tilt steering: the wheel (with its frame, when it has one) is not shown.
        Transform* parent = transform()->parent();
        if (parent && Lower(parent->gameObject()->name) == "steering") {
            parent->gameObject()->SetActive(false);
        } else {
            gameObject()->SetActive(false);
        }
    }
    if (!(maxRot > 0)) {
        Log::Error("Direksiyon on \"" + gameObject()->path() + "\": field maxRot must be above 0, not " +
                   std::to_string(maxRot) + "; the wheel writes no steering");
    }
    recti = gameObject()->GetComponent<RectTransform>();
    if (!recti) Log::Error("Direksiyon on \"" + gameObject()->path() + "\": the object has no RectTransform");
    TakeCentre();
}

// The wheel turns round its pivot, so that is the centre the finger circles.
void Direksiyon::TakeCentre() {
    if (recti) normalekranpos = recti->screenPosition();
}

float Direksiyon::AngleOf(const Vector2& p) const {
    return std::atan2(p.y - normalekranpos.y, p.x - normalekranpos.x) * Mathf::Rad2Deg;
}

void Direksiyon::OnBeginDrag(const PointerEvent& e) {
    if (finger_ && *finger_ != e.pointerId) return;
    finger_ = e.pointerId;
    TakeCentre();
    dokundumu = true;
    // From where the finger went down, so the travel before the drag threshold turns the wheel too.
    deltarot = AngleOf(e.pressPosition);
    ldown = e.pressPosition;
}

void Direksiyon::OnDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId || !(maxRot > 0)) return;
    dokundumu = true;
    float a = AngleOf(e.position);
    // The short way round, so passing the ±180 seam keeps turning the wheel.
    float d = Mathf::DeltaAngle(deltarot, a);
    if (std::fabs(d) < kMaxStep) wheelrot += d;
    wheelrot = Mathf::Clamp(wheelrot, -maxRot, maxRot);
    deltarot = a;
    ldown = e.position;
    ShowTurn();
}

void Direksiyon::OnEndDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    finger_.reset();
    dokundumu = false;
}

void Direksiyon::Update() {
    if (dokundumu) return;
    float turned = Mathf::Lerp(wheelrot, 0, kReturnRate * Time::deltaTime());
    if (turned == wheelrot) return;
    wheelrot = turned;
    ShowTurn();
}

// A wheel hidden under a finger gets no drag end, and a hidden wheel no longer springs back:
// let go of the steering at once.
void Direksiyon::OnDisable() {
    if (!dokundumu && wheelrot == 0) return;
    finger_.reset();
    dokundumu = false;
    wheelrot = 0;
    ShowTurn();
}

void Direksiyon::ShowTurn() {
    transform()->setEulerAngles({0, 0, wheelrot});
    if (maxRot > 0) CrossInput::SetSteering(-wheelrot / maxRot);
}

TW_COMPONENT(Direksiyon, tw::UIBehaviour)
