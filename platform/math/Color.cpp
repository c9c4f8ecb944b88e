/*
 * Implements the colour operations that need range checks or branching: channel access by index,
 * tolerant comparison, clamped blending and conversion to and from hue, saturation and value. Both
 * conversions split the hue wheel into six sectors, each a sixth of the hue range.
 */
#include "platform/math/Color.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/Mathf.h"

namespace tw {

float Color::operator[](int i) const {
    // Shares the switch below; the reference is just read, so a const colour stays unchanged.
    return const_cast<Color&>(*this)[i];
}

float& Color::operator[](int i) {
    switch (i) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw std::out_of_range("Color[" + std::to_string(i) + "]: index out of range 0..3");
    }
}

float Color::grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

float Color::maxColorComponent() const { return std::max({r, g, b}); }

bool Color::ApproxEqual(const Color& o, float eps) const {
    return std::fabs(r - o.r) <= eps && std::fabs(g - o.g) <= eps && std::fabs(b - o.b) <= eps &&
           std::fabs(a - o.a) <= eps;
}

Color Color::Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    v = maxC;
    // Black has no maximum to divide by, so its saturation is 0.
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    if (delta <= 0.0f) {
        h = 0.0f; // grey has no hue
        return;
    }
    float sector; // in sixths of the wheel
    if (maxC == c.r) {
        sector = (c.g - c.b) / delta;
    } else if (maxC == c.g) {
        sector = 2.0f + (c.b - c.r) / delta;
    } else {
        sector = 4.0f + (c.r - c.g) / delta;
    }
    // Reds leaning to blue give a negative sector: (1, 0, 0.5) gives -0.5, or -0.083 of a turn,
    // which wraps to 0.917.
    h = Mathf::Repeat(sector / 6.0f, 1.0f);
}

Color Color::HSVToRGB(float h, float s, float v) {
    h = Mathf::Repeat(h, 1.0f);
    s = Mathf::Clamp01(s);
    v = std::max(0.0f, v);
    const float sector = h * 6.0f;
    const int i = Mathf::Clamp(Mathf::FloorToInt(sector), 0, 5);
    // p is the lowest channel, q falls and t rises across the sector. For h 0.25, s 1, v 1 the
    // sector is 1.5, so i is 1, f is 0.5 and the result is (0.5, 1, 0).
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

} // namespace tw
