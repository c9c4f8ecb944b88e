#pragma once
#include <string>

#include "missions/LevelTask.h"

// An object to find: touching it collects it.
class DropTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<DropTask>& f) { f.Field("dropname", &DropTask::dropname); }

    std::string dropname; // the name shown in its mission line

    void OnTriggerEnter(tw::Collider& other) override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override;
};
