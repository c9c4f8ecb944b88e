#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "vehicles/PlayTurn.h"

namespace tw {
class Animation;
class Animator;
}

// Opens and folds a transforming vehicle's wings on "setwings": its animators get the bool "open";
// its legacy animations play forwards to open and backwards to fold. Three legacy animations are a
// staged set: the first opens a cover, then the other two unfold the wings (folding runs in the
// reverse order). A plain set switches the kit aircraft in its parents with the request; the staged
// set's flight controls follow the clips' own events (AnimWing).
class KanatController : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<KanatController>& f);

    // Tunables.
    bool legacy = false;      // no kit aircraft to switch: the clips' events switch the flight controls
    bool inverse = false;     // the clips are authored folded-last: open is their start
    std::vector<float> times; // not used

    // Run-time state.
    std::vector<tw::Ref<tw::Animator>> anim;   // every animator among the children
    std::vector<tw::Ref<tw::Animation>> anims; // every legacy animation among the children
    tw::RoutineId coco = 0;                    // the last started folding routine
    bool valx = false;                         // the requested open state, after inverse

    // Handler of "setwings": element 0 is a bool, true opens; anything else is ignored.
    void setwings(const tw::Args& v);
    void SetWings(bool b);
    // Direct operations for scene events; the argument is ignored.
    void OpenWings(const tw::Value& obj);
    void CloseWings(const tw::Value& obj);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

private:
    void RegisterEvents();
    void Collect();
    tw::Routine Acsonra(float wait);  // the wings unfold after the first stage has opened
    tw::Routine Acsonra2(float wait); // the first stage folds after the wings have
    void SwitchKit(bool on);          // the kit aircraft in the parents, unless legacy

    PlayTurn turn_{*this, [this] { RegisterEvents(); }, nullptr, nullptr};
    tw::RoutineId opening_ = 0; // the last started unfolding routine
    bool collected_ = false;
    bool asked_ = false;        // a request came, perhaps before the first frame
    bool open_ = false;         // the last request, before inverse
};
