/*
 * Sends the player's object the message "setlayer" with the value "incar"; without a manager or a
 * player, interacting does nothing.
 */
#include "core/Interactable.h"

#include "core/GameManager.h"
#include "platform/engine/Reflection.h"

using namespace tw;

void VehicleInteract::Reflect(FieldList<VehicleInteract>& f) {
    f.Field("lhandle", &VehicleInteract::lhandle).Field("rhandle", &VehicleInteract::rhandle);
}

void VehicleInteract::Interact() {
    if (GameObject* player = GameManager::GetPlayer()) player->SendMessage("setlayer", Value("incar"));
}

TW_COMPONENT(Interactable, Behaviour)
TW_COMPONENT(VehicleInteract, Interactable)
