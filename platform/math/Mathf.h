#pragma once

#include <limits>

namespace tw {

// Scalar helpers. Angles in degrees unless a name says radians (the trig functions).
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min(); // smallest positive float
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
    static constexpr int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static constexpr float Abs(float v) { return v < 0 ? -v : v; }
    static constexpr int Abs(int v) { return v < 0 ? -v : v; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // 1 for zero or positive, -1 for negative.
    static constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    // (deg) takes the short way round; t clamped.
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    // (deg) takes the short way round.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Critically damped spring; velocity (per s) is carried between calls. smoothTime and deltaTime (s);
    // maxSpeed (per s), Infinity for none. No default for deltaTime: a forgotten frame time must not compile.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // As SmoothDamp, in degrees and the short way round.
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                 float deltaTime);
    // Hermite ease between from and to; t clamped.
    static float SmoothStep(float from, float to, float t);
    // (deg) shortest signed turn from current to target, in [-180, 180].
    static float DeltaAngle(float current, float target);
    // t wrapped into [0, length); 0 for a length of zero or less.
    static float Repeat(float t, float length);
    // Goes 0 -> length -> 0 as t grows; 0 for a length of zero or less.
    static float PingPong(float t, float length);
    // Equal within a relative 1e-6 (or a few Epsilon near zero).
    static bool Approximately(float a, float b);

    // A tiny negative from rounding gives 0 instead of NaN.
    static float Sqrt(float v);
    static float Pow(float v, float p);
    static float Exp(float v);
    static float Log(float v);
    static float Log(float v, float base);
    static float Log10(float v);
    // Radians.
    static float Sin(float rad);
    static float Cos(float rad);
    static float Tan(float rad);
    // Input clamped to [-1, 1] so rounding just past 1 never gives NaN.
    static float Asin(float v);
    static float Acos(float v);
    static float Atan(float v);
    static float Atan2(float y, float x);

    static float Floor(float v);
    static float Ceil(float v);
    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static float Round(float v);
    // Saturate at the int range; NaN gives 0.
    static int FloorToInt(float v);
    static int CeilToInt(float v);
    static int RoundToInt(float v);

    static constexpr bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
    // Smallest power of two >= v (1 for v <= 1); saturates at 2^30.
    static int NextPowerOfTwo(int v);

    // Smooth deterministic 2D gradient noise in [0, 1].
    static float PerlinNoise(float x, float y);
};

} // namespace tw
