#pragma once
#include "damage/Hitable.h"

// Dies into a wrecked replacement, or, without one, into a falling body that is gone after a while.
class Destroyable : public Hitable {
public:
    static void Reflect(tw::FieldList<Destroyable>& f) {
        f.Field("destroyed", &Destroyable::destroyed).Field("mass", &Destroyable::mass);
    }

    tw::Ref<tw::GameObject> destroyed; // wrecked replacement template (optional)
    int mass = 50;                     // (kg) of the falling body when there is no replacement

    static constexpr float FallTime = 6; // (s) a falling body stays visible

    void OnDead() override;
    // Only the first call does anything, so two hard contacts in one frame make one wreck.
    void Destroyit();

private:
    bool done_ = false;
};
