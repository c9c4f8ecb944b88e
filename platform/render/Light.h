#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {

// A directional light shining down its object's forward axis, like the sun: position does not matter.
class Light : public Behaviour {
public:
    static void Reflect(FieldList<Light>& f) { f.Field("color", &Light::color).Field("intensity", &Light::intensity); }

    Color color = Color::white();
    float intensity = 1; // times the colour

    // Active and enabled lights, in scene order.
    static std::vector<Light*> allLights();
};

} // namespace tw
