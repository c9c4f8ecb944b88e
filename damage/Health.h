#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Whole hit points with a one-time death: shots and explosions wear them down.
class Health : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Health>& f) {
        f.Field("HP", &Health::HP).Field("destroyEffect", &Health::destroyEffect).Field("dead", &Health::dead);
    }

    int HP = 100;                          // hit points
    tw::Ref<tw::GameObject> destroyEffect; // template created where the object dies (optional)
    bool dead = false;                     // set once on death

    // A dead object keeps losing hit points without dying again.
    void ReduceHealth(int damage);
    // Spawns the effect and removes the object; does nothing once dead.
    void Die();
};
