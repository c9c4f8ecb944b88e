#pragma once
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIBehaviour.h"

// A button that loads a scene by build index, after an optional wait behind the "Loading"
// screen; it can stand for a level and stay locked until that level is unlocked.
class LoadLevelOnDown : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<LoadLevelOnDown>& f);

    static constexpr int kCurrentScene = 999; // `level` value that reloads the active scene

    bool nextlevel = false;       // load the scene after the active one
    int level = 0;                // build index, or an offset with `levelbutton` / `additive`
    bool shouldload = false;      // kept for scene content
    bool loading = false;         // a load has been started from this button
    bool levelbutton = false;     // add the button's sibling index to `level`
    bool additive = false;        // `level` counts from the active scene's build index
    int gamelevel = -1;           // written to the game manager's level on use; -1 for none
    float delay = 0;              // (s) real time behind the "Loading" screen; 0 loads at once
    bool disablegamelvel = false; // locked unless level `gamelevel` is unlocked
    bool inter = true;            // the button can be used
    std::vector<tw::Ref<tw::Image>> images; // greyed while locked

    void Awake() override;
    void Start() override;

    unsigned pointerEvents() const override { return tw::PointerMask::Click; }
    void OnPointerClick(const tw::PointerEvent& e) override;

    // The build index a click would load now, or -1 (logged) when it is not listed.
    int Target() const;

    // Waits out `delay` in real time, so a paused screen loads too, then loads `scene`.
    static tw::Routine loadlevel(int scene, float delay, std::string from);
};
