/*
 * Combines the canvas groups that affect an object. The three queries share one upward walk and
 * differ in their visitor: AlphaOf multiplies until the walk ends, while the two flag queries stop
 * at the first false.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace tw {

TW_COMPONENT(CanvasGroup, UIBehaviour)

void CanvasGroup::Reflect(FieldList<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Visits the enabled groups from the object upwards until one ignores its parents;
// the visitor returns false to stop early.
template <class Fn>
void ForEachGroup(const GameObject& go, Fn fn) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            // Skipped before ignoreParentGroups is read, so a disabled group does not cut off the
            // groups above.
            if (!g->enabled()) continue;
            if (!fn(*g)) return;
            // Only noted here, so the other groups on this same object still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::AlphaOf(const GameObject& go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25; a non-finite alpha counts as 0.
        a *= std::isfinite(g.alpha) ? std::clamp(g.alpha, 0.0f, 1.0f) : 0.0f;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableOf(const GameObject& go) {
    bool ok = true;
    // The assigned value is also the visitor's result, so a false is both kept and ends the walk.
    ForEachGroup(go, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject& go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

} // namespace tw
