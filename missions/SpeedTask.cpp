/*
 * Watches the player's forward speed in two phases, with `sec` marking the switch from speeding to
 * slowing. Until a body is found, Update keeps looking and judges nothing.
 */
#include "missions/SpeedTask.h"

#include "core/GameManager.h"
#include "platform/engine/Value.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(SpeedTask, LevelTask)

float SpeedTask::ForwardSpeed(const Rigidbody& body) {
    // The dot product drops sideways motion; 3.6 turns m/s into km/h, so 10 m/s gives 36.
    return Vector3::Dot(body.velocity(), body.transform()->forward()) * 3.6f;
}

void SpeedTask::FindBody() {
    if (GameObject* p = GameManager::GetPlayer()) targ = p->GetComponent<Rigidbody>();
}

void SpeedTask::Start() {
    LevelTask::Start();
    FindBody();
    if (enable) enable->SetActive(true);
}

void SpeedTask::Update() {
    // A vehicle chosen after the level started.
    if (!targ) FindBody();
    if (!targ) return;
    float v = ForwardSpeed(*targ);
    if (Log::Wants(Log::Level::Debug)) Log::Debug(FormatFloat(v));
    if (sec) {
        if (v < slowspeed) TaskFinished();
    } else if (v > highspeed) {
        sec = true;
    }
}
