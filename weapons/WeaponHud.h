#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// The FIRE button and reload readout an armed vehicle brings with it: shown while the vehicle is
// the player of a level (a scene with a start point "baspos") that has no fire button of its own,
// hidden on the garage lift and for a parked vehicle.
class WeaponHud : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WeaponHud>& f) { f.Field("screen", &WeaponHud::screen); }

    tw::Ref<tw::GameObject> screen; // the vehicle's own canvas, shown and hidden

    // Whether the vehicle's own controls belong on the screen now.
    bool Wanted() const;
    void Check();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
};
