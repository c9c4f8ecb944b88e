/*
 * Manages a renderer's materials and finds the mesh and world bounds it draws with. The material
 * list is shared until materials() replaces each entry with a copy in place; either setter returns
 * it to the shared state.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace tw {

TW_COMPONENT(MeshRenderer, Behaviour)

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    ownsCopies_ = false;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (shared_.empty()) shared_.resize(1);
    shared_[0] = std::move(material);
    // Applies to the whole list, so the next materials() call copies the other slots again too.
    ownsCopies_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    if (!ownsCopies_) {
        for (auto& m : shared_) {
            // Null slots stay null, so indices still match the sub-meshes. A material used in two
            // slots becomes two separate copies.
            if (m) m = std::make_shared<Material>(*m);
        }
        ownsCopies_ = true;
    }
    return shared_;
}

std::shared_ptr<Material> MeshRenderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own[0];
}

std::shared_ptr<Mesh> MeshRenderer::drawnMesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Transform& t = gameObject()->transform();
    auto mesh = drawnMesh();
    if (!mesh) return {t.position(), Vector3::zero()};
    Matrix4x4 m = t.localToWorldMatrix();
    Vector3 lo = mesh->bounds().min();
    Vector3 hi = mesh->bounds().max();
    Vector3 wlo, whi;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick one of the box's eight corners: i = 5 takes hi.x, lo.y and hi.z. All
        // eight are needed, because after a rotation any of them can be the outermost.
        Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        Vector3 w = m.MultiplyPoint3x4(corner);
        wlo = i == 0 ? w : Vector3::Min(wlo, w);
        whi = i == 0 ? w : Vector3::Max(whi, w);
    }
    return Bounds::FromMinMax(wlo, whi);
}

} // namespace tw
