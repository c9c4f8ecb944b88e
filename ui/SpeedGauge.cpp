/*
 * Draws the speed dial from one number. Update reduces the getter's value to a finite speed of 0
 * or more in `shown`, and PopulateMesh builds the dial from it back to front, with sizes given as
 * fractions of the radius R. The lit band, the ticks and the needle all place speeds through
 * AngleOf, so they agree on the scale.
 */
#include "ui/SpeedGauge.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/GameGUI.h"
#include "platform/ui/RectTransform.h"
#include "ui/ShapeMesh.h"

using namespace tw;

TW_COMPONENT(SpeedGauge, Graphic)

namespace {
// (deg) where the scale starts (0 km/h) and how far it sweeps, clockwise.
constexpr float kStart = 210;
// The scale ends at 210 - 240 = -30 degrees, which leaves 120 degrees open at the foot.
constexpr float kSweep = 240;

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}
} // namespace

void SpeedGauge::Reflect(FieldList<SpeedGauge>& f) {
    f.Field("key", &SpeedGauge::key)
        .Field("maxSpeed", &SpeedGauge::maxSpeed)
        .Field("majorStep", &SpeedGauge::majorStep)
        .Field("minorStep", &SpeedGauge::minorStep)
        .Field("redFrom", &SpeedGauge::redFrom)
        .Field("accent", &SpeedGauge::accent);
}

float SpeedGauge::ParseSpeed(const std::string& text) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    float v = 0;
    // Parsing stops at the first character that cannot belong to the number, so a unit after it
    // does no harm. Text such as "inf" also parses, hence the isfinite test.
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
    return ec == std::errc() && std::isfinite(v) ? v : 0;
}

void SpeedGauge::Update() {
    Value v = GameGUI::Get(key);
    float kmh = v.isNumber() ? v.AsFloat() : (v.is<std::string>() ? ParseSpeed(v.AsString()) : 0);
    shown = std::isfinite(kmh) ? std::fabs(kmh) : 0;
}

float SpeedGauge::AngleOf(float kmh) const {
    float top = maxSpeed > 0 && std::isfinite(maxSpeed) ? maxSpeed : 1;
    // With a 240 km/h scale, 120 gives 90 degrees, straight up. Speeds beyond the scale hold the
    // needle at its end.
    float t = std::clamp(kmh / top, 0.0f, 1.0f);
    return kStart - kSweep * t;
}

void SpeedGauge::PopulateMesh(std::vector<UIVertex>& out) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const float R = std::min(r.width, r.height) * 0.5f;
    // Written as a negation so that a NaN radius is refused as well as an empty rect.
    if (!(R > 0)) return;
    const Vector2 c = r.center();
    const Color white{1, 1, 1, 1};
    const float end = kStart - kSweep;

    shape::Disc(out, c, R, color);
    shape::Arc(out, c, R * 0.93f, R, 0, 360, Faded(white, 0.55f));
    // The track, the red band, and the lit band up to the speed.
    shape::Arc(out, c, R * 0.78f, R * 0.88f, end, kStart, Faded(white, 0.16f));
    // Angles fall as speed rises, so the band runs from the end of the scale back to redFrom: -30
    // to 10 degrees with the defaults.
    if (redFrom < maxSpeed) shape::Arc(out, c, R * 0.78f, R * 0.88f, end, AngleOf(redFrom), Color(0.92f, 0.2f, 0.16f, 0.9f));
    if (shown > 0) shape::Arc(out, c, R * 0.80f, R * 0.86f, AngleOf(shown), kStart, Faded(accent, 0.95f));
    // Ticks: long every majorStep, short every minorStep.
    if (minorStep > 0 && maxSpeed > 0 && maxSpeed / minorStep <= 100) {
        // The hundredth of a step of slack keeps the last tick when the repeated additions land
        // just above maxSpeed.
        for (float s = 0; s <= maxSpeed + minorStep * 0.01f; s += minorStep) {
            // The same slack guards against a sum just below a multiple of majorStep. With steps
            // of 40 and 10, 80 leaves 0.1 and is long, while 90 leaves 10.1 and is short.
            bool major = majorStep > 0 && std::fmod(s + minorStep * 0.01f, majorStep) < minorStep * 0.5f;
            float a = AngleOf(s);
            shape::Bar(out, shape::Polar(c, major ? R * 0.62f : R * 0.68f, a), shape::Polar(c, R * 0.76f, a),
                       major ? R * 0.045f : R * 0.02f, Faded(white, major ? 0.95f : 0.7f));
        }
    }
    // The needle, with a short tail past the hub.
    float a = AngleOf(shown);
    // A negative radius puts the tail on the opposite side of the centre from the tip.
    Vector2 tip = shape::Polar(c, R * 0.84f, a), tail = shape::Polar(c, -R * 0.14f, a);
    // Taken around the origin, this is an offset across the needle rather than a point on the
    // dial.
    Vector2 side = shape::Polar({0, 0}, R * 0.035f, a + 90);
    shape::Quad(out, tail - side, c - side * 1.4f, c + side * 1.4f, tail + side, accent);
    shape::Triangle(out, c - side * 1.4f, tip, c + side * 1.4f, accent);
    shape::Disc(out, c, R * 0.09f, Color(0.16f, 0.17f, 0.2f, 1));
    shape::Arc(out, c, R * 0.06f, R * 0.09f, 0, 360, Faded(white, 0.8f));
}
