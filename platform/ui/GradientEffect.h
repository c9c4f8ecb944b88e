#pragma once
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIVertex.h"

namespace tw {

// A step that rewrites the geometry of the Graphic on its object before it is drawn.
// Enabled effects run in component order.
class MeshEffect : public UIBehaviour {
public:
    // `vertices` is a triangle list in the graphic's rect space.
    virtual void ModifyVertices(std::vector<UIVertex>& vertices) = 0;
};

// Replaces the vertex colours with a two-colour gradient, bottom to top (or left to
// right when horizontal), by each vertex's position between the lowest and highest.
class GradientEffect : public MeshEffect {
public:
    Color topColor = Color::white();    // at the top, or at the right when horizontal
    Color bottomColor = Color::black(); // at the bottom, or at the left
    bool horizontal = false;

    static void Reflect(FieldList<GradientEffect>& f);

    void ModifyVertices(std::vector<UIVertex>& vertices) override;
    // The gradient itself, for effects with their own fields. Colours are quantised to 8 bits.
    static void Apply(std::vector<UIVertex>& vertices, const Color& bottom, const Color& top, bool horizontal);
};

} // namespace tw
