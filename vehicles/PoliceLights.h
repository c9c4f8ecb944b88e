#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "vehicles/PlayTurn.h"

namespace tw {
class AudioClip;
class AudioSource;
class LensFlare;
}

// The police car's flashing lights and siren, switched by "siren".
class PoliceLights : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<PoliceLights>& f);

    std::shared_ptr<tw::AudioClip> siren;
    std::vector<tw::Ref<tw::LensFlare>> flares; // every flare among the children, found before the first frame
    bool On = false;                            // lights and siren on
    tw::AnimationCurve curve;                   // not used
    float scale = 0.5f;                         // phase step between flares, 1 / flare count once started
    tw::Ref<tw::AudioSource> source;            // the siren's source, added before the first frame
    float val = 1;                              // not used

    // Flips the lights and the siren; the argument is ignored.
    void sirenswitch(const tw::Args& o);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    // A carried police car keeps its button: the new scene's manager emptied the registry.
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void RegisterEvents();
    void ShowFlares(bool on);
    // A police car out of play goes dark and quiet.
    PlayTurn turn_{*this, [this] { RegisterEvents(); }, nullptr, [this] {
                       if (On) sirenswitch({});
                   }};
};
