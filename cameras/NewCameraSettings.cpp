/*
 * Hands out the vehicle's camera setups one at a time, as copies, with currindex remembering the
 * one in use.
 */
#include "cameras/NewCameraSettings.h"

#include "platform/engine/Engine.h"

using namespace tw;

std::optional<NewCameraSettings::CameraSetting> NewCameraSettings::GetCam() {
    if (settings.empty()) return std::nullopt;
    if (currindex < 0 || currindex >= static_cast<int>(settings.size())) currindex = 0;
    return settings[static_cast<size_t>(currindex)];
}

std::optional<NewCameraSettings::CameraSetting> NewCameraSettings::NextCam() {
    if (settings.empty()) return std::nullopt;
    currindex += 1;
    // With 3 entries, stepping on from 2 gives 3, which GetCam finds out of range and sets to 0.
    return GetCam();
}

void NewCameraSettings::Start() {
    if (settings.empty()) tw::Destroy(this);
}

TW_COMPONENT(NewCameraSettings, Behaviour)
