#pragma once
#include "platform/engine/Component.h"

// A button that carries the current player vehicle into the next scene; it is removed
// again when the garage scene loads.
class DontDestroyPlayer : public tw::Behaviour {
public:
    void OnPointerClick(const tw::PointerEvent& e) override;
};
