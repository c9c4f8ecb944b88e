#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

class MatColor;

// Owns "matcolor" + nn for the MatColor group below it: recolours the group's channel and stores
// the colour in its car's specs under the channel's full name (key + nn); restores the stored
// colours once per scene.
class MatColorControl : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MatColorControl>& f) { f.Field("nn", &MatColorControl::nn); }

    std::vector<tw::Ref<MatColor>> colors; // the group, gathered at the start step
    std::string nn;                        // suffix of "matcolor" + nn
    bool init = false;                     // the start step has run

    // The colour a channel starts from when nothing is stored.
    static constexpr const char* kDefaultText = "0,0.7,0.4";

    // The start step: gathers the group and restores stored colours. Runs once.
    void Init();
    // [0] channel key (string), [1] colour.
    void setcol(const tw::Args& arr);
    // [0] channel key: the stored colour of the first member on that key, black when none is.
    tw::Color getcol(const tw::Args& arr);

    // The control that "matcolor" + nn reaches: the player's when it has one, else the first in the scene.
    static MatColorControl* Find(const std::string& nn);

    void Awake() override;
    void Start() override;
};
