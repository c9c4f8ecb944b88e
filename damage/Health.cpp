#include "damage/Health.h"

#include <algorithm>
#include <climits>

#include "platform/engine/Engine.h"

TW_COMPONENT(Health, tw::Behaviour)

void Health::ReduceHealth(int damage) {
    // Saturates instead of wrapping: a huge hit never brings a dead object back above zero.
    long long left = static_cast<long long>(HP) - damage;
    HP = static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
    if (HP <= 0 && !dead) Die();
}

void Health::Die() {
    if (dead) return;
    dead = true;
    tw::Transform* t = transform();
    if (destroyEffect) tw::Instantiate(*destroyEffect, t->position(), t->rotation());
    tw::Destroy(gameObject());
}
