#include "aircraft/FlightBody.h"

#include <cmath>

#include "core/NavigationManager.h"
#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

void FlightBody::Awake() {
    turn_.Watch();
    turn_.Check();
}

void FlightBody::Start() {
    rigidbody = GetComponent<Rigidbody>();
    Body();
    // The scene's manager has placed its player by now.
    turn_.Check();
}

void FlightBody::OnEnable() { turn_.Check(); }

void FlightBody::OnDisable() { turn_.Leave(); }

void FlightBody::OnDestroy() { turn_.Unwatch(); }

void FlightBody::OnSceneLoaded(const Scene&) {
    turn_.Check();
    // The screen registry of the new scene is built in its first frame.
    panelDue_ = turn_.inPlay();
    hidCarInput_ = false; // that screen went with the old scene
}

void FlightBody::Update() {
    if (!panelDue_) return;
    panelDue_ = false;
    // Parked aircraft of the new scene registered before its player was known, and their leaving
    // dropped what they had replaced: the one in play takes its names back.
    turn_.Check();
    if (panel.empty() || !turn_.inPlay()) return;
    NavigationManager::SetActive(panel, true);
    // A level's car controls would drive nothing here and lie under the aircraft's own.
    NavigationObject* car = NavigationManager::Get("carinput");
    if (car && car->gameObject()->activeSelf()) {
        NavigationManager::SetActive("carinput", false);
        hidCarInput_ = true;
    }
}

void FlightBody::Join() { panelDue_ = true; }

void FlightBody::Leave() {
    panelDue_ = false;
    if (panel.empty()) return;
    NavigationManager::SetActive(panel, false);
    if (hidCarInput_) NavigationManager::SetActive("carinput", true);
    hidCarInput_ = false;
}

Rigidbody* FlightBody::Body() {
    if (rigidbody) return rigidbody.get();
    if (!saidMissing_) {
        saidMissing_ = true;
        Log::Error(std::string(typeName()) + " on \"" + gameObject()->path() + "\": no Rigidbody on its object; it does nothing");
    }
    return nullptr;
}

float FlightBody::Horizontal() const { return turn_.inPlay() ? CrossInput::horizontal() : 0.0f; }

float FlightBody::Vertical() const { return turn_.inPlay() ? CrossInput::vertical() : 0.0f; }

float FlightBody::Named(const std::string& axis) const { return turn_.inPlay() ? CrossInput::GetAxis(axis) : 0.0f; }

Vector3 FlightBody::Levelling(const Vector3& up, const Vector3& omega, float s) {
    float angle = omega.magnitude() * 57.29578f * 30 / s; // (deg)
    if (!std::isfinite(angle)) return Vector3::zero();
    Vector3 predicted = Quaternion::AngleAxis(angle, omega) * up;
    return Vector3::Cross(predicted, Vector3::up());
}
