#pragma once
#include <string>

#include "platform/math/Matrix4x4.h"

namespace tw {

class Camera;
class Transform;

// What a render quality level draws.
struct RenderQuality {
    bool particles = true;    // particle systems at all
    int particleStride = 1;   // every n-th particle is drawn
    bool lensFlares = true;
    float drawDistance = 1;   // times each camera's far plane
    int shadowSize = 1024;    // (texels) per side of the sun's shadow map; 0 draws no shadows
    float shadowDistance = 60; // (m) from the camera, how far shadows reach
    bool shadowsOnAll = false; // shadows on every shape, not only the ground and big ones
    float resolution = 1;      // the scene's pixels per window pixel, per side; below 1 it is drawn smaller and
                               // stretched, the UI stays sharp (llvmpipe's frame is its pixels)
    bool normalDetail = false;  // the ground's and roads' grain lit per pixel, tipping the sun's light
};

// Draws the scene with OpenGL: every enabled camera by depth, each with the sun's shadow map, the lit
// shader for meshes (near ones first), the sky behind them, then billboards for particles and sprites
// for lens flares. The GL work lives in the .cpp only; the programs are in Shaders.cpp.
class Renderer {
public:
    // The look of a quality level (QualitySettings' index); levels outside the list are clamped.
    static RenderQuality QualityFor(int level);

    // Needs a current GL 3.3 context. False with a message when the shaders do not build.
    static bool Init(std::string* error);
    static void Shutdown();
    static bool initialized();

    // Into the bound framebuffer of width x height px, at the current quality level.
    static void DrawScene(int width, int height);
    // The model matrix `t` is drawn with this frame (needs no GL).
    static Matrix4x4 ModelMatrix(const Transform& t);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int triangles = 0;
        int particles = 0;
        int flares = 0;
        int shadowCasters = 0;
        int shadowMaps = 0;  // sun's maps drawn, not kept from the frame before
        double shadowMs = 0; // (ms) of the sun's map, measured only while timed
        double sceneMs = 0;  // (ms) of the rest of the cameras' drawing, measured only while timed
    };
    // Waits for the GPU after the shadows and after the scene to time them (benchmarks only: it stalls).
    static void SetTimed(bool timed);
    // Counts of the last DrawScene.
    static const Stats& lastFrame();
};

} // namespace tw
