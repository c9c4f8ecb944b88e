/*
 * Sells and applies one colour for one channel. Start takes the colour from the image, and a click
 * checks ownership, charges if needed and then calls the "matcolor" action.
 */
#include "ui/MatColorButton.h"

#include "core/GameGUI.h"
#include "core/Money.h"
#include "core/NavigationManager.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"
#include "ui/PaintButton.h"

using namespace tw;

TW_COMPONENT(MatColorButton, Behaviour)

std::string MatColorButton::OwnershipKey() const {
    // The paint buttons' key is "c" + the same colour text; the channel goes between.
    return "c" + TargetKey + nn + PaintButton::OwnershipKey(currcolor).substr(1);
}

void MatColorButton::Start() {
    if (Image* image = GetComponent<Image>()) {
        currcolor = image->color;
    } else {
        Log::Error("MatColorButton on \"" + gameObject()->path() + "\": no Image to take the colour from");
    }
}

void MatColorButton::OnPointerClick(const PointerEvent&) {
    const std::string key = OwnershipKey();
    // A missing entry reads as 0, so the colour counts as owned only once 1 is stored under its
    // key.
    if (Settings::GetInt(key, 0) != 1) {
        if (!Money::RemMoney(price, key)) {
            // A failed payment shows this screen and returns before the colour is applied.
            NavigationManager::SetActive("insufficent", true);
            return;
        }
    }
    GameGUI::Call("matcolor" + nn, Args{Value(TargetKey), Value(currcolor)});
}
