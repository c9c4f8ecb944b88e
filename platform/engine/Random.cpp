#include "platform/engine/Random.h"

#include <algorithm>
#include <random>

namespace tw {

namespace {
std::mt19937& Stream() {
    static std::mt19937 stream{Random::kDefaultSeed};
    return stream;
}
} // namespace

void Random::InitState(uint32_t seed) {
    seed_ = seed;
    Stream().seed(seed);
}

uint32_t Random::Bits() { return static_cast<uint32_t>(Stream()()); }

float Random::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1 itself.
    return static_cast<float>(Bits() >> 8) * (1.0f / 16777215.0f);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(int64_t(maxExclusive) - int64_t(minInclusive));
    // Draws past the last whole multiple of span are redrawn, so every value is equally likely.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t x;
    do {
        x = Bits();
    } while (x >= limit);
    return static_cast<int>(int64_t(minInclusive) + static_cast<int64_t>(x % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding must not step past either end.
    return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

} // namespace tw
