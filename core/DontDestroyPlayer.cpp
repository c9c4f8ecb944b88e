/*
 * On a click, checks that there is a player and that it has the required component, gives it one
 * remover and marks it to outlive the scene.
 */
#include "core/DontDestroyPlayer.h"

#include "core/DestroyOnLevel.h"
#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

using namespace tw;

void DontDestroyPlayer::OnPointerClick(const PointerEvent&) {
    GameObject* player = GameManager::GetPlayer();
    if (!player || (!needs.empty() && !player->GetComponent(needs))) return;
    // A second click must not stack another remover on the car.
    bool hasRemover = false;
    for (DestroyOnLevel* d : player->GetComponents<DestroyOnLevel>()) hasRemover = hasRemover || d->level == 0;
    // The new remover keeps its default level of 0, the value the loop above looks for.
    if (!hasRemover) player->AddComponent<DestroyOnLevel>();
    DontDestroyOnLoad(player);
}

TW_COMPONENT(DontDestroyPlayer, Behaviour)
