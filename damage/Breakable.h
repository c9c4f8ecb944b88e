#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// A part of a larger object that can break loose and become a free body.
class Breakable : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Breakable>& f) {
        f.Field("mass", &Breakable::mass).Field("crash", &Breakable::crash);
    }

    int mass = 0;       // (kg) of the body after breaking; LooseMass when not positive
    bool crash = false; // this part has already broken

    static constexpr float LooseMass = 1; // (kg) a broken part always moves, never stays static

    // Breaks this part and every breakable part under it, each into its own body; once only.
    void Crash();

private:
    void Crash1();
};
