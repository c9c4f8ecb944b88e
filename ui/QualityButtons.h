#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Button;
}

// A row of buttons, one per render quality level; the button of the level in use is not interactable.
class QualityButtons : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<QualityButtons>& f) { f.Field("qualitys", &QualityButtons::qualitys); }

    std::vector<int> qualitys; // the quality level of each button, by the button's sibling index
    tw::Ref<tw::Button> curr;  // the button of the level in use

    // Selects the quality level of the button on g, stores it and saves.
    void QualityButtons_sendit(tw::GameObject* g);

    void Start() override;

private:
    // The level of the button on g; -1 (logged) when its sibling index has no valid level.
    int LevelOf(const tw::GameObject& g) const;
};
