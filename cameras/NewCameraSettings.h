#pragma once
#include <optional>
#include <vector>

#include "cameras/CameraType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

// The camera setups a player vehicle carries, in cycling order.
class NewCameraSettings : public tw::Behaviour {
public:
    struct CameraSetting {
        CameraType type = CameraType::SmoothFollow;
        // Where the camera sits on the vehicle: its position gives the offset, its local rotation the offset's.
        tw::Ref<tw::Transform> container;

        static void Reflect(tw::FieldList<CameraSetting>& f) {
            f.Field("type", &CameraSetting::type).Field("container", &CameraSetting::container);
        }
    };

    static void Reflect(tw::FieldList<NewCameraSettings>& f) { f.Field("settings", &NewCameraSettings::settings); }

    std::vector<CameraSetting> settings;
    int currindex = 0; // entry in use

    // Nothing while the list is empty; an index left outside the list falls back to the first entry.
    std::optional<CameraSetting> GetCam();
    // Steps to the next entry, wrapping to the first.
    std::optional<CameraSetting> NextCam();
    bool empty() const { return settings.empty(); }

    // An empty list means the vehicle has no camera setups of its own.
    void Start() override;
};
