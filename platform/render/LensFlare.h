#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {

// A glow sprite drawn over the scene at its object's position, the same size on screen at any distance.
// Geometry in front of it hides it.
class LensFlare : public Behaviour {
public:
    static void Reflect(FieldList<LensFlare>& f) {
        f.Field("color", &LensFlare::color).Field("brightness", &LensFlare::brightness);
    }

    Color color = Color::white();
    float brightness = 1; // 1 is a glow a tenth of the screen's height across
};

} // namespace tw
