/*
 * Binds controls to single keys of the stored settings. Start brings the stored value into the
 * slider or toggle, and the handlers write changes back. Button and toggle save on each change,
 * while the slider writes during the drag and saves on release.
 */
#include "ui/PrefUI.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

using namespace tw;

TW_COMPONENT(PrefUI, Behaviour)
TW_COMPONENT(PrefButton, PrefUI)
TW_COMPONENT(PrefObj, PrefUI)
TW_COMPONENT(PrefSlider, PrefUI)
TW_COMPONENT(PrefToggle, PrefUI)

void PrefButton::Reflect(FieldList<PrefButton>& f) { f.Field("toggle", &PrefButton::toggle).Field("val", &PrefButton::val); }

void PrefObj::Reflect(FieldList<PrefObj>& f) { f.Field("toggle", &PrefObj::toggle).Field("val", &PrefObj::val); }

void PrefUI::SaveStore() const {
    if (!Settings::Save()) Log::Error(typeName() + " on \"" + gameObject()->path() + "\": saving \"" + pref + "\" failed");
}

void PrefButton::Start() {
    // Without a key a click would store under an empty name, so the component is removed while its
    // object stays.
    if (pref.empty()) {
        Log::Warning("PrefButton on \"" + gameObject()->path() + "\": no pref key; removed");
        Destroy(this);
    }
}

void PrefButton::OnPointerClick(const PointerEvent&) { valuechanged(val); }

void PrefButton::valuechanged(int v) {
    Settings::SetInt(pref, v);
    SaveStore();
}

void PrefObj::Start() {
    // Compared once, at Start. An absent key counts as 0, so an object with val 0 then stays
    // visible.
    if (Settings::GetInt(pref, 0) != val) gameObject()->SetActive(false);
}

void PrefSlider::Start() {
    slider = GetComponent<Slider>();
    if (!slider) {
        Log::Error("PrefSlider on \"" + gameObject()->path() + "\": no Slider on the same object");
        return;
    }
    // -1 is reserved as "no default", so it cannot serve as a real default value.
    float fallback = defval == -1 ? slider->value() : defval;
    // Set before the listener is added, so showing the stored value does not write it back.
    slider->setValue(Settings::GetFloat(pref, fallback));
    slider->onValueChanged.AddListener([this](float v) { valuechanged(v); }, this);
}

void PrefSlider::valuechanged(float v) { Settings::SetFloat(pref, v); }

void PrefSlider::OnPointerUp(const PointerEvent&) { SaveStore(); }

void PrefToggle::Start() {
    if (pref.empty()) {
        Log::Warning("PrefToggle on \"" + gameObject()->path() + "\": no pref key; removed");
        Destroy(this);
        // Destroy does not end this method; without the return a listener would still be added.
        return;
    }
    toggle = GetComponent<Toggle>();
    if (!toggle) {
        Log::Error("PrefToggle on \"" + gameObject()->path() + "\": no Toggle on the same object");
        return;
    }
    // Only a stored 1 shows as on; any other number shows as off. The listener follows afterwards,
    // so loading triggers no save.
    toggle->setIsOn(Settings::GetInt(pref, defval ? 1 : 0) == 1);
    toggle->onValueChanged.AddListener([this](bool v) { valuechanged(v); }, this);
}

void PrefToggle::valuechanged(bool v) {
    Settings::SetInt(pref, v ? 1 : 0);
    SaveStore();
}
