#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class VehicleController;
class Rigidbody;
} // namespace tw

// A car that rival cars may pick as their victim, the player's included.
class clashcar : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<clashcar>& f);

    // Every registered car of the process, in creation order. Cars that are gone are dropped
    // whenever a rival reads the list, so a rival never aims at a destroyed car's last pose.
    static inline std::vector<tw::Ref<clashcar>> cars;
    tw::Ref<tw::VehicleController> cont; // its speed is what rivals compare against
    tw::Ref<tw::Transform> cachedTransform;

    // The live cars, after dropping the ones that are gone.
    static const std::vector<tw::Ref<clashcar>>& Live();

    void Awake() override;
};

// A rival car on the driving kit: charges at a victim, backs off when stuck, runs to an escape
// point while its victim is faster.
class TestClashai : public tw::Behaviour {
public:
    enum class arabadurum : int { daliyo = 3, gerivites = 4, flee = 5 };

    static void Reflect(tw::FieldList<TestClashai>& f);

    // Tunables.
    tw::Vector3 fleepos{-34, 24, -81}; // (m) world point to flee to

    static constexpr float SlowSpeed = 3;    // (m/s) slower than this counts as stuck
    static constexpr float StuckTime = 3;    // slow-time units (2 per second) before reversing
    static constexpr float ReverseTime = 2;  // (s) of backing off
    static constexpr float FleeTime = 2;     // (s) of running away
    static constexpr float FasterBy = 3;     // (m/s) a victim this much faster makes it flee
    static constexpr float KeepAngle = 110;  // (deg) a victim inside this cone is kept on review
    static constexpr float ReviewTime = 3;   // (s) between victim reviews

    // Run-time state.
    tw::Ref<tw::VehicleController> controller;
    tw::Ref<clashcar> target;
    arabadurum durum = arabadurum::daliyo;
    float yavassure = 0; // slow-time accumulator
    float gerisure = 0;  // (s) reversing
    float fleetime = 0;  // (s) fleeing

    void ResetTarget(bool force);

    void Start() override;
    void Update() override;

private:
    tw::Routine changetarget();
    void Reverse(float dt);
    // Steer toward a world point, as the sine of its horizontal bearing.
    float SteerTo(const tw::Vector3& world) const;
    tw::Ref<tw::Rigidbody> body_;
};
