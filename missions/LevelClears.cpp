#include "missions/LevelClears.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace tw;

TW_COMPONENT(LevelClears, Behaviour)

void LevelClears::Awake() {
    if (GameManager::level == -1) return;
    for (const Ref<GameObject>& o : objects) {
        // Gone from the rivals' list of cars too, which an inactive car would stay in.
        if (GameObject* g = o.get()) Destroy(g);
    }
}
