/*
 * Drives the saucer afresh each fixed step from the named inputs and the body's present attitude,
 * with one acceleration and two torques.
 */
#include "aircraft/Ufo.h"

#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(Ufo, Behaviour)

Vector3 Ufo::FlatForward(const Vector3& forward) { return Vector3{forward.x, 0, forward.z}.normalized(); }

void Ufo::FixedUpdate() {
    Rigidbody* body = Body();
    if (!body) return;
    Rigidbody& rb = *body;
    Transform& t = *transform();
    float dt = Time::fixedDeltaTime();
    float mass = rb.effectiveMass();
    float pitch = Named("Pitch");
    // A throttle of 0.5 cancels gravity and 1 gives a net 1 g upwards. The push uses the flattened
    // heading, so a tilted nose does not change its strength.
    rb.AddForce(Physics::gravity() * (-2 * Named("Throttle")) + FlatForward(t.forward()) * pitch * 10, ForceMode::Acceleration);
    Vector3 level = Levelling(t.up(), rb.angularVelocity(), 75);
    if (t.up().y < 0) level = -level;
    rb.AddTorque(level * 75 * 75 * 2);
    rb.AddTorque(t.up() * Horizontal() * dt * mass * 60 + t.right() * pitch * mass * 10);
}
