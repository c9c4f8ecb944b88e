/*
 * Holds one process-wide table of layer names, indexed by layer number, and searches it to turn
 * names into numbers and bit masks.
 */
#include "platform/engine/Layers.h"

namespace tw {
namespace {
// Layer 3 and layers 6 to 31 stay empty, which means unnamed.
std::array<std::string, Layers::Count> Builtin() {
    std::array<std::string, Layers::Count> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}
std::array<std::string, Layers::Count>& Names() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::array<std::string, Layers::Count> names = Builtin();
    return names;
}
} // namespace

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < Count ? Names()[static_cast<size_t>(layer)] : none;
}

int Layers::NameToLayer(const std::string& name) {
    // Without this test an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i) {
        if (Names()[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

int Layers::GetMask(std::initializer_list<std::string> names) {
    int mask = 0;
    for (const std::string& n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit. "Water" and "UI" give 16 | 32 = 48.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

void Layers::SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < Count) Names()[static_cast<size_t>(layer)] = name;
}

void Layers::ResetNames() { Names() = Builtin(); }

} // namespace tw
