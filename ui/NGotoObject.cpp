#include "ui/NGotoObject.h"

#include "cameras/StarterCam.h"
#include "core/AssetManager.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(NGotoObject, tw::UIBehaviour)

namespace {
void Open(NavigationObject& screen) {
    screen.gameObject()->SetActive(true);
    screen.Animate();
}

std::string NameOf(const NavigationObject* screen) { return screen ? screen->gameObject()->name : "(none)"; }
} // namespace

void NGotoObject::Unknown(const char* field, const std::string& key) const {
    Log::Warning("NGotoObject on " + gameObject()->path() + ": field \"" + field + "\" names no screen: \"" + key +
                 "\"");
}

void NGotoObject::OnPointerClick(const PointerEvent&) { Go(); }

void NGotoObject::Go() {
    // A back button of a screen that is no longer the current one (a second tap while it fades)
    // would close the screen it already went back to.
    if (isBack()) {
        NavigationObject* own = gameObject()->GetComponentInParent<NavigationObject>();
        if (own && own != NavigationManager::current().get()) return;
    }
    AssetManager::playSound("Click", Vector3::zero(), false);
    NavigationObject* opened = nullptr;
    NavigationObject* closed = nullptr;
    if (isBack()) {
        Back(opened, closed);
    } else {
        Forward(opened, closed);
    }
    if (opened) StarterCam::SetCam(opened->key);
    Log::Debug("current " + NameOf(opened));
    Log::Debug("prev " + NameOf(closed));
}

// The `previous` links stay as they are, so each press walks one more step back.
void NGotoObject::Back(NavigationObject*& opened, NavigationObject*& closed) {
    closed = NavigationManager::current().get();
    opened = closed ? closed->previous.get() : nullptr;
    if (opened && closed) NavigationManager::current() = opened;
    if (opened) Open(*opened);
    if (closed) closed->Fade();
}

void NGotoObject::Forward(NavigationObject*& opened, NavigationObject*& closed) {
    opened = NavigationManager::Get(togo);
    if (!opened && !togo.empty()) Unknown("togo", togo);
    if (todisable.empty()) {
        closed = GetComponent<NavigationObject>();
    } else if (todisable == "current") {
        closed = NavigationManager::current().get();
    } else {
        closed = NavigationManager::Get(todisable);
        // "dontset" normally names no screen: that is how it closes nothing.
        if (!closed && todisable != "dontset") Unknown("todisable", todisable);
    }
    // Opening the screen that is already shown must neither close it nor rewrite its way back
    // (pointing it at itself would trap the back button there).
    const bool alreadyShown =
        opened && (opened == closed ||
                   (opened == NavigationManager::current().get() && opened->gameObject()->activeInHierarchy()));
    if (opened) Open(*opened);
    if (opened && todisable != "dontset") NavigationManager::current() = opened;
    if (closed && closed != opened) closed->Fade();
    if (opened && !alreadyShown) opened->previous = closed;
}
