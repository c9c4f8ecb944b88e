#pragma once
#include <cstdint>

#include "platform/engine/Component.h"

namespace tw {
template <class C>
class FieldList;
}

// Removes its object when the scene with build index `level` has loaded.
class DestroyOnLevel : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<DestroyOnLevel>& f);

    int32_t level = 0; // scene build index

    void OnSceneLoaded(const tw::Scene& scene) override;
};
