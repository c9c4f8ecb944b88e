#pragma once
#include <cstdint>

#include "platform/math/Vector.h"

namespace tw {

// The one random source of the game: every draw goes through it, so a run seeded alike
// repeats exactly. The stream is the standard Mersenne Twister and the ranges are mapped
// here, not by the library's distributions, so a seed gives the same run on every machine.
class Random {
public:
    static constexpr uint32_t kDefaultSeed = 1; // what headless runs use unless told otherwise

    // Starts the stream over from `seed`.
    static void InitState(uint32_t seed);
    static uint32_t seed() { return seed_; }

    // 32 random bits, e.g. to seed a generator of one's own.
    static uint32_t Bits();
    // In [0, 1], both ends included.
    static float value();
    // An int in [minInclusive, maxExclusive), uniform; minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // A point inside the sphere of radius 1, uniform over its volume.
    static Vector3 insideUnitSphere();

private:
    static inline uint32_t seed_ = kDefaultSeed;
};

} // namespace tw
