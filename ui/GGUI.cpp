#include "ui/GGUI.h"

#include "core/GameGUI.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace tw;

TW_COMPONENT(GGUI, Behaviour)
TW_COMPONENT(GGUI_Button, GGUI)
TW_COMPONENT(GGUI_Slider, GGUI)
TW_COMPONENT(GGUI_Switch, GGUI)
TW_COMPONENT(GGUI_Text, GGUI)

// An entry registered later (a car created after this widget) is never picked up.
void GGUI::Start() { val = GameGUI::GetVal(key); }

void GGUI_Button::OnPointerClick(const PointerEvent&) {
    if (val) val->Invoke(Args{});
}

void GGUI_Slider::Start() {
    GGUI::Start();
    text = GetComponent<Slider>();
    if (!text) Log::Error("GGUI_Slider on \"" + gameObject()->path() + "\": no Slider on the same object");
}

void GGUI_Slider::Update() {
    if (val && text) text->setValue(val->GetValue().AsFloat());
}

void GGUI_Switch::Reflect(FieldList<GGUI_Switch>& f) {
    f.Field("v", &GGUI_Switch::v)
        .Field("useColors", &GGUI_Switch::useColors)
        .Field("cenabled", &GGUI_Switch::cenabled)
        .Field("cdisabled", &GGUI_Switch::cdisabled)
        .Field("animate", &GGUI_Switch::animate)
        .Field("torotate", &GGUI_Switch::torotate)
        .Field("toanimate", &GGUI_Switch::toanimate);
}

void GGUI_Switch::Start() {
    GGUI::Start();
    im = GetComponent<Image>();
    SetColor();
    if (toanimate) startrot = toanimate->localEulerAngles();
}

void GGUI_Switch::SetColor() {
    if (useColors && im) im->color = v ? cenabled : cdisabled;
}

void GGUI_Switch::OnPointerClick(const PointerEvent&) {
    v = !v;
    // The car that answers may have registered after this switch started (a flying car chosen
    // later, a level's own vehicle): look the entry up at each press.
    val = GameGUI::GetVal(key);
    if (val) val->Invoke(Args{v});
    SetColor();
    if (animate && toanimate) toanimate->setLocalEulerAngles(v ? Vector3{0, 0, torotate} : startrot);
}

void GGUI_Text::Start() {
    GGUI::Start();
    text = GetComponent<Text>();
    if (!text) Log::Error("GGUI_Text on \"" + gameObject()->path() + "\": no Text on the same object");
}

void GGUI_Text::Update() {
    if (val && text) text->text = val->GetValue().AsString();
}
