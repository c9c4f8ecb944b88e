#pragma once
#include <string>

#include "missions/LevelTask.h"

// Counts pushes and punches that scene events report; done when both counts are used up.
class ForceTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<ForceTask>& f) {
        f.Field("forcecount", &ForceTask::forcecount)
            .Field("punchcount", &ForceTask::punchcount)
            .Message("addforce", &ForceTask::addforce)
            .Message("addpucnh", &ForceTask::addpucnh);
    }

    int forcecount = -1; // pushes still needed; 0 or below: none
    int punchcount = -1; // punches still needed; 0 or below: none
    static tw::Ref<ForceTask> instance; // the push-and-punch task of the running level

    void Start() override;
    void addforce();
    void addpucnh();
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }

    // A count as the readout shows it: at least two digits.
    static std::string CountText(int count);

private:
    void Show(int count);
    void CheckDone();
};
