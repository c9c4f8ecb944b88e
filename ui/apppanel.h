#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// The panel of other apps: one button per app, copied from the template that is the
// panel's first child. With no apps the whole panel (the parent object) goes.
class apppanel : public tw::Behaviour {
public:
    struct app {
        std::string appname;     // shown on the app's button
        std::string tex;         // sprite of the app's icon
        std::string packagename; // the app's Android package name

        static void Reflect(tw::FieldList<app>& f) {
            f.Field("appname", &app::appname).Field("tex", &app::tex).Field("packagename", &app::packagename);
        }
    };

    static void Reflect(tw::FieldList<apppanel>& f) { f.Field("apps", &apppanel::apps); }

    std::vector<app> apps;

    void Start() override;
};

// Put on each generated app button: a click opens that app's store page.
class apppanelhelper : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<apppanelhelper>& f) { f.Field("packagename", &apppanelhelper::packagename); }

    std::string packagename;

    void OnPointerClick(const tw::PointerEvent& e) override;
};
