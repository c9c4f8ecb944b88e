/*
 * Defines a four-float colour value with named constants, channel-wise arithmetic and declarations
 * for blending and hue conversion. The arithmetic treats alpha like the other channels and does
 * not clamp, so intermediate results may leave [0, 1] and the caller decides when to bring them
 * back.
 */
#pragma once

namespace tw {

// Linear RGBA, each channel nominally in [0, 1].
struct Color {
    // The defaults make opaque black; clear() is the constant with zero alpha.
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // The warm yellow content is authored against, not pure (1, 1, 0).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Throws std::out_of_range outside 0..3.
    float operator[](int i) const;
    float& operator[](int i);

    // Perceived brightness of the RGB part.
    float grayscale() const;
    // Ignores alpha and can exceed 1 when a channel does.
    float maxColorComponent() const;
    // The tolerance is absolute, inclusive and covers alpha too.
    bool ApproxEqual(const Color& o, float eps = 1e-5f) const;

    // t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);
    // A t outside [0, 1] extrapolates: from 0.2 to 0.6 with t = 1.5 gives 0.8.
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // h, s, v in [0, 1]; alpha is ignored.
    static void RGBToHSV(const Color& c, float& h, float& s, float& v);
    // h wraps round [0, 1), s is clamped to [0, 1], v to >= 0; alpha 1.
    static Color HSVToRGB(float h, float s, float v);

    // Alpha is summed as well, so adding two opaque colours leaves an alpha of 2.
    constexpr Color& operator+=(const Color& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    constexpr Color& operator-=(const Color& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    // Dims alpha along with the colour: an opaque colour times 0.5 becomes half transparent.
    constexpr Color& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
};

constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Channel-wise product, as for a tint: white leaves the other colour unchanged and black with
// alpha 1 keeps just its alpha.
constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, const Color& c) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
// Dividing by 0 raises no error; the channels become infinite or NaN.
constexpr Color operator/(const Color& c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
// Exact comparison; computed colours usually need ApproxEqual, since rounding alone makes them
// differ.
constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }

} // namespace tw
