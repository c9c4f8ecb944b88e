#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tw {

// An on/off switch flipped by a click; its check graphic is shown while on.
class Toggle : public Selectable {
public:
    Ref<Graphic> graphic; // the check mark, enabled exactly while on
    UIEvent<bool> onValueChanged;

    static void Reflect(FieldList<Toggle>& f);

    bool isOn() const { return isOn_; }
    // Notifies only when the state really changes.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    void ShowCheck();
    bool isOn_ = true;
};

} // namespace tw
