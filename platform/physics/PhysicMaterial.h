#pragma once
#include "platform/engine/Reflection.h"

namespace tw {

// Surface of a collider. Two touching surfaces use the average of their values.
struct PhysicMaterial {
    float dynamicFriction = 0.6f; // Coulomb coefficient while sliding
    float staticFriction = 0.6f;  // Coulomb coefficient at rest; Bullet has one coefficient, the larger is used
    float bounciness = 0;         // restitution, 0..1

    static void Reflect(FieldList<PhysicMaterial>& f) {
        f.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
            .Field("staticFriction", &PhysicMaterial::staticFriction)
            .Field("bounciness", &PhysicMaterial::bounciness);
    }
};

} // namespace tw
