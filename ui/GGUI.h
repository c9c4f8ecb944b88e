#pragma once
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

class GUIVal;
namespace tw {
class Image;
class Slider;
class Text;
class Transform;
}

// A widget bound to a named action by its key; the entry is looked up once, before the first frame.
class GGUI : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<GGUI>& f) { f.Field("key", &GGUI::key); }

    std::string key;
    std::shared_ptr<GUIVal> val; // the entry under key before the first frame, or none

    void Start() override;
};

// A button: each click runs the entry's action with no argument.
class GGUI_Button : public GGUI {
public:
    void OnPointerClick(const tw::PointerEvent& e) override;
};

// A slider that shows the entry's value (a float) every frame.
class GGUI_Slider : public GGUI {
public:
    tw::Ref<tw::Slider> text; // the slider on this object

    void Start() override;
    void Update() override;
};

// A switch: each click flips its state and runs the entry's action with the new state; the entry
// is looked up again at each click.
class GGUI_Switch : public GGUI {
public:
    static void Reflect(tw::FieldList<GGUI_Switch>& f);

    bool v = false;                       // the state, as the scene sets it at start
    bool useColors = false;               // tint the image by state
    tw::Color cenabled = tw::Color::white();  // tint when on
    tw::Color cdisabled = tw::Color::gray();  // tint when off
    bool animate = false;                 // turn toanimate by state
    float torotate = 0;                   // (deg) turn of toanimate about its local z when on
    tw::Ref<tw::Transform> toanimate;
    tw::Vector3 startrot;                 // (deg) local Euler angles of toanimate at start
    tw::Ref<tw::Image> im;                // the image on this object

    void SetColor();

    void Start() override;
    void OnPointerClick(const tw::PointerEvent& e) override;
};

// A label that shows the entry's value every frame.
class GGUI_Text : public GGUI {
public:
    tw::Ref<tw::Text> text; // the label on this object

    void Start() override;
    void Update() override;
};
