#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Marks a mirrored wing object; it has no behaviour.
class MirrorWing : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MirrorWing>&) {}
};
