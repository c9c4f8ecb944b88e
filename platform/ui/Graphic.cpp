/*
 * Builds a graphic's mesh and tests pointer hits. BuildMesh takes the triangles from PopulateMesh
 * and runs them through the enabled effects, each working on the previous one's output.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/GradientEffect.h"
#include "platform/ui/RectTransform.h"

namespace tw {

TW_COMPONENT(Graphic, UIBehaviour)

void Graphic::Reflect(FieldList<Graphic>& f) {
    f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void Graphic::BuildMesh(std::vector<UIVertex>& out) {
    out.clear();
    PopulateMesh(out);
    for (MeshEffect* effect : gameObject()->GetComponents<MeshEffect>()) {
        if (effect->enabled()) effect->ModifyVertices(out);
    }
}

const std::string& Graphic::textureName() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return none;
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
    RectTransform::Frame f = RectTransform::FrameOf(*gameObject());
    Affine2 inv;
    // A map without an inverse, such as a scale of 0, is never hit.
    return f.toScreen.Inverse(inv) && f.rect.Contains(inv.Apply(screenPoint));
}

} // namespace tw
