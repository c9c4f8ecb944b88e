#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class NewCamera;

// A finite map that feels endless: eight copies of the map tile surround it, and a player past
// an edge is moved back by one map width, the camera re-anchored on the moved player.
class MapControl : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MapControl>& f);

    // Tunables.
    tw::Ref<tw::GameObject> mold;     // the 500 m map tile that is copied
    tw::Ref<tw::GameObject> lightmap; // the tile whose baked lighting the copies take
    tw::Ref<tw::Transform> target;    // the wrapped player vehicle
    tw::Ref<NewCamera> camera;

    static constexpr float MapSize = 500;  // (m)
    static constexpr float Edge = 250;     // (m) |x| past which a coordinate wraps, ...
    static constexpr float Centre = -10;   // (m) ... measured from here: x ≥ 250 or x ≤ -270

    // The wrapped coordinate (m), or c itself inside the limits.
    static float Wrap(float c);

    void Start() override;
    void FixedUpdate() override;
};
