#pragma once
#include "missions/LevelTask.h"

class Health;

// A target to destroy, or with `protect` a building to keep standing: the task reports when the
// Health on its object dies, by shots, a blast or a bomb; a protected one fails the level instead.
class DestroyTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<DestroyTask>& f) { f.Field("protect", &DestroyTask::protect); }

    bool protect = false; // losing the object fails the level; mark such a task optional

    void Awake() override;
    void OnDestroy() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override;

private:
    // Its sibling, taken before any death: a dying object's lookups find nothing, though its
    // components live until every one has been told.
    const Health* health_ = nullptr;
    bool reported_ = false;
};
