#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

// The garage camera: after each menu change it moves to the pose marker named after the
// screen that opened, snapping across and easing up or down, and looks along the marker.
class StarterCam : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<StarterCam>& f) {
        f.Field("poses", &StarterCam::poses).Field("heightDamping", &StarterCam::heightDamping);
    }

    // Parent of the pose markers: one per screen key, plus "Default".
    tw::Ref<tw::Transform> poses;
    tw::Ref<tw::Transform> target; // the pose marker it is moving to; none until the first SetCam
    float heightDamping = 2;       // (1/s) rate of the vertical glide
    float backOff = 0;             // (m) behind the pose along its view, so a large vehicle fits the picture

    // Aims the scene's garage camera at the pose named `name`, else at "Default", else at none.
    static void SetCam(const std::string& name);
    static StarterCam* Instance() { return instance.get(); }

    void Awake() override;
    void LateUpdate() override;

private:
    static tw::Ref<StarterCam> instance;
    // The direct child of `poses` called name, or null.
    tw::Transform* Pose(const std::string& name) const;
    // (m) how far behind `at`, looking along `ahead`, the camera must stand for the player's
    // vehicle to fit its view.
    float FitBack(const tw::Vector3& at, const tw::Vector3& ahead) const;

    // Where it stood, and looked, before any screen gave it a pose.
    bool homeKept_ = false;
    tw::Vector3 homeAt_;    // (m)
    tw::Vector3 homeAhead_; // unit
};
