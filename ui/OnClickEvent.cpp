/*
 * Passes a pointer click on to `sendit` together with the clicked object, and fits a row of child
 * buttons with such relays.
 */
#include "ui/OnClickEvent.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

using namespace tw;

TW_COMPONENT(OnClickEvent, Behaviour)

void OnClickEvent::OnPointerClick(const PointerEvent&) { sendit.Invoke(gameObject()); }

std::vector<Button*> OnClickEvent::RelayRow(Behaviour& owner, const std::function<void(GameObject*)>& onClick) {
    std::vector<Button*> row;
    for (Button* b : owner.gameObject()->GetComponentsInChildren<Button>(false)) {
        GameObject* g = b->gameObject();
        if (g == owner.gameObject()) continue;
        // A button that already has a relay is left as it is, so a repeated call adds no second
        // listener.
        if (!g->GetComponent<OnClickEvent>()) g->AddComponent<OnClickEvent>()->sendit.AddListener(onClick, &owner);
        row.push_back(b);
    }
    return row;
}
