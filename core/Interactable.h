#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace tw {
template <class C>
class FieldList;
}

// A hook for interaction scripts placed in scenes.
class Interactable : public tw::Behaviour {
public:
    virtual void Interact() = 0;
};

// Puts the player into a vehicle: tells every component of the player's object "setlayer" "incar".
class VehicleInteract : public Interactable {
public:
    static void Reflect(tw::FieldList<VehicleInteract>& f);

    tw::Ref<tw::Transform> lhandle;
    tw::Ref<tw::Transform> rhandle;

    void Interact() override;
};
