#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace tw {

// Draws the MeshFilter's mesh on the same object: sub-mesh i with material i; sub-meshes past the
// last material use the last one, so one material colours a whole shape.
class MeshRenderer : public Behaviour {
public:
    static void Reflect(FieldList<MeshRenderer>& f) { f.Field("materials", &MeshRenderer::shared_); }

    // Shared with every renderer that uses them: writing one recolours them all.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first shared material, or null.
    std::shared_ptr<Material> sharedMaterial() const { return shared_.empty() ? nullptr : shared_[0]; }
    void setSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own copies, made on first use, so recolouring them changes this object only.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first own copy, or null when there is no material.
    std::shared_ptr<Material> material();

    // The mesh it draws (the MeshFilter's), or null.
    std::shared_ptr<Mesh> drawnMesh() const;
    // (m) the drawn mesh's bounds moved into world space; empty at the object's position without a mesh.
    Bounds bounds() const;

private:
    std::vector<std::shared_ptr<Material>> shared_;
    bool ownsCopies_ = false; // shared_ holds this renderer's own copies
};

} // namespace tw
