/*
 * Counts two totals down as ForceObject reports come in and finishes once neither is above zero.
 * Both totals write to the same counter text, so it shows whichever was written last.
 */
#include "missions/ForceTask.h"

#include <climits>

#include "core/Utility.h"
#include "platform/ui/Text.h"

using namespace tw;

TW_COMPONENT(ForceTask, LevelTask)

Ref<ForceTask> ForceTask::instance;

std::string ForceTask::CountText(int count) {
    return Utility::Padded(count, 2);
}

void ForceTask::Start() {
    LevelTask::Start();
    instance = this;
    LevelManager* m = LevelManager::instance.get();
    if (!m || !m->counter) return;
    m->counter->gameObject()->SetActive(true);
    if (forcecount > 0) Show(forcecount);
    if (punchcount > 0) Show(punchcount);
}

void ForceTask::Show(int count) {
    LevelManager* m = LevelManager::instance.get();
    if (m && m->counter) m->counter->text = CountText(count);
}

void ForceTask::addforce() {
    if (forcecount > INT_MIN) --forcecount;
    if (forcecount > 0) Show(forcecount);
    CheckDone();
}

void ForceTask::addpucnh() {
    if (punchcount > INT_MIN) --punchcount;
    if (punchcount > 0) Show(punchcount);
    CheckDone();
}

void ForceTask::CheckDone() {
    // An unused count of -1 already passes: with 2 pushes and no punches asked for, the second
    // addforce reaches 0 and finishes the task.
    if (punchcount <= 0 && forcecount <= 0) TaskFinished();
}
