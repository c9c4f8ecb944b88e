#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Button;
}

// A row of buttons, one per language; a click makes it the player's language for good. The
// button of the language in use is not interactable.
class LanguageButtons : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LanguageButtons>& f) { f.Field("languages", &LanguageButtons::languages); }

    std::vector<std::string> languages; // the language of each button, by the button's sibling index
    tw::Ref<tw::Button> curr;           // the button of the language in use

    // Chooses the language of the button on g.
    void Choose(tw::GameObject* g);

    void Start() override;

private:
    // The language of the button on g; empty (logged) when its sibling index has none.
    std::string LanguageOf(const tw::GameObject& g) const;
};
