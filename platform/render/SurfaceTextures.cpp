/*
 * Computes the surface layers as RGBA bytes, with shine in alpha. Each material function turns a
 * point of the layer into a brightness with a slight tint, built from wrapping noise with fixed
 * seeds, so layers tile and come out the same on each run. Prepare can start the work on another
 * thread and Make collects it or does it on the spot; Halve then gives the next smaller mip level.
 * The pending result is shared without a lock, so Prepare and Make belong on one thread.
 */
#include "platform/render/SurfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace tw::SurfaceTextures {
namespace {

// Works in unsigned numbers, where overflow and negative coordinates wrap in a defined way. The
// result runs from 0 to 1, both included.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

// Value noise on a lattice of `period` cells that wraps, so the layer tiles.
float Noise(float x, float y, int period, int seed) {
    // Floor rather than a plain cast: -0.25 must give cell -1 and fraction 0.75, not cell 0 and
    // fraction -0.25.
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0);
    float fy = y - static_cast<float>(y0);
    // One division per axis: the divisions were most of the textures' cost at start-up.
    auto wrap = [period](int i) { return ((i % period) + period) % period; };
    int x1 = wrap(x0);
    int y1 = wrap(y0);
    // The last cell's neighbour is cell 0 (with period 4, after 3 comes 0), which makes opposite
    // edges meet.
    int x2 = x1 + 1 == period ? 0 : x1 + 1;
    int y2 = y1 + 1 == period ? 0 : y1 + 1;
    // Eases in and out with zero slope at the lattice points, so the cell borders do not show as
    // creases.
    float sx = fx * fx * (3 - 2 * fx);
    float sy = fy * fy * (3 - 2 * fy);
    float a = Hash(x1, y1, seed);
    float b = Hash(x2, y1, seed);
    float c = Hash(x1, y2, seed);
    float d = Hash(x2, y2, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves from `cells` lattice cells across the layer; about 0..1.
float Fbm(float u, float v, int cells, int octaves, int seed) {
    float sum = 0;
    float weight = 0.5f;
    float total = 0;
    for (int o = 0; o < octaves; ++o) {
        // The period doubles along with the frequency, so each octave still wraps at the layer's
        // edge; the changed seed keeps octaves from repeating one another.
        sum += Noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, seed + o) * weight;
        total += weight;
        weight *= 0.5f;
        cells *= 2;
    }
    return sum / total;
}

struct Texel {
    float r, g, b, shine;
};

Texel Grass(float u, float v) {
    float patches = Fbm(u, v, 4, 3, 11);
    float blades = Noise(u * 128, v * 128, 128, 12);
    // Stays 0 up to a noise of 0.55 and reaches 1 near 0.88, so dry grass comes in separate
    // patches.
    float dry = std::clamp((Fbm(u, v, 3, 2, 13) - 0.55f) * 3, 0.0f, 1.0f);
    float l = 0.32f + patches * 0.25f + blades * 0.18f;
    return {l * (0.85f + dry * 0.4f), l * 1.12f, l * (0.7f + dry * 0.1f), 0.1f};
}

Texel Dirt(float u, float v) {
    float f = Fbm(u, v, 6, 4, 21);
    float pebble = Noise(u * 64, v * 64, 64, 22) > 0.82f ? 0.15f : 0.0f;
    float l = 0.32f + f * 0.36f + pebble;
    return {l * 1.06f, l, l * 0.9f, 0.1f};
}

Texel Sand(float u, float v) {
    float warp = Fbm(u, v, 4, 2, 31);
    // 24 is a whole number of ripples, so the sine meets itself across the v edge.
    float ripple = 0.5f + 0.5f * std::sin((v * 24 + warp * 3) * 6.2831853f);
    float grain = Noise(u * 128, v * 128, 128, 32);
    float l = 0.4f + ripple * 0.1f + grain * 0.12f;
    return {l * 1.03f, l, l * 0.95f, 0.15f};
}

Texel Asphalt(float u, float v) {
    float grain = Noise(u * 128, v * 128, 128, 41);
    float wear = Fbm(u, v, 4, 3, 42);
    float l = 0.36f + grain * 0.16f + wear * 0.12f + (grain > 0.9f ? 0.12f : 0.0f);
    return {l, l, l * 1.02f, 0.3f};
}

Texel Concrete(float u, float v) {
    float mottle = Fbm(u, v, 8, 4, 51);
    float fu = std::fmod(u * 2, 1.0f);
    float fv = std::fmod(v * 2, 1.0f);
    float joint = (fu < 0.012f || fv < 0.012f) ? 0.7f : 1.0f; // slabs, two across
    float l = (0.42f + mottle * 0.2f) * joint;
    return {l, l * 0.99f, l * 0.96f, 0.2f};
}

Texel Rock(float u, float v) {
    // Folds the noise about its middle: 0.5 becomes 1 while 0 and 1 become 0, which draws bright
    // crests.
    float ridge = 1 - std::fabs(Fbm(u, v, 4, 5, 61) * 2 - 1);
    float strata = 0.5f + 0.5f * std::sin((v * 10 + Fbm(u, v, 2, 2, 62) * 4) * 6.2831853f);
    float l = 0.28f + ridge * 0.32f + strata * 0.08f;
    return {l * 1.02f, l, l * 0.97f, 0.25f};
}

Texel Metal(float u, float v) {
    // Few cells along u and many along v give long streaks. Noise has one period for both axes, so
    // the first pattern repeats 16 times down v (128 / 8) and still tiles.
    float brush = Noise(u * 8, v * 128, 8, 71) * 0.6f + Noise(u * 16, v * 128, 16, 72) * 0.4f;
    float fu = std::fmod(u * 2, 1.0f);
    float seam = fu < 0.01f ? 0.75f : 1.0f; // panel seams
    float l = (0.44f + brush * 0.12f) * seam;
    return {l, l, l * 1.01f, 0.5f};
}

Texel Water(float u, float v) {
    float f = Fbm(u, v, 8, 3, 81);
    float l = 0.42f + f * 0.16f;
    return {l, l, l, 0.5f};
}

// Adding 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t Byte(float x) { return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::future<std::vector<uint8_t>>& Prepared() {
    static std::future<std::vector<uint8_t>> prepared;
    return prepared;
}

std::vector<uint8_t> MakeNow() {
    using Maker = Texel (*)(float, float);
    // The order here is the order of the layers in the output, so it fixes which layer number
    // shows which surface.
    static const Maker makers[kLayers] = {Grass, Dirt, Sand, Asphalt, Concrete, Rock, Metal, Water};
    std::vector<uint8_t> out(static_cast<size_t>(kLayers) * kSize * kSize * 4);
    size_t i = 0;
    for (Maker make : makers) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Sampled at texel centres, so the step across the wrapped edge equals the steps
                // inside.
                Texel t = make((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
                out[i++] = Byte(t.r);
                out[i++] = Byte(t.g);
                out[i++] = Byte(t.b);
                out[i++] = Byte(t.shine);
            }
        }
    }
    return out;
}
} // namespace

std::vector<uint8_t> Make() {
    // get() waits for the thread and empties the future, so a later Make computes the layers
    // afresh.
    if (Prepared().valid()) return Prepared().get();
    return MakeNow();
}

void Prepare() {
    // Does nothing while an earlier result is still uncollected.
    if (!Prepared().valid()) Prepared() = std::async(std::launch::async, MakeNow);
}

// Averages 2x2 blocks inside each layer, never across layers. The input must hold kLayers layers
// of size x size texels.
std::vector<uint8_t> Halve(const std::vector<uint8_t>& layers, int size) {
    const int half = std::max(size / 2, 1);
    const size_t row = static_cast<size_t>(size) * 4;
    std::vector<uint8_t> out(static_cast<size_t>(kLayers) * half * half * 4);
    size_t o = 0;
    for (int layer = 0; layer < kLayers; ++layer) {
        const uint8_t* base = layers.data() + static_cast<size_t>(layer) * size * row;
        for (int y = 0; y < half; ++y) {
            // The clamps matter at size 1, where both rows and both columns become 0 instead of
            // running past the layer.
            const uint8_t* top = base + static_cast<size_t>(std::min(2 * y, size - 1)) * row;
            const uint8_t* bottom = base + static_cast<size_t>(std::min(2 * y + 1, size - 1)) * row;
            for (int x = 0; x < half; ++x) {
                const size_t left = static_cast<size_t>(std::min(2 * x, size - 1)) * 4;
                const size_t right = static_cast<size_t>(std::min(2 * x + 1, size - 1)) * 4;
                for (size_t c = 0; c < 4; ++c) {
                    // The sum is an int, so four bytes cannot overflow, and the 2 rounds to
                    // nearest: 1, 2, 2, 2 gives 2, not 1.
                    out[o++] = static_cast<uint8_t>((top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) / 4);
                }
            }
        }
    }
    return out;
}

} // namespace tw::SurfaceTextures
