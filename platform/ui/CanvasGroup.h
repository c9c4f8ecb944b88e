#pragma once
#include "platform/engine/Reflection.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {

// Fades, locks or makes click-through a whole UI subtree. Groups multiply down the
// hierarchy until one with ignoreParentGroups.
class CanvasGroup : public UIBehaviour {
public:
    float alpha = 1;            // multiplies the drawn alpha of every graphic below, 0..1
    bool interactable = true;   // false makes every selectable below non-interactable
    bool blocksRaycasts = true; // false lets pointers pass through every graphic below
    bool ignoreParentGroups = false;

    static void Reflect(FieldList<CanvasGroup>& f);

    // The product of the enabled groups on the object and above it.
    static float AlphaOf(const GameObject& go);
    static bool InteractableOf(const GameObject& go);
    static bool BlocksRaycastsOf(const GameObject& go);
};

} // namespace tw
