#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Button;
class Image;
class Text;
}

// The control help guide: a list of steps, each with a text, a highlighted element and either a
// next button or a control the player must tap. Shown once.
class UIHelpGuide : public tw::Behaviour {
public:
    // One step of the guide.
    struct guider {
        bool click = false;              // ends when the player taps image, else with the next button
        tw::Ref<tw::Image> image;        // the control to tap in a click step
        bool btnenable = false;          // the next button is shown during this step
        tw::Ref<tw::Transform> transform; // the element to highlight in a non-click step
        std::string text;

        static void Reflect(tw::FieldList<guider>& f);
    };

    static void Reflect(tw::FieldList<UIHelpGuide>& f);

    tw::Ref<tw::Transform> highlight; // the marker moved onto the step's element
    tw::Ref<tw::Button> btn;          // the next button
    tw::Ref<tw::Text> txt;            // shows the step's text
    std::vector<guider> guide;
    int curr = -1;                    // the step on show

    // Shows the next step; on the last step nothing changes.
    void nextguide();
    // The step's text in the current language.
    void ShowText();

    void Start() override;

private:
    void ShowClickStep(const guider& step);
    void PlaceHighlight(const tw::Transform& target);
};
