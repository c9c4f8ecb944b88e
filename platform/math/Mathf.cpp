/*
 * Implements the scalar maths behind the other types: interpolation, angle handling, damped
 * motion, wrapping, rounding, integer conversion and noise. Angle functions reduce to their plain
 * counterparts by aiming at current plus DeltaAngle, which itself rests on Repeat. Several
 * functions replace results that would be NaN or undefined with a fixed value. No state is kept
 * here; SmoothDamp's velocity belongs to the caller.
 */
#include "platform/math/Mathf.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace tw {

float Mathf::InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    // Works for a descending range too: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    return Clamp01((value - a) / (b - a));
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    // A negative maxDelta never passes the test above and so moves away from the target.
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    // Continues from current without wrapping: 350 towards 10 with maxDelta 5 gives 355. A step
    // larger than the gap has already returned target in its own form, 10 rather than 370.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // No time has passed, so velocity is kept for the next call.
    if (deltaTime <= 0.0f) {
        return current;
    }
    // The floor keeps omega finite when smoothTime is 0.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Cheap, accurate stand-in for exp(-x) over the range a frame step covers.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = Max(0.0f, maxSpeed) * smoothTime;
    // Limiting the gap limits the speed: maxSpeed 10 with smoothTime 0.5 lets the spring see at
    // most 5 units of distance. The goal is then moved to match, which is why the original is
    // saved for the overshoot test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never step past the goal: land on it and stop.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

float Mathf::DeltaAngle(float current, float target) {
    // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. An exact half turn comes
    // out as +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

float Mathf::Repeat(float t, float length) {
    // Written as a negation so a NaN length is caught as well.
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    // floor, unlike fmod, wraps negatives upwards: Repeat(-1, 3) is -1 + 3 = 2.
    const float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair below 0); both mean the start of the cycle.
    if (r >= length || r < 0.0f) {
        return 0.0f;
    }
    return r;
}

float Mathf::PingPong(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    t = Repeat(t, length * 2.0f);
    // The doubled cycle is folded at its middle: PingPong(5, 3) is 3 - |5 - 3| = 1.
    return length - Abs(t - length);
}

bool Mathf::Approximately(float a, float b) {
    // The Epsilon term is what makes 0 equal 0, as the comparison is strict and the relative part
    // is then 0.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::Sqrt(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }
float Mathf::Pow(float v, float p) { return std::pow(v, p); }
float Mathf::Exp(float v) { return std::exp(v); }
float Mathf::Log(float v) { return std::log(v); }
float Mathf::Log(float v, float base) { return std::log(v) / std::log(base); }
float Mathf::Log10(float v) { return std::log10(v); }
float Mathf::Sin(float rad) { return std::sin(rad); }
float Mathf::Cos(float rad) { return std::cos(rad); }
float Mathf::Tan(float rad) { return std::tan(rad); }
float Mathf::Asin(float v) { return std::asin(Clamp(v, -1.0f, 1.0f)); }
float Mathf::Acos(float v) { return std::acos(Clamp(v, -1.0f, 1.0f)); }
float Mathf::Atan(float v) { return std::atan(v); }
float Mathf::Atan2(float y, float x) { return std::atan2(y, x); }
float Mathf::Floor(float v) { return std::floor(v); }
float Mathf::Ceil(float v) { return std::ceil(v); }

float Mathf::Round(float v) {
    // Done by hand so the result does not depend on the FPU rounding mode.
    const float lower = std::floor(v);
    const float frac = v - lower;
    if (frac < 0.5f) {
        return lower;
    }
    if (frac > 0.5f) {
        return lower + 1.0f;
    }
    // An exact half picks the even side, also below zero: -2.5 has lower -3, which is odd, so it
    // gives -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

namespace {

// Float to int without the undefined behaviour of an out-of-range cast.
int SaturateToInt(float v) {
    // Must be tested for itself, since NaN fails both range comparisons and would reach the cast.
    if (std::isnan(v)) {
        return 0;
    }
    // The bound is 2^31 because INT_MAX has no exact float.
    if (v >= 2147483648.0f) {
        return INT_MAX;
    }
    if (v <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

} // namespace

int Mathf::FloorToInt(float v) { return SaturateToInt(std::floor(v)); }
int Mathf::CeilToInt(float v) { return SaturateToInt(std::ceil(v)); }
int Mathf::RoundToInt(float v) { return SaturateToInt(Round(v)); }

int Mathf::NextPowerOfTwo(int v) {
    int p = 1;
    // Stops at 2^30, as one more shift would overflow int.
    while (p < v && p < (1 << 30)) {
        p <<= 1;
    }
    return p;
}

namespace {

uint32_t HashCell(int32_t ix, int32_t iy) {
    // Cells can be negative; unsigned arithmetic makes the products wrap instead of overflowing.
    // The shifts then carry high bits down, since Gradient uses just the lowest three.
    uint32_t h = static_cast<uint32_t>(ix) * 0x8da6b343u ^ static_cast<uint32_t>(iy) * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Dot of the corner's pseudo-random gradient (one of eight unit directions) with the offset.
float Gradient(int32_t ix, int32_t iy, float dx, float dy) {
    constexpr float d = 0.70710678f;
    static constexpr float gx[8] = {1, -1, 0, 0, d, -d, d, -d};
    static constexpr float gy[8] = {0, 0, 1, -1, d, d, -d, -d};
    const uint32_t g = HashCell(ix, iy) & 7u;
    return gx[g] * dx + gy[g] * dy;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

} // namespace

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return 0.5f;
    }
    // Far-out inputs are folded so the cell index always fits an int.
    x = std::fmod(x, 1.0e6f);
    y = std::fmod(y, 1.0e6f);
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx);
    const int32_t iy = static_cast<int32_t>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    // Each corner's offset is measured from that corner, hence the -1 terms. At whole coordinates
    // the offset and both fades are 0, so the noise is exactly 0.5 there.
    const float n00 = Gradient(ix, iy, dx, dy);
    const float n10 = Gradient(ix + 1, iy, dx - 1.0f, dy);
    const float n01 = Gradient(ix, iy + 1, dx, dy - 1.0f);
    const float n11 = Gradient(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f);
    const float u = Fade(dx);
    const float v = Fade(dy);
    const float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
    // With unit gradients the raw value stays within +-sqrt(1/2).
    return Clamp01(0.5f + n * 0.70710678f);
}

} // namespace tw
