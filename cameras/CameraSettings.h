#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

// A passive holder of fixed camera poses, gathered from the child "CameraPoses".
class CameraSettings : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CameraSettings>& f) { f.Field("FixedPoints", &CameraSettings::FixedPoints); }

    std::vector<tw::Ref<tw::Transform>> FixedPoints;

    // Authoring action: replaces FixedPoints with the children of "CameraPoses", in child order;
    // without that child the list is left as it is.
    void AutoSet();
};
