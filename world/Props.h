#pragma once
// One-rule behaviours placed on scenery and effects.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class Rigidbody;
}

// Shows its first child only while the player is near.
class CheckDistance : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CheckDistance>& f) { f.Field("mindistance", &CheckDistance::mindistance); }
    int mindistance = 150; // (m)
    static constexpr float Interval = 1; // (s)
    void Start() override;

private:
    tw::Routine Check();
};

// Kills every damageable thing in a box ahead of the object, twice a second.
class CheckFire : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CheckFire>& f) {
        f.Field("size", &CheckFire::size).Field("zombiemask", &CheckFire::zombiemask);
    }
    tw::Vector3 size{3, 3, 10}; // (m) full size of the box
    int zombiemask = 2048;      // layer mask of the box test (layer 11)
    static constexpr float Ahead = 5;      // (m) box centre ahead of the object
    static constexpr float Interval = 0.5f; // (s)
    // One pass of the box; returns how many things were killed.
    int Fire();
    void Start() override;

private:
    tw::Routine Loop();
};

// Grows from a tenth of its height to a random one at one scale unit per second.
class RandomScale : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RandomScale>& f) {
        f.Field("rndmin", &RandomScale::rndmin).Field("rndmax", &RandomScale::rndmax)
            .Field("rndy", &RandomScale::rndy).Field("tmp", &RandomScale::tmp);
    }
    tw::Vector3 rndmin = tw::Vector3::one(); // only y is used
    tw::Vector3 rndmax = tw::Vector3::one(); // only y is used
    float rndy = 0;                          // the final height scale
    tw::Vector3 tmp{1, 0.1f, 1};             // the current local scale
    void Start() override;
    void Update() override;
};

class RotateObject : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RotateObject>& f) { f.Field("rotation", &RotateObject::rotation); }
    float rotation = 15; // (deg/s) about the local up
    void Update() override;
};

// Stretches along its Z towards a point and faces it.
class Rope : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Rope>& f) { f.Field("target", &Rope::target).Field("scale", &Rope::scale); }
    tw::Ref<tw::Transform> target; // the far end
    float scale = 1;               // local Z scale per metre of distance
    void Update() override;
};

// Pushes the body above it forward.
class ApplyForce : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<ApplyForce>& f) { f.Field("rigid", &ApplyForce::rigid).Field("force", &ApplyForce::force); }
    tw::Ref<tw::Rigidbody> rigid;
    float force = 0; // (m/s²)
    void Start() override;
    void FixedUpdate() override;
};

// Turns half a turn about its up, rests, and turns again.
class Flipper : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Flipper>& f) {
        f.Field("fliptime", &Flipper::fliptime).Field("speed", &Flipper::speed).Field("time", &Flipper::time)
            .Field("flipping", &Flipper::flipping).Field("fliprot", &Flipper::fliprot);
    }
    float fliptime = 1.5f; // (s) rest between flips
    float speed = 100;     // (deg/s)
    float time = 0;        // (s) game time the last rest began
    bool flipping = false;
    float fliprot = 0;     // (deg) turned in this flip
    void Start() override;
    void Update() override;
};

// Keeps above the target at a fixed or an offset height.
class AxisFollow : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<AxisFollow>& f) {
        f.Field("target", &AxisFollow::target).Field("y", &AxisFollow::y).Field("additive", &AxisFollow::additive);
    }
    tw::Ref<tw::Transform> target; // the player vehicle's when unset
    float y = 450;                 // (m) height, or offset when additive
    bool additive = false;
    void Start() override;
    void Update() override;
};

// Faces like the main camera; optionally rises with the target's height up to a limit.
class CopyForward : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CopyForward>& f) {
        f.Field("target", &CopyForward::target).Field("newf", &CopyForward::newf)
            .Field("scale", &CopyForward::scale).Field("maxy", &CopyForward::maxy);
    }
    tw::Ref<tw::Transform> target; // whose height is followed
    bool newf = false;             // follow the target's height
    float scale = 0.3f;            // share of the target's height added
    float maxy = 0;                // (m) highest local height above the start; absolute after Start
    tw::Vector3 pos;               // (m) start local position
    void Start() override;
    void LateUpdate() override;
};

class NoParent : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<NoParent>&) {}
    void Start() override;
};

class DestroyTimer : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<DestroyTimer>& f) {
        f.Field("time", &DestroyTimer::time).Field("todestroy", &DestroyTimer::todestroy);
    }
    float time = 0;                     // (s); 0 destroys before the first frame
    tw::Ref<tw::GameObject> todestroy;
    float currtime = 0;                 // (s) game time at start
    void Start() override;
    void Update() override;

private:
    void Go();
};
