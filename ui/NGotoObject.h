#pragma once
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/ui/UIBehaviour.h"

class NavigationObject;

// A navigation button: a click opens one screen, closes another and remembers the way back;
// with both names empty it goes back one screen. The garage camera follows to the opened
// screen's pose.
class NGotoObject : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<NGotoObject>& f) {
        f.Field("todisable", &NGotoObject::todisable).Field("togo", &NGotoObject::togo);
    }

    // The screen to close: "" the one on this object, "current" the shown one, "dontset" none
    // (and `current` stays), else a screen key.
    std::string todisable;
    std::string togo; // the screen to open

    bool isBack() const { return todisable.empty() && togo.empty(); }

    // Only clicks: presses and drags go on to the controls around it.
    unsigned pointerEvents() const override { return tw::PointerMask::Click; }
    void OnPointerClick(const tw::PointerEvent& e) override;

    // What a click does, without the pointer.
    void Go();

private:
    void Back(NavigationObject*& opened, NavigationObject*& closed);
    void Forward(NavigationObject*& opened, NavigationObject*& closed);
    void Unknown(const char* field, const std::string& key) const;
};
