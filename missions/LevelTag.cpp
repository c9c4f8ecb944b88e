#include "missions/LevelTag.h"

#include "missions/LevelSelector.h"
#include "missions/LevelSelectorHelper.h"

using namespace tw;

TW_COMPONENT(LevelTag, tw::UIBehaviour)

void LevelTag::OnPointerClick(const PointerEvent&) { Choose(); }

void LevelTag::Choose() {
    LevelSelector::lvltag = lvltag;
    LevelSelector::lvlindex = levelindex;
    // Buttons already shown for another pack would keep that pack's locks.
    LevelSelectorHelper::RefreshAll();
}
