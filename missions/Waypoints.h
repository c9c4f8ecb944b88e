#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

// A route of points, written in the component's local space and read in world space.
class Waypoints : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Waypoints>& f) {
        f.Field("waypoints", &Waypoints::waypoints).Field("curr", &Waypoints::curr);
    }

    std::vector<tw::Vector3> waypoints; // (m) local in the scene file, world once read
    int curr = 0;

    // (m) world position of point `index`; out of range gives the nearest end (or the object's
    // position for an empty route) and an error.
    tw::Vector3 GetWay(int index);
    // Whether `index` is past the last point.
    bool CheckIndex(int index);
    int count();
    // Authoring: the local positions of the children of the child "Waypoints", or of this object's.
    void Set();

    void Start() override;

private:
    // Points go to world space once, before the first reader, whichever component starts first.
    void ToWorld();
    bool world_ = false;
};
