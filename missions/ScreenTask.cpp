#include "missions/ScreenTask.h"

#include "core/NavigationManager.h"
#include "platform/engine/GameObject.h"

using namespace tw;

TW_COMPONENT(ScreenTask, LevelTask)

void ScreenTask::Update() {
    if (reported) return;
    NavigationObject* s = NavigationManager::Get(screen);
    bool open = s && s->gameObject()->activeInHierarchy();
    if (open) {
        seen = true;
    } else if (seen) {
        // Reported as the screen closes, so the level completes with the game running again.
        reported = true;
        TaskFinished();
    }
}
