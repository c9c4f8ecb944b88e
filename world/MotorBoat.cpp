#include "world/MotorBoat.h"

#include <cmath>

#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Quaternion.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/Buoyancy.h"
#include "vehicles/WaterLevel.h"

using tw::Vector3;

TW_COMPONENT(bot, tw::Behaviour)

void bot::Reflect(tw::FieldList<bot>& f) {
    f.Field("motor", &bot::motor)
        .Field("acceleration", &bot::acceleration)
        .Field("rigid", &bot::rigid)
        .Field("engine", &bot::engine)
        .Field("stability", &bot::stability)
        .Field("speed", &bot::speed)
        .Field("sp", &bot::sp);
}

void bot::Start() { rigid = GetComponent<tw::Rigidbody>(); }

void bot::FixedUpdate() {
    if (!rigid) return;
    tw::Transform& t = *transform();
    sp = Vector3::Dot(rigid->velocity(), t.forward());
    if (motor && Driven()) {
        Vector3 thrust = motor->forward() * CrossInput::vertical() -
                         motor->right() * (CrossInput::horizontal() * TurnShare);
        rigid->AddForceAtPosition(thrust * acceleration, motor->position(), tw::ForceMode::Acceleration);
    }
    if (speed == 0) return; // the look-ahead divides by the gain
    Vector3 w = rigid->angularVelocity();
    float turn = w.magnitude() * 57.29578f * stability / speed; // (deg)
    Vector3 predictedUp = tw::Quaternion::AngleAxis(turn, w) * t.up();
    rigid->AddTorque(Vector3::Cross(predictedUp, Vector3::up()) * (speed * speed));
}

bool bot::Driven() const {
    // A moored boat or one on show must not answer the player's controls.
    tw::GameObject* player = GameManager::GetPlayer();
    return !player || player == gameObject() || transform()->IsChildOf(&player->transform());
}

float bot::EnginePitch(float s) {
    float a = std::fabs(s / 20);
    float b = std::floor(a) + 1;
    return std::fmod(a, b * 0.5f) / b + 1;
}

void bot::Update() {
    if (engine) engine->setPitch(EnginePitch(sp));
}

void bot::OnSceneLoaded(const tw::Scene&) {
    // A boat shown where there is no water keeps its floats switched off (they would give up
    // for good there); carried into a scene with water, it floats.
    if (!tw::Engine::Get().FindObjectOfType<WaterLevel>()) return;
    for (Buoyancy* b : gameObject()->GetComponentsInChildren<Buoyancy>()) {
        if (!b->enabled()) b->setEnabled(true);
    }
}
