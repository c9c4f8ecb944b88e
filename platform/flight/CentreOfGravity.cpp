/*
 * Places the centre of mass of the Rigidbody at or above this object at the object's own position,
 * in the body's local space.
 */
#include "platform/flight/CentreOfGravity.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(CentreOfGravity, AircraftAttachment)

void CentreOfGravity::Awake() {
    Rigidbody* body = gameObject()->GetComponentInParent<Rigidbody>();
    if (!body) return;
    // Taken once, so moving this object later changes nothing.
    body->centerOfMass = body->transform()->InverseTransformPoint(transform()->position());
}
