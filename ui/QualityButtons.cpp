/*
 * Lets the player pick a render quality from a row of buttons. Start gives the buttons click
 * relays and marks the one whose level is in use; a click then moves that mark, sets the level and
 * saves it. Both go through LevelOf, which turns a button's place in the row into a level.
 */
#include "ui/QualityButtons.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "ui/OnClickEvent.h"

using namespace tw;

TW_COMPONENT(QualityButtons, Behaviour)

int QualityButtons::LevelOf(const GameObject& g) const {
    // With qualitys {0, 2, 5}, the button at sibling index 1 stands for level 2. Reordering the
    // row therefore changes what its buttons select.
    int index = g.transform().GetSiblingIndex();
    std::string where = "QualityButtons on \"" + gameObject()->path() + "\": ";
    if (index < 0 || index >= static_cast<int>(qualitys.size())) {
        Log::Error(where + "qualitys has no entry " + std::to_string(index) + " for the button \"" + g.path() + "\"");
        return -1;
    }
    int level = qualitys[static_cast<size_t>(index)];
    if (level < 0 || level >= QualitySettings::levelCount()) {
        Log::Error(where + "qualitys[" + std::to_string(index) + "] = " + std::to_string(level) +
                   " is not a quality level from 0 to " + std::to_string(QualitySettings::levelCount() - 1));
        return -1;
    }
    return level;
}

void QualityButtons::Start() {
    for (Button* b : OnClickEvent::RelayRow(*this, [this](GameObject* o) { QualityButtons_sendit(o); })) {
        // The -1 of a button without a valid level matches no level in use, so that button stays
        // interactable.
        if (LevelOf(*b->gameObject()) == QualitySettings::GetQualityLevel()) {
            b->interactable = false;
            curr = b;
        }
    }
}

void QualityButtons::QualityButtons_sendit(GameObject* g) {
    Button* b = g ? g->GetComponent<Button>() : nullptr;
    if (!b) return;
    int level = LevelOf(*g);
    // Checked before anything changes, so a wrongly set button leaves the current mark and level
    // alone.
    if (level < 0) return;
    // The old button is released before the new one is blocked; in the other order, a call for the
    // current button would leave it interactable.
    if (curr) curr->interactable = true;
    curr = b;
    b->interactable = false;
    QualitySettings::SetQualityLevel(level);
    Settings::SetInt("quality", level);
    if (!Settings::Save()) Log::Error("QualityButtons: saving \"quality\" failed");
}
