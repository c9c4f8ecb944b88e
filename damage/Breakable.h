#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Rigidbody;
}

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
    // Detaches `part` and gives it a body of its own when it has none; a part carried by another
    // body leaves with the motion its pivot had there (the body's velocity at that point and its
    // spin), so a piece lost at speed flies on.
    static tw::Rigidbody* BreakLoose(tw::GameObject& part);

private:
    void Crash1();
};
