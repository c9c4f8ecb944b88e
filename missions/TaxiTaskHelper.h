#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Rigidbody;
}
class TaxiTask;

// The stop marker's trigger: holding still in it for 2 s lets the passenger in or out.
class TaxiTaskHelper : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<TaxiTaskHelper>& f) {
        f.Field("staytime", &TaxiTaskHelper::staytime).Field("ltime", &TaxiTaskHelper::ltime);
    }

    tw::Ref<TaxiTask> task;
    float staytime = 0; // (s) game time the player last entered
    float ltime = -1;   // (s) game time the stop last acted on the player

    static constexpr float StillSpeed = 2;  // (m/s) slower than this counts as holding still
    static constexpr float Tick = 0.5f;     // (s) between actions on the held car
    static constexpr float HoldTime = 2;    // (s) from the entry to the passenger's change

    void OnTriggerEnter(tw::Collider& other) override;
    void OnTriggerStay(tw::Collider& other) override;
    void OnDisable() override;

private:
    static tw::Rigidbody* PlayerBody(tw::Collider& other);
    // Gives the held car back its own constraints.
    void Release();
    tw::Ref<tw::Rigidbody> held_;
    int heldConstraints_ = 0; // the held car's constraints before the hold
};
