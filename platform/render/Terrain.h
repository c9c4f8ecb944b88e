#pragma once
#include "platform/engine/Component.h"

namespace tw {

template <class C>
class FieldList;

// Detail settings of one terrain, read by the renderer.
class Terrain : public Behaviour {
public:
    static void Reflect(FieldList<Terrain>& f);

    bool drawTreesAndFoliage = true;
    float heightmapPixelError = 5; // (px) screen error allowed when simplifying the height map
};

} // namespace tw
