#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Value.h"

// The flying-car tutorial: three hints (the overlay's first three children) shown in turn as the
// player unfolds the wings, accelerates and pulls up. Shown until it has been finished once, and
// only when the car in play can fly (it has registered "setwings").
class FlyCarTut : public tw::Behaviour {
public:
    tw::Ref<tw::GameObject> c2; // the second hint
    tw::Ref<tw::GameObject> c3; // the third hint

    // Added to the handlers of "setwings"; o[0] is the wings' new state.
    void setwing(const tw::Args& o);

    void Start() override;
    void Update() override;
};
