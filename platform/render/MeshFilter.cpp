/*
 * Reads and writes a mesh field by name, and manages whether a filter shares its mesh or owns it.
 * mesh() swaps the shared mesh for a clone once, and ownsCopy_ records that so later calls return
 * the same clone.
 */
#include "platform/render/MeshFilter.h"

#include "platform/render/MeshLibrary.h"
#include "platform/render/ObjFile.h"

namespace tw {

void Codec<std::shared_ptr<Mesh>>::Read(const json& j, std::shared_ptr<Mesh>& v, ReadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) ThrowExpected("a mesh name such as \"box\" or an .obj file", j);
    try {
        v = MeshLibrary::Get(j.get<std::string>());
    } catch (const MeshLoadError& e) {
        throw FieldError(e.what());
    }
}

json Codec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, WriteContext&) {
    // Only the name is written, not the vertices; null becomes JSON null, which Read turns back
    // into no mesh.
    if (!v) return nullptr;
    return v->name;
}

TW_COMPONENT(MeshFilter, Component)

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    shared_ = std::move(mesh);
    ownsCopy_ = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (shared_ && !ownsCopy_) {
        shared_ = shared_->Clone();
        ownsCopy_ = true;
    }
    return shared_;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
    shared_ = std::move(mesh);
    // The given mesh counts as this filter's own, so mesh() hands it back without cloning.
    ownsCopy_ = shared_ != nullptr;
}

} // namespace tw
