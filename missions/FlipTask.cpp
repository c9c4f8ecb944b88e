/*
 * Update moves frwtarg towards the nose's height by at most 0.1 a frame, up while rise is set and
 * down otherwise. Each end reached flips rise and counts a half-loop; after two, climbing above
 * level finishes the task.
 */
#include "missions/FlipTask.h"

#include "core/GameManager.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(FlipTask, LevelTask)

// Takes the vehicle only; the level manager is not needed.
void FlipTask::Start() {
    if (GameObject* p = GameManager::GetPlayer()) targ = &p->transform();
}

void FlipTask::Update() {
    if (!targ) {
        // A vehicle chosen after the level started.
        if (GameObject* p = GameManager::GetPlayer()) targ = &p->transform();
        if (!targ) return;
    }
    float y = targ->forward().y;
    if (rise) {
        if (y > frwtarg) {
            frwtarg += 0.1f;
            if (frwtarg >= 1) {
                rise = false;
                ++loopcount;
            }
            if (frwtarg > 0 && loopcount == 2) TaskFinished();
        } else {
            // A climb that falls to the tracked height or below starts over, while a dive just
            // waits.
            frwtarg = 0.1f;
        }
    } else if (y < frwtarg) {
        frwtarg -= 0.1f;
        if (frwtarg <= -1) {
            rise = true;
            ++loopcount;
        }
    }
    if (Log::Wants(Log::Level::Debug)) Log::Debug(FormatFloat(frwtarg) + " " + (rise ? "True" : "False"));
}
