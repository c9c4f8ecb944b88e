/*
 * Looks up the wind by height, with Band choosing the table entry that At returns.
 */
#include "aircraft/WindLevel.h"

#include <cmath>

using namespace tw;

TW_COMPONENT(WindLevel, Behaviour)

int WindLevel::Band(float altitude) const {
    // A non-finite height, even positive infinity, gets band 0.
    if (levels.empty() || !std::isfinite(altitude)) return 0;
    // The whole metres, then whole hundreds, both truncated towards zero.
    long long band = static_cast<long long>(std::fmax(-1e9f, std::fmin(altitude, 1e9f))) / 100;
    long long last = static_cast<long long>(levels.size()) - 1;
    // With three entries, 250 m gives 2, 950 m also 2, and -150 m gives 0.
    return static_cast<int>(band < 0 ? 0 : band > last ? last : band);
}

Vector3 WindLevel::At(float altitude) const {
    return levels.empty() ? Vector3::zero() : levels[static_cast<size_t>(Band(altitude))];
}
