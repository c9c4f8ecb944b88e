#pragma once
#include "platform/math/Color.h"
#include "platform/ui/GradientEffect.h"

// A two-colour gradient over the vertices of the graphic on its object, bottom to top (or
// left to right when `hor` is set). It follows a colour tween (top colour) and an alpha
// tween (both alphas) on the same object.
class XHGradient : public tw::MeshEffect {
public:
    static void Reflect(tw::FieldList<XHGradient>& f) {
        f.Field("topColor", &XHGradient::topColor)
            .Field("bottomColor", &XHGradient::bottomColor)
            .Field("hor", &XHGradient::hor);
    }

    tw::Color topColor = tw::Color::white();    // at the top, or at the right when hor
    tw::Color bottomColor = tw::Color::black(); // at the bottom, or at the left
    bool hor = false;                           // horizontal instead of vertical

    void ModifyVertices(std::vector<tw::UIVertex>& vertices) override;
};
