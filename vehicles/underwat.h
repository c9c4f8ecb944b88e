#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {
class AudioSource;
class Camera;
class Light;
enum class CameraClearFlags;
}
class WaterLevel;

// The player camera's underwater look and sound: below the water plane the scene is drawn in a
// thick blue fog over a water-coloured background with a shorter far clip, and the underwater
// sound plays, and the sun casts no shadows; above it the scene's own fog and clip and the sun's
// soft shadows come back.
class underwat : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<underwat>& f);

    static constexpr tw::Color WaterColor{0.38f, 0.75f, 0.92f, 1};
    static constexpr float WaterFog = 0.0071f; // (1/m)
    static constexpr float WaterFar = 600;     // (m)

    // Tunables.
    tw::Ref<tw::GameObject> sunbeams; // optional, shown exactly while under water

    // Run-time state, taken before the first frame.
    float level = 0;                  // (m) the water's height
    bool defaultFog = false;
    tw::Color defaultFogColor;
    float defaultFogDensity = 0;      // (1/m)
    float defaultfar = 1000;          // (m)
    tw::Ref<tw::Camera> camera;
    int defflags = 0;                 // the camera's clear mode
    tw::Ref<tw::AudioSource> source;  // the underwater sound, on this object
    tw::Ref<tw::Light> dir;           // the scene's first light, the sun
    tw::Ref<WaterLevel> water;        // the scene's water, read again after a load
    bool under = false;               // the camera is below the water plane

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

private:
    void Apply(bool below);
    bool started_ = false;
};
