/*
 * Removes the owning object on contact, whatever it touched and however hard.
 */
#include "damage/DestroyCollision.h"

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

TW_COMPONENT(DestroyCollision, tw::Behaviour)

void DestroyCollision::OnCollisionEnter(const tw::Collision&) {
    tw::Log::Info("collison");
    tw::Destroy(gameObject());
}
