#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Marks an object that is removed on its first contact.
class DestroyCollision : public tw::Behaviour {
public:
    void OnCollisionEnter(const tw::Collision& collision) override;
};
