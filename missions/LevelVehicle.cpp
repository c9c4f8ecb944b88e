#include "missions/LevelVehicle.h"

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(LevelVehicle, Behaviour)

void LevelVehicle::Start() {
    GameObject* v = vehicle.get();
    if (!v) {
        Log::Error("LevelVehicle on \"" + gameObject()->path() + "\": field \"vehicle\" names no object; the level "
                   "is played with the current vehicle");
        return;
    }
    GameObject* current = GameManager::GetPlayer();
    // A car closes the car controls as it is parked; an aircraft without a panel of its own
    // flies on them too, so they stay up (one with a panel swaps them for it later).
    NavigationObject* carInput = NavigationManager::Get("carinput");
    bool carInputUp = carInput && carInput->gameObject()->activeInHierarchy();
    if (current && current != v) {
        // Its actions would still move it while it stands aside; it registers them again when
        // the next scene has loaded.
        GameGUI::ForgetOwnedBy(*current);
        current->SetActive(false);
        parked_ = current;
    }
    if (Transform* at = start.get()) {
        v->transform().setPosition(at->position());
        v->transform().setRotation(at->rotation());
    } else {
        GameManager::MoveToStart(*v);
    }
    v->tag = "Player";
    // Activated after the other one went: its controls screen and readouts are the ones left.
    v->SetActive(true);
    GameManager::SetPlayer(v, false);
    if (carInputUp && !carInput->gameObject()->activeInHierarchy()) NavigationManager::SetActive("carinput", true);
    if (wings) GameGUI::Call("setwings", {true});
}

void LevelVehicle::OnDestroy() {
    GameObject* p = parked_.get();
    if (p && !Engine::Get().quitRequested()) p->SetActive(true);
}
