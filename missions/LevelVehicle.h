#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

// A level played with a vehicle of its own rather than the one carried in from the garage (the
// rescue level's carrier, which its task knows by name). The carried vehicle is put aside,
// inactive and deaf to the named actions, until the level's scene goes; then it is back for the
// next level or the garage.
class LevelVehicle : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LevelVehicle>& f) {
        f.Field("vehicle", &LevelVehicle::vehicle).Field("start", &LevelVehicle::start).Field("wings", &LevelVehicle::wings);
    }

    tw::Ref<tw::GameObject> vehicle; // the level's vehicle, inactive in the scene file
    // Where the vehicle starts; unset, the scene's "baspos". A pack whose levels share one scene
    // starts each where its route begins.
    tw::Ref<tw::Transform> start;
    bool wings = false; // unfold its wings or rotor once handed over, as the garage does for its pick

    void Start() override;
    void OnDestroy() override;

private:
    tw::Ref<tw::GameObject> parked_;
};
