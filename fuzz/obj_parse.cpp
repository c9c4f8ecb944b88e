// libFuzzer target: any text through the OBJ reader. It must build a mesh whose faces index its
// own vertices, or refuse with a MeshLoadError naming the source; never crash.
#include <cstdlib>
#include <string>

#include "platform/render/ObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto mesh = tw::ObjFile::Parse(text, "fuzz.obj");
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            for (int i : mesh->GetTriangles(s)) {
                if (i < 0 || i >= mesh->vertexCount()) std::abort();
            }
        }
    } catch (const tw::MeshLoadError& e) {
        if (std::string(e.what()).rfind("fuzz.obj", 0) != 0) std::abort();
    }
    return 0;
}
