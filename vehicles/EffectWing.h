#pragma once
#include "damage/BreakListener.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class FlylayControl;

// A breakable wing piece: as it breaks off it either hides or shrinks a look-alike part (legacy),
// or weakens the aeroplane's wing on its side.
class EffectWing : public tw::Behaviour, public BreakListener {
public:
    static void Reflect(tw::FieldList<EffectWing>& f);

    // Tunables.
    bool destroy = false;             // legacy: destroy target rather than shrink it
    tw::Ref<tw::GameObject> target;   // legacy: the part that goes with the wing
    float scalex = 0;                 // legacy: target's local x scale once broken
    bool legacy = true;

    // Run-time state.
    tw::Ref<FlylayControl> control;   // the pilot among the parents, found before the first frame

    void OnBreak() override;
    void Start() override;
};
