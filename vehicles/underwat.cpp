/*
 * Switches fog, camera, sun shadows and sound between the scene's look and an underwater one.
 * Start records the scene's values, and Update compares this object's height with the water's and
 * hands the result to Apply each frame. Apply renews the underwater settings on every call below
 * the surface but puts the recorded ones back only once, on surfacing.
 */
#include "vehicles/underwat.h"

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "vehicles/WaterLevel.h"

using namespace tw;

void underwat::Reflect(FieldList<underwat>& f) { f.Field("sunbeams", &underwat::sunbeams); }

TW_COMPONENT(underwat, Behaviour)

void underwat::Start() {
    water = Engine::Get().FindObjectOfType<WaterLevel>();
    // Without a water object the last published height is used, and it stays fixed until a scene
    // load finds one.
    level = water ? water->level : WaterLevel::Level;
    camera = GetComponent<Camera>();
    // Set once is enough: Apply brings this colour out by switching the clear mode to solid
    // colour.
    if (camera) camera->backgroundColor = WaterColor;
    defaultFog = RenderSettings::fog;
    defaultFogColor = RenderSettings::fogColor;
    defaultFogDensity = RenderSettings::fogDensity;
    if (camera) {
        defaultfar = camera->farClipPlane;
        defflags = static_cast<int>(camera->clearFlags);
    }
    source = GetComponent<AudioSource>();
    std::vector<Light*> lights = Light::allLights();
    if (!lights.empty()) dir = lights.front();
    started_ = true;
}

void underwat::OnSceneLoaded(const Scene&) {
    water = Engine::Get().FindObjectOfType<WaterLevel>();
    // A scene without water leaves the previous height in force.
    if (water) level = water->level;
}

void underwat::Update() {
    if (water) level = water->level;
    Apply(transform()->position().y < level);
}

void underwat::OnDisable() {
    // The scene's own look comes back with the camera gone.
    if (started_ && under) Apply(false);
}

void underwat::Apply(bool below) {
    // Must be worked out before under is overwritten, or the way up would never be noticed.
    bool changed = below != under;
    under = below;
    if (sunbeams) sunbeams->SetActive(below);
    // Written on every call, so while above water the light is held at soft shadows whatever it
    // had before.
    if (dir) dir->shadows = below ? LightShadows::None : LightShadows::Soft;
    if (below) {
        RenderSettings::fog = true;
        RenderSettings::fogColor = WaterColor;
        RenderSettings::fogDensity = WaterFog;
        if (camera) {
            camera->clearFlags = CameraClearFlags::SolidColor;
            camera->farClipPlane = WaterFar;
        }
        // Apply comes here every frame while below, so the sound is started only when it is not
        // already playing; one that has ended starts again.
        if (source && !source->isPlaying()) source->Play();
        return;
    }
    if (source && source->isPlaying()) source->Stop();
    // Restored only on the way up: in between the scene may set its own fog.
    if (!changed) return;
    RenderSettings::fog = defaultFog;
    RenderSettings::fogColor = defaultFogColor;
    RenderSettings::fogDensity = defaultFogDensity;
    if (camera) {
        camera->farClipPlane = defaultfar;
        camera->clearFlags = static_cast<CameraClearFlags>(defflags);
    }
}

void underwat::DumpState(nlohmann::json& object) const {
    object["underwater"] = {{"under", under},
                            {"fog", RenderSettings::fog},
                            {"far", NiceNumber(camera ? camera->farClipPlane : 0.0f)},
                            {"sunShadows", dir && dir->shadows != LightShadows::None}};
}
