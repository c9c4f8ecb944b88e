#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class MeshFilter;
}

// Dents a car body where it is hit, restores it on demand, and counts the car's life down by the
// speed of each impact until the game-over screen opens.
class CarDamage : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CarDamage>& f) {
        f.Field("maxDamage", &CarDamage::maxDamage)
            .Field("maxCollPower", &CarDamage::maxCollPower)
            .Field("destroyRange", &CarDamage::destroyRange)
            .Field("dirManipulator", &CarDamage::dirManipulator)
            .Field("meshes", &CarDamage::meshes)
            .Field("sqrDestRange", &CarDamage::sqrDestRange)
            .Field("can", &CarDamage::can);
    }

    float maxDamage = 1;          // (m) largest move of one vertex per contact, at full force and no distance
    float maxCollPower = 30;      // (m/s) impact speed along the normal that counts as full force
    float destroyRange = 0.6f;    // (m) radius around the contact within which vertices move
    float dirManipulator = 0;     // 0 pushes away from the contact, 1 horizontally towards the centre
    std::vector<tw::Ref<tw::MeshFilter>> meshes; // body meshes; this object's own when empty
    std::vector<std::vector<tw::Vector3>> vertices; // (m) undamaged mesh-local positions, per mesh
    float sqrDestRange = 0;       // (m²) destroyRange squared
    float can = 0;                // life: each contact point takes the impact speed (m/s) from it

    static constexpr float MinDirection = 1e-10f; // (m²) shorter offsets name no direction

    // Dents every mesh around the world point originPos with strength force (0..1). The contact
    // normal (into the body) is the push direction for a vertex that sits exactly on the contact
    // point, and the side a struck vertex is pushed to.
    void OnMeshForce(const tw::Vector3& originPos, float force, const tw::Vector3& normal);
    // Back to the shape captured before the first frame, exactly.
    void Repair();

    void Start() override;
    void OnCollisionEnter(const tw::Collision& collision) override;
    // A car carried into a scene (or the same one again, after AGAIN) starts it whole, with the
    // life it was given: the dents and a spent counter of the last one would end the new one at
    // its first bump.
    void OnSceneLoaded(const tw::Scene& scene) override;

    // Direction between a and b by t along the arc; a zero end gives the other one, never NaN.
    static tw::Vector3 SlerpDirection(const tw::Vector3& a, const tw::Vector3& b, float t);

private:
    float life_ = 0;       // (m/s) `can` as the scene gave it
    bool started_ = false; // a scene's own car is not started yet when that scene's load is told
};
