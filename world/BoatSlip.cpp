#include "world/BoatSlip.h"

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "world/MotorBoat.h"

TW_COMPONENT(BoatSlip, tw::Behaviour)

void BoatSlip::Start() {
    // The game manager's first-frame step runs before this one and has put the player at the
    // start point; a boat is moved on from there.
    tw::GameObject* player = GameManager::GetPlayer();
    if (!player || !player->GetComponentInChildren<bot>()) return;
    player->transform().SetPositionAndRotation(transform()->position(), transform()->rotation());
    if (auto* rb = player->GetComponent<tw::Rigidbody>()) {
        rb->setVelocity(tw::Vector3::zero());
        rb->setAngularVelocity(tw::Vector3::zero());
    }
}
