/*
 * Pushes a body up at each thruster whose ray finds ground, harder the closer the ground is. Start
 * must run first: it fetches the body, stores its drag and zeroes it, and FixedUpdate does nothing
 * without a body.
 */
#include "world/Bot.h"

#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using tw::Vector3;

TW_COMPONENT(Bot, tw::Behaviour)

void Bot::Reflect(tw::FieldList<Bot>& f) {
    f.Field("thrusterStrength", &Bot::thrusterStrength)
        .Field("thrusterDistance", &Bot::thrusterDistance)
        .Field("additionalMass", &Bot::additionalMass)
        .Field("parachuteHeight", &Bot::parachuteHeight)
        .Field("thrusters", &Bot::thrusters)
        .Field("tempDrag", &Bot::tempDrag);
}

void Bot::Start() {
    body_ = GetComponent<tw::Rigidbody>();
    if (!body_) return;
    tempDrag = body_->drag;
    body_->drag = 0;
}

void Bot::FixedUpdate() {
    if (!body_) return;
    const float dt = tw::Time::deltaTime();
    if (thrusterDistance > 0) {
        for (const tw::Ref<tw::Transform>& th : thrusters) {
            if (!th) continue;
            tw::RaycastHit hit;
            if (!tw::Physics::Raycast(th->position(), -th->up(), hit, thrusterDistance)) continue;
            // Lift fades linearly with distance: at a reach of 10 m, ground 2.5 m away gives 0.75
            // of full strength.
            float lift = thrusterStrength * (1 - hit.distance / thrusterDistance) * dt *
                         (body_->effectiveMass() + additionalMass);
            body_->AddForceAtPosition(th->up() * lift, th->position());
        }
    }
    // Nothing zeroes the drag again, so it stays once the body has dipped below the height.
    if (transform()->position().y < parachuteHeight) body_->drag = tempDrag;
}
