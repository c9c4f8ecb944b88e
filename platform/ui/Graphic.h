#pragma once
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIVertex.h"

namespace tw {

class RectTransform;

// Something drawn in a UI rect: the base of Image and Text. A graphic with
// raycastTarget is what pointers hit.
class Graphic : public UIBehaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void Reflect(FieldList<Graphic>& f);

    // Multiplies the colour when drawn, never stored in `color`: selectables set it
    // for their pressed and disabled looks.
    Color tint() const { return tint_; }
    void setTint(const Color& tint) { tint_ = tint; }

    RectTransform* rectTransform() const;
    // The geometry in rect space after the mesh effects of this object (triangle list).
    void BuildMesh(std::vector<UIVertex>& out);
    // The graphic's own geometry, before effects.
    virtual void PopulateMesh(std::vector<UIVertex>& out) const = 0;
    // The texture the geometry samples; empty for none (plain colour) and for text.
    virtual const std::string& textureName() const;
    // True when the geometry's uv are coordinates in the font atlas (texts).
    virtual bool usesFontAtlas() const { return false; }
    // Whether pointers can hit it at a screen point (px); the rect only, not the shape.
    bool Raycast(const Vector2& screenPoint) const;

private:
    Color tint_ = Color::white();
};

} // namespace tw
