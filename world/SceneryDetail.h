#pragma once
// Scenery that only the higher render quality levels draw.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Put on a tree, rock or other drawn-only piece of scenery: below minQuality its object is switched
// off for the scene, so the lower levels draw a thinner landscape. Never on anything with a
// collider, or the levels would play differently at different qualities.
class SceneryDetail : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<SceneryDetail>& f) { f.Field("minQuality", &SceneryDetail::minQuality); }
    int minQuality = 0; // the lowest quality level (0 is "Fastest") that still draws this object
    // After every Awake, so the level the game manager applied from the stored settings is the one read.
    void Start() override;
};
