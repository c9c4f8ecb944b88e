/*
 * Runs a row of language buttons in which the one in use can't be pressed. Start connects the
 * row's clicks to Choose and marks the current language's button; Choose moves that mark once the
 * new language is accepted.
 */
#include "ui/LanguageButtons.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizationTable.h"
#include "ui/OnClickEvent.h"
#include "ui/PlayerLanguage.h"

using namespace tw;

TW_COMPONENT(LanguageButtons, Behaviour)

std::string LanguageButtons::LanguageOf(const GameObject& g) const {
    int index = g.transform().GetSiblingIndex();
    if (index < 0 || index >= static_cast<int>(languages.size())) {
        Log::Error("LanguageButtons on \"" + gameObject()->path() + "\": languages has no entry " +
                   std::to_string(index) + " for the button \"" + g.path() + "\"");
        return "";
    }
    return languages[static_cast<size_t>(index)];
}

void LanguageButtons::Start() {
    // Comes before the loop, which compares each button with the language then in force.
    PlayerLanguage::ApplyBeforeFirstText();
    for (Button* b : OnClickEvent::RelayRow(*this, [this](GameObject* o) { Choose(o); })) {
        if (LanguageOf(*b->gameObject()) == LocalizationTable::language()) {
            b->interactable = false;
            curr = b;
        }
    }
}

void LanguageButtons::Choose(GameObject* g) {
    Button* b = g ? g->GetComponent<Button>() : nullptr;
    if (!b) return;
    const std::string language = LanguageOf(*g);
    // A button without a language, or a refused choice, leaves the old mark in place.
    if (language.empty() || !PlayerLanguage::Choose(language)) return;
    // Enabled before the new one is disabled, so choosing the marked button again still leaves it
    // disabled.
    if (curr) curr->interactable = true;
    curr = b;
    b->interactable = false;
}
