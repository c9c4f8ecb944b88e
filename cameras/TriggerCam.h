#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

// A trigger volume: while the player is inside, the player camera rig watches from a marker.
class TriggerCam : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<TriggerCam>& f) { f.Field("targ", &TriggerCam::targ); }

    tw::Ref<tw::Transform> targ; // the marker the rig follows meanwhile

    void OnTriggerEnter(tw::Collider& other) override;
    void OnTriggerExit(tw::Collider& other) override;
};
