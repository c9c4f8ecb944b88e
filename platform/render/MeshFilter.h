#pragma once
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Mesh.h"

namespace tw {

// "box" or another built-in shape, or an OBJ file under the assets folder; null is no mesh.
// Copies share the mesh.
template <>
struct Codec<std::shared_ptr<Mesh>> {
    static void Read(const json& j, std::shared_ptr<Mesh>& v, ReadContext& ctx);
    static json Write(const std::shared_ptr<Mesh>& v, WriteContext& ctx);
    static void Copy(std::shared_ptr<Mesh>& d, const std::shared_ptr<Mesh>& s, CloneContext&) { d = s; }
};

// The shape a MeshRenderer draws.
class MeshFilter : public Component {
public:
    static void Reflect(FieldList<MeshFilter>& f) { f.Field("mesh", &MeshFilter::shared_); }

    // Shared with every filter that uses the same shape: writing it changes them all.
    const std::shared_ptr<Mesh>& sharedMesh() const { return shared_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy, made on first use, so writing its vertices (a dent) changes this object only.
    // Null when there is no mesh.
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> shared_;
    bool ownsCopy_ = false; // shared_ is this filter's own copy
};

} // namespace tw
