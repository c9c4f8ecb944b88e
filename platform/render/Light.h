#pragma once
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {

// Whether a light casts shadows, and how their edges look.
enum class LightShadows { None, Hard, Soft };
template <>
struct EnumNames<LightShadows> {
    static constexpr std::array<const char*, 3> names{"None", "Hard", "Soft"};
};

// A directional light shining down its object's forward axis, like the sun: position does not matter.
class Light : public Behaviour {
public:
    static void Reflect(FieldList<Light>& f) {
        f.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
    }

    Color color = Color::white();
    float intensity = 1;                      // times the colour
    LightShadows shadows = LightShadows::Soft; // the sun's shadow map honours it; the game turns it off under water

    // Active and enabled lights, in scene order.
    static std::vector<Light*> allLights();
};

} // namespace tw
