/*
 * Shows or hides the vehicle's canvas by asking Wanted again on waking, at the first frame, after
 * a scene load and whenever the game manager announces a player change.
 */
#include "weapons/WeaponHud.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "ui/GGUI.h"

using namespace tw;

TW_COMPONENT(WeaponHud, Behaviour)

bool WeaponHud::Wanted() const {
    GameObject* player = GameManager::GetPlayer();
    const Transform& car = *transform()->root();
    // Comparing roots lets this component sit at any depth inside the vehicle.
    if (!player || &player->transform() != &car || !GameObject::Find("baspos")) return false;
    // A level with a fire button of its own (the range) keeps that one: one button, one place.
    for (GGUI_Button* b : Engine::Get().FindObjectsOfType<GGUI_Button>()) {
        if (b->key == "firefuze" && b->isActiveAndEnabled() && !b->transform()->IsChildOf(&car)) return false;
    }
    return true;
}

void WeaponHud::Check() {
    if (screen) screen->SetActive(Wanted());
}

void WeaponHud::Awake() {
    // The callback captures this, so OnDestroy must drop the subscription under the same key.
    GameManager::PlayerChanged.Subscribe([this](GameObject*) { Check(); }, this);
    Check();
}

void WeaponHud::Start() { Check(); }

void WeaponHud::OnDestroy() { GameManager::PlayerChanged.Unsubscribe(this); }

void WeaponHud::OnSceneLoaded(const Scene&) { Check(); }
