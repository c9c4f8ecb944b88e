#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class Transform;
}
struct LockMarker;

// Flies a launched missile: after a short delay at a growing speed, turning towards its target
// (found by tag when it has none), fuzed by proximity; a carrier splits into sub-missiles that
// each take a target of their own.
class MissileGuidance : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MissileGuidance>& f);

    tw::Ref<tw::GameObject> target;      // object to home on
    tw::Ref<tw::Transform> owner;        // launching weapon: where the lock marker is seen from
    std::vector<std::string> enemyTags;  // searched when there is no target
    float activateTime = 0.1f;           // (s) after start before guidance
    float maxAngle = 10;                 // (1/s) share of the remaining turn taken per second
    float speed = 2500;                  // velocity is speed × fixed step (m/s); 2500 is 50 m/s at 0.02 s
    float maxSpeed = 5500;               // speed above which acceleration stops
    float speedFactor = 750;             // speed added per frame, times the fixed step
    float safeDistance = 5;              // (m) proximity fuze
    bool MIRV = false;                   // a carrier that splits
    float retargetTime = 0.5f;           // (s) after start at which a carrier splits
    tw::Ref<tw::GameObject> subMissile;  // template per position
    std::vector<tw::Ref<tw::Transform>> missilePositions; // one sub-missile each
    tw::Ref<tw::GameObject> detachEffect; // template spawned at the split (optional)
    int amount = 0;                      // most targets collected for the sub-missiles
    float launchForce = 0;               // (N·s) along each sub-missile's forward
    std::string lockedTexture;           // marker image; no marker without it
    tw::Vector2 lockedTextureSize{128, 128}; // (px) of the marker image
    bool lockTarget = false;             // search by tag when there is no target
    float lockDistance = 0;              // (m) where the marker is smallest
    float startTime = 0;                 // (s) game time at start
    std::vector<tw::Ref<tw::GameObject>> targets; // collected for the sub-missiles

    static constexpr float SplitSpread = 10; // impulse (N·s) per metre of offset from the carrier

    void MIRVActivate();
    // The lock marker over the target, as the immediate pass would draw it; false when none is drawn
    // (no target or texture, no owner, no lock distance, target behind or off the screen).
    bool Marker(LockMarker& out) const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
};
