#pragma once
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/system/UrlOpener.h"

// A rate button: opens the game's store page and, once the page has opened, records under
// `key` that the player has rated, which hides the reminder `todisable` from then on.
class RateApp : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RateApp>& f) {
        f.Field("key", &RateApp::key)
            .Field("todisable", &RateApp::todisable)
            .Field("packagename", &RateApp::packagename)
            .Field("currpackage", &RateApp::currpackage);
    }

    std::string key;                   // stored-settings key of "has rated"; empty: no record
    tw::Ref<tw::GameObject> todisable; // shown until the key is set
    std::string packagename;           // the package to open
    bool currpackage = false;          // declared by scenes; not read

    void Start() override;
    void Update() override;
    void OnPointerClick(const tw::PointerEvent& e) override;

private:
    std::shared_ptr<const tw::UrlOpener::Request> opening_; // the open whose outcome decides the record
};

// A plain store button.
class RateMe : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RateMe>& f) { f.Field("packagename", &RateMe::packagename); }

    std::string packagename;

    void OnPointerClick(const tw::PointerEvent& e) override;
};
