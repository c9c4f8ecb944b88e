#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Floating-point hit points; what dying means is up to the subclass.
class Hitable : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Hitable>& f) { f.Field("HP", &Hitable::HP).Field("Dead", &Hitable::Dead); }

    float HP = 100; // hit points
    bool Dead = false;

    // Takes `val` hit points; below zero (strictly) the object dies, once.
    virtual void Hit(float val);
    virtual void OnDead() {}
};
