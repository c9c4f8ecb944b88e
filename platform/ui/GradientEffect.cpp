/*
 * Recolours a mesh with a gradient stretched over the mesh's own extent on one axis.
 * ModifyVertices passes the component's fields to the static Apply, which overwrites all four
 * channels of each vertex, so earlier vertex colours are lost.
 */
#include "platform/ui/GradientEffect.h"

#include <algorithm>
#include <cmath>

namespace tw {

TW_COMPONENT(MeshEffect, UIBehaviour)
TW_COMPONENT(GradientEffect, MeshEffect)

void GradientEffect::Reflect(FieldList<GradientEffect>& f) {
    f.Field("topColor", &GradientEffect::topColor)
        .Field("bottomColor", &GradientEffect::bottomColor)
        .Field("horizontal", &GradientEffect::horizontal);
}

void GradientEffect::ModifyVertices(std::vector<UIVertex>& vertices) { Apply(vertices, bottomColor, topColor, horizontal); }

namespace {
// Non-finite input becomes 0; 0.5 gives 127.5, which rounds to 128.
float Byte(float v) { return std::round(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f); }
} // namespace

void GradientEffect::Apply(std::vector<UIVertex>& vertices, const Color& bottom, const Color& top, bool horizontal) {
    // With no vertices, minmax_element would return the end iterator, which must not be
    // dereferenced.
    if (vertices.empty()) return;
    auto coord = [horizontal](const UIVertex& v) { return horizontal ? v.position.x : v.position.y; };
    auto [lo, hi] = std::minmax_element(vertices.begin(), vertices.end(),
                                        [&](const UIVertex& a, const UIVertex& b) { return coord(a) < coord(b); });
    float low = coord(*lo), span = coord(*hi) - low;
    for (UIVertex& v : vertices) {
        // A flat mesh has no direction to blend along; it takes the middle colour.
        float t = span > 0 ? (coord(v) - low) / span : 0.5f;
        Color c;
        for (int i = 0; i < 4; ++i) {
            float b = Byte(bottom[i]), e = Byte(top[i]);
            // Blending from 0 to 255 at t = 0.25 gives 63.75, stored as 64/255.
            c[i] = std::round(b + (e - b) * t) / 255.0f;
        }
        v.color = c;
    }
}

} // namespace tw
