#pragma once
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {
class Material;
}

// Writes the colour of one named channel (c + nn) into a colour property of its renderer's material.
class MatColor : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MatColor>& f) {
        f.Field("target", &MatColor::target)
            .Field("c", &MatColor::c)
            .Field("nn", &MatColor::nn)
            .Field("mm", &MatColor::mm);
    }

    std::shared_ptr<tw::Material> mat; // chosen on creation from the renderer's own copies
    std::string target = "_Color";     // the material colour property written
    std::string c = "carcolor";        // the channel key
    std::string nn;                    // the channel suffix
    std::string mm = "paint";          // fallback material-name fragment
    bool set = false;                  // its control's restore step has visited it

    // The channel's full name, under which its colour is stored.
    std::string channel() const { return c + nn; }
    // Writes col when targ is this channel's full name.
    void Set(const std::string& targ, const tw::Color& col);

    void Awake() override;
    void Start() override;
};
