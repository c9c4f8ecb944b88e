#pragma once

namespace tw {

// The GLSL bodies of the renderer's programs, in the subset GLSL 3.30 core and GLSL ES 3.00 share
// (Shader::Build adds the version line).
namespace Shaders {
// Meshes: hemisphere ambient, the lights with the sun's shadow, procedural surfaces, the second
// colour of two-tone parts, water, fog; built in variants chosen by #define lines (see the source).
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, from the sun.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// One triangle over the screen behind everything: the gradient and the sun disc.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Particles and lens flares.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// The scene drawn below the window's size, stretched over it.
extern const char* const kStretchVertex;
extern const char* const kStretchFragment;
} // namespace Shaders

} // namespace tw
