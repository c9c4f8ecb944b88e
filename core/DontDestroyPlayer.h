#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// A button that carries the current player vehicle into the next scene; it is removed
// again when the garage scene loads.
class DontDestroyPlayer : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<DontDestroyPlayer>& f) { f.Field("needs", &DontDestroyPlayer::needs); }

    // Type of a component the vehicle's own object must carry to be taken along (a scene with a
    // vehicle of its kind keeps that one for the others); any vehicle when empty.
    std::string needs;

    void OnPointerClick(const tw::PointerEvent& e) override;
};
