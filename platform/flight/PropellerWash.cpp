/*
 * Models a slipstream as a straight tube of uniform speed behind the propeller disc. WashSpeed
 * derives the speed from the last thrust set and the body's forward speed, and WashAt gives it as
 * a world vector for points in the tube.
 */
#include "platform/flight/PropellerWash.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(PropellerWash, AircraftAttachment)

void PropellerWash::Awake() { body_ = gameObject()->GetComponentInParent<Rigidbody>(); }

float PropellerWash::WashSpeed() const {
    if (thrust_ <= 0 || Radius <= 0) return 0;
    const Vector3 axis = transform()->forward();
    const Rigidbody* body = body_.get();
    // Flying backwards counts as standing still.
    const float v = body ? std::max(0.0f, Vector3::Dot(body->velocity(), axis)) : 0;
    // At rest, 2000 N on a 0.95 m disc (2.84 m²) gives vi of about 17 m/s and a wash of 34 m/s.
    const float disc = Mathf::PI * Radius * Radius;
    // T = 2ρA·vi·(V + vi): induced speed at the disc; the far wake gains twice that.
    const float vi = -v / 2 + std::sqrt(v * v / 4 + thrust_ / (2 * Wing::AirDensity * disc));
    return 2 * vi;
}

Vector3 PropellerWash::WashAt(const Vector3& point) const {
    const Vector3 axis = transform()->forward();
    const Vector3 rel = point - transform()->position();
    const float behind = -Vector3::Dot(rel, axis);
    if (behind <= 0 || behind > Length) return Vector3::zero();
    // Removes the part along the axis, leaving the offset from the tube's centre line.
    const Vector3 radial = rel + axis * behind;
    if (radial.magnitude() > Radius) return Vector3::zero();
    return axis * -WashSpeed();
}
