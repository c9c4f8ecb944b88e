/*
 * Resolves a mesh name, trying the built-in shapes first and then a cache of OBJ files that is
 * filled on demand.
 */
#include "platform/render/MeshLibrary.h"

#include <map>
#include <mutex>

#include "platform/render/MeshShapes.h"
#include "platform/render/ObjFile.h"

namespace tw {

std::shared_ptr<Mesh> MeshLibrary::Get(const std::string& source) {
    if (auto builtin = MeshShapes::Builtin(source)) return builtin;
    bool obj = source.size() > 4 && source.compare(source.size() - 4, 4, ".obj") == 0;
    if (!obj) {
        std::string names;
        for (const std::string& n : MeshShapes::BuiltinNames()) names += (names.empty() ? "" : ", ") + n;
        throw MeshLoadError("expected a built-in mesh (" + names + ") or an .obj file, got \"" + source + "\"");
    }
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<Mesh>> loaded;
    // Held through the load as well, so two threads asking for the same file parse it once.
    std::lock_guard<std::mutex> guard(lock);
    auto it = loaded.find(source);
    if (it != loaded.end()) return it->second;
    std::string path = ObjFile::AssetPath(source);
    auto mesh = ObjFile::Load(path);
    // Replaces the full path that the parser set, so the mesh carries the name it was asked for
    // by.
    mesh->name = source;
    // Reached only after a successful load: a file that failed is tried again on the next call.
    loaded[source] = mesh;
    return mesh;
}

} // namespace tw
