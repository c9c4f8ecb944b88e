/*
 * Passes a task's result on to the static entry points of LevelManager, logging its object's name
 * on success.
 */
#include "missions/LevelTask.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(LevelTask, Behaviour)

void LevelTask::Start() { manager = LevelManager::instance; }

void LevelTask::TaskFinished() {
    Log::Info("taskfinished" + (gameObject() ? gameObject()->name : std::string()));
    LevelManager::TaskFinished(this);
}

void LevelTask::TaskFailed() { LevelManager::LevelFailed(); }
