#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

// The scene's wind table, one per scene with a balloon: entry i serves the heights from 100·i
// to 100·(i + 1) m, the last one everything above.
class WindLevel : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WindLevel>& f) { f.Field("levels", &WindLevel::levels); }

    std::vector<tw::Vector3> levels; // (m/s²) wind acceleration per 100 m band, world axes

    // The band serving `altitude` (m), clamped to the table; 0 for an empty table.
    int Band(float altitude) const;
    // (m/s²) the wind at `altitude`; zero for an empty table.
    tw::Vector3 At(float altitude) const;
};
