#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Slider;
class Toggle;
}

// A control bound to one key of the stored settings.
class PrefUI : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<PrefUI>& f) { f.Field("pref", &PrefUI::pref); }

    std::string pref; // the stored-settings key

protected:
    // Saves the store; a failed save is logged with the key.
    void SaveStore() const;
};

// Stores a fixed integer under pref on each click.
class PrefButton : public PrefUI {
public:
    static void Reflect(tw::FieldList<PrefButton>& f);

    tw::Ref<tw::Toggle> toggle; // not used
    int val = 0;                // stored on click

    void valuechanged(int v);

    void Start() override;
    void OnPointerClick(const tw::PointerEvent& e) override;
};

// Keeps its object visible only while the stored integer under pref equals val.
class PrefObj : public PrefUI {
public:
    static void Reflect(tw::FieldList<PrefObj>& f);

    tw::Ref<tw::Toggle> toggle; // not used
    int val = 0;                // the stored value for which the object stays visible

    void Start() override;
};

// A slider that shows and stores a float under pref.
class PrefSlider : public PrefUI {
public:
    static void Reflect(tw::FieldList<PrefSlider>& f) { f.Field("defval", &PrefSlider::defval); }

    tw::Ref<tw::Slider> slider; // the slider on this object
    float defval = -1;          // shown when the key is absent; -1 keeps the slider's own value

    // Stored without a save of its own: a drag changes it every frame; the release saves.
    void valuechanged(float v);

    void Start() override;
    void OnPointerUp(const tw::PointerEvent& e) override;
};

// A toggle that shows and stores 1 or 0 under pref.
class PrefToggle : public PrefUI {
public:
    static void Reflect(tw::FieldList<PrefToggle>& f) { f.Field("defval", &PrefToggle::defval); }

    tw::Ref<tw::Toggle> toggle; // the toggle on this object
    bool defval = false;        // shown when the key is absent

    void valuechanged(bool v);

    void Start() override;
};
