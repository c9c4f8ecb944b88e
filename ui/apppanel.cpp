/*
 * Turns a list of apps into store buttons by copying one template button per entry, filling in its
 * icon and label, and adding a click handler to the copy. The handler keeps its own package name,
 * so a click needs nothing from the panel.
 */
#include "ui/apppanel.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/StoreLink.h"

TW_COMPONENT(apppanel, tw::Behaviour)
TW_COMPONENT(apppanelhelper, tw::Behaviour)

void apppanel::Start() {
    if (apps.empty()) {
        tw::Transform* parent = transform()->parent();
        tw::Destroy(parent ? parent->gameObject() : gameObject());
        return;
    }
    if (transform()->childCount() == 0) {
        tw::Log::Error("apppanel on " + gameObject()->path() + ": no button template (the first child) for " +
                       std::to_string(apps.size()) + " apps");
        return;
    }
    tw::GameObject* mold = transform()->GetChild(0)->gameObject();
    tw::Transform& moldTransform = mold->transform();
    for (const app& a : apps) {
        tw::GameObject* button = tw::Instantiate(*mold, moldTransform.position(), moldTransform.rotation(),
                                                 moldTransform.parent());
        // Instantiate is given position and rotation only, so the template's scale is copied
        // across separately.
        button->transform().setLocalScale(moldTransform.localScale());
        if (tw::Image* icon = button->GetComponentInChildren<tw::Image>(true)) icon->sprite = a.tex;
        if (tw::Text* label = button->GetComponentInChildren<tw::Text>(true)) label->text = a.appname;
        button->AddComponent<apppanelhelper>()->packagename = a.packagename;
    }
    // Removed only after the loop, because each button is copied from it.
    tw::Destroy(mold);
}

void apppanelhelper::OnPointerClick(const tw::PointerEvent&) {
    StoreLink::Open(StoreLink::PanelUrl(packagename, StoreLink::kProductName), *this, packagename);
}
