#pragma once
#include "missions/ForceTask.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
struct Collision;
class Rigidbody;
}

// A movable object of a push-and-punch level (it needs a rigid body): the player's car counts a
// punch by ramming it and a push by shoving it along; each object counts once.
class ForceObject : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<ForceObject>& f) {
        f.Field("push", &ForceObject::push)
            .Field("punch", &ForceObject::punch)
            .Field("punchspeed", &ForceObject::punchspeed)
            .Field("pushtime", &ForceObject::pushtime)
            .Field("movespeed", &ForceObject::movespeed)
            .Field("breakonpunch", &ForceObject::breakonpunch)
            .Field("counted", &ForceObject::counted)
            .Field("pushed", &ForceObject::pushed);
    }

    bool push = true;       // shoving it counts a push
    bool punch = true;      // ramming it counts a punch
    float punchspeed = 8;   // (m/s) closing speed of a ram
    float pushtime = 1;     // (s) of contact while it moves that make a push
    float movespeed = 0.5f; // (m/s) speed of the object that counts as being moved
    bool breakonpunch = false; // a ram bursts it: it goes, instead of riding on the car's nose

    bool counted = false;   // run-time: it has counted its push or punch
    float pushed = 0;       // (s) run-time: contact time so far while it moved

    void Start() override;
    void OnCollisionEnter(const tw::Collision& c) override;
    void OnCollisionStay(const tw::Collision& c) override;

private:
    static bool ByPlayer(const tw::Collision& c);
    tw::Ref<tw::Rigidbody> body_;
};
