#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/render/Mesh.h"

namespace tw {

// A mesh file that cannot be read; the message starts "file:line:".
class MeshLoadError : public std::runtime_error {
public:
    explicit MeshLoadError(const std::string& what) : std::runtime_error(what) {}
};

// Wavefront OBJ: positions, uvs, normals and polygon faces; each "usemtl" starts a sub-mesh.
// OBJ is right-handed with anticlockwise fronts: X is mirrored and the winding turned to match this engine.
class ObjFile {
public:
    // Throws MeshLoadError; anything but a regular file (a FIFO would block) is refused.
    static std::shared_ptr<Mesh> Load(const std::string& path);
    // The file a scene's mesh name stands for: only inside the assets folder, so a scene
    // cannot read files elsewhere on the machine. Throws MeshLoadError.
    static std::string AssetPath(const std::string& relative);
    // `source` names the file in errors.
    static std::shared_ptr<Mesh> Parse(const std::string& text, const std::string& source);
};

} // namespace tw
