#pragma once
#include <cstdint>
#include <vector>

namespace tw {

// The procedural surfaces' detail, made from tileable noise at load time (no image files): one
// square RGBA8 layer per textured Surface (grass first, in the enum's order). Colours average
// about 0.5, so twice the texel times a material's colour keeps that colour on the whole; alpha
// scales the shine.
namespace SurfaceTextures {
constexpr int kSize = 128;  // (texels) per side of a layer
constexpr int kLayers = 8;  // grass, dirt, sand, asphalt, concrete, rock, metal, water
// kLayers * kSize * kSize texels, four bytes each, layer after layer.
std::vector<uint8_t> Make();
// Starts making them on a thread of their own; the next Make takes that result. The window calls it
// before its set-up, so on a second core the textures cost the start nothing.
void Prepare();
// The next mip level of `layers` (as Make lays them out, `size` texels a side): each texel the mean
// of the four below it. Made here because llvmpipe compiles a program to make mip levels itself.
std::vector<uint8_t> Halve(const std::vector<uint8_t>& layers, int size);
} // namespace SurfaceTextures

} // namespace tw
