#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Where a player's boat starts in a scene whose start point is on land: a boat carried in from
// the garage is put in the water here, facing as this object faces.
class BoatSlip : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<BoatSlip>&) {}
    void Start() override;
};
