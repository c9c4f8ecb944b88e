/*
 * Surrounds the map with copies once in Start, then keeps the target within the wrap limits on
 * every physics step. The two halves are independent: without a mold no copies are made, without a
 * target nothing wraps.
 */
#include "world/MapControl.h"

#include <cmath>

#include "cameras/NewCamera.h"
#include "platform/engine/Engine.h"

using tw::Vector3;

TW_COMPONENT(MapControl, tw::Behaviour)

void MapControl::Reflect(tw::FieldList<MapControl>& f) {
    f.Field("mold", &MapControl::mold)
        .Field("lightmap", &MapControl::lightmap)
        .Field("target", &MapControl::target)
        .Field("camera", &MapControl::camera);
}

float MapControl::Wrap(float c) {
    // At 260 the distance from Centre is 270, not below 260, so the result is 10 - 250 = -240.
    // Likewise -270 becomes 230.
    if (std::fabs(c - Centre) < Edge - Centre) return c;
    return (std::fmod(std::fabs(c), Edge) - Edge) * (c < 0 ? -1.0f : 1.0f);
}

void MapControl::Start() {
    if (!mold) return;
    // The renderer bakes no light maps: the copies are drawn as the tile is, so there is no
    // assignment to carry over from `lightmap`.
    const float y = mold->transform().position().y;
    const tw::Quaternion rot = mold->transform().rotation();
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            tw::Instantiate(*mold, Vector3{i * MapSize, y, j * MapSize}, rot);
        }
    }
}

void MapControl::FixedUpdate() {
    if (!target) return;
    for (int axis : {0, 2}) {
        // Read again for each axis, so that the z step keeps an x just wrapped.
        Vector3 p = target->position();
        float& c = axis == 0 ? p.x : p.z;
        float wrapped = Wrap(c);
        if (wrapped == c) continue;
        c = wrapped;
        target->setPosition(p);
        if (camera) camera->repos(target.get());
    }
}
