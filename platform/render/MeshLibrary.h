#pragma once
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace tw {

// Meshes by the names scene files use: a built-in shape ("box", "sphere", ...) or an OBJ file
// under the assets folder. Loaded once and shared.
class MeshLibrary {
public:
    // Throws MeshLoadError naming the source and what was expected.
    static std::shared_ptr<Mesh> Get(const std::string& source);
};

} // namespace tw
