/*
 * Walks the player through guide steps one at a time, until a settings flag says it has been
 * shown. Start opens the step after curr and then stores that flag. nextguide moves curr on,
 * updates the button and text, then either highlights an element or hands the step to
 * ShowClickStep. That method hangs a one-shot listener on the control, and its tap calls nextguide
 * again.
 */
#include "missions/UIHelpGuide.h"

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationTable.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/OnClickEvent.h"

using namespace tw;

TW_COMPONENT(UIHelpGuide, Behaviour)

void UIHelpGuide::guider::Reflect(FieldList<guider>& f) {
    f.Field("click", &guider::click)
        .Field("image", &guider::image)
        .Field("btnenable", &guider::btnenable)
        .Field("transform", &guider::transform)
        .Field("text", &guider::text);
}

void UIHelpGuide::Reflect(FieldList<UIHelpGuide>& f) {
    f.Field("highlight", &UIHelpGuide::highlight)
        .Field("btn", &UIHelpGuide::btn)
        .Field("txt", &UIHelpGuide::txt)
        .Field("guide", &UIHelpGuide::guide)
        .Field("curr", &UIHelpGuide::curr)
        .Message("nextguide", &UIHelpGuide::nextguide)
        .Message("LoadKey", &UIHelpGuide::ShowText);
}

void UIHelpGuide::Start() {
    if (Settings::GetInt("conrolhelp", 0) == 1) {
        gameObject()->SetActive(false);
        return;
    }
    nextguide();
    Settings::SetInt("conrolhelp", 1);
}

void UIHelpGuide::nextguide() {
    // The cast keeps the comparison signed: with curr at -1 and an empty guide, 0 >= 0 returns
    // before anything is indexed.
    if (curr + 1 >= static_cast<int>(guide.size())) return;
    ++curr;
    const guider& step = guide[static_cast<size_t>(curr)];
    if (btn) btn->gameObject()->SetActive(step.btnenable);
    ShowText();
    std::string where = "UIHelpGuide on \"" + gameObject()->path() + "\": guide[" + std::to_string(curr) + "]";
    if (step.click) {
        if (!step.image) {
            Log::Error(where + " is a click step without an image");
            return;
        }
        ShowClickStep(step);
        return;
    }
    if (!step.transform) {
        Log::Error(where + " has no transform to highlight");
        return;
    }
    PlaceHighlight(*step.transform);
    step.transform->gameObject()->SetActive(true);
    step.transform->SetAsLastSibling();
}

void UIHelpGuide::ShowText() {
    // Also reached as the LoadKey message, so curr may still be -1 here.
    if (!txt || curr < 0 || curr >= static_cast<int>(guide.size())) return;
    // A step's text is its key in the localisation table; the table sends LoadKey on a language change.
    const std::string& text = guide[static_cast<size_t>(curr)].text;
    // A key without an entry in the table is shown as it stands.
    txt->text = LocalizationTable::Get(gameObject(), text).value_or(text);
}

void UIHelpGuide::PlaceHighlight(const tw::Transform& target) {
    Transform* marker = highlight.get();
    if (!marker) return;
    // UI elements are laid out by their rect transforms: centre the marker on the element's rect.
    auto* markerRect = marker->gameObject()->GetComponent<RectTransform>();
    auto* targetRect = target.gameObject()->GetComponent<RectTransform>();
    if (markerRect && targetRect) {
        Rect to = targetRect->screenRect();
        Rect from = markerRect->screenRect();
        // The shift runs from centre to centre: a target at x 100 of width 40 and a marker at x 10
        // of width 20 give 120 - 20 = 100.
        Vector2 shift(to.x + to.width / 2 - (from.x + from.width / 2), to.y + to.height / 2 - (from.y + from.height / 2));
        markerRect->setScreenPosition(markerRect->screenPosition() + shift);
        return;
    }
    // Without a rect transform on both objects, the marker simply takes the target's position.
    marker->setPosition(target.position());
}

void UIHelpGuide::ShowClickStep(const guider& step) {
    Image* image = step.image.get();
    Transform& t = *image->transform();
    PlaceHighlight(t);
    // Read before SetAsLastSibling changes it, so that the tap can return the control to its old
    // place.
    int sibling = t.GetSiblingIndex();
    // Drawn above the overlay, so the tap reaches the control itself.
    t.SetAsLastSibling();
    OnClickEvent* relay = image->gameObject()->AddComponent<OnClickEvent>();
    // Shared storage, so copies of the listener see the same flag and a repeated tap advances the
    // guide only once.
    auto done = std::make_shared<bool>(false);
    relay->sendit.AddListener(
        [this, control = Ref<Transform>(&t), sibling, own = Ref<OnClickEvent>(relay), done](GameObject*) {
            if (*done) return;
            *done = true;
            // Goes before nextguide, because the next step may use the same control and would
            // otherwise record the raised index as its home.
            if (control) control->SetSiblingIndex(sibling);
            nextguide();
            Destroy(own.get());
        },
        this);
}
