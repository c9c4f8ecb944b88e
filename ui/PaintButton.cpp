/*
 * Takes the colour to sell from the Image at Start, then on a click looks up the ownership mark,
 * charges if it is missing, runs the TargetKey action and saves.
 */
#include "ui/PaintButton.h"

#include <charconv>

#include "core/GameGUI.h"
#include "core/Money.h"
#include "core/NavigationManager.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"

using namespace tw;

TW_COMPONENT(PaintButton, Behaviour)

std::string PaintButton::OwnershipKey(const Color& c) {
    // "RGBA(r, g, b, a)" with three decimals and a point, whatever the locale.
    std::string text = "RGBA(";
    const float channels[] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        // 64 characters are enough for any finite float: a sign, up to 39 digits, the point and 3
        // decimals.
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, channels[i], std::chars_format::fixed, 3);
        if (i > 0) text += ", ";
        text.append(buf, res.ptr);
    }
    // (1, 0.5, 0, 1) gives "cRGBA(1.000, 0.500, 0.000, 1.000)". Colours that agree to three
    // decimals share one key.
    return "c" + text + ")";
}

void PaintButton::Start() {
    if (Image* image = GetComponent<Image>()) {
        currcolor = image->color;
    } else {
        Log::Error("PaintButton on \"" + gameObject()->path() + "\": no Image to take the colour from");
    }
}

void PaintButton::OnPointerClick(const PointerEvent&) {
    std::string key = OwnershipKey(currcolor);
    if (Settings::GetInt(key, 0) != 1) {
        // The key goes along with the price because nothing in this class sets the mark itself. A
        // refusal returns before the colour is applied.
        if (!Money::RemMoney(price, key)) {
            NavigationManager::SetActive("insufficent", true);
            return;
        }
    }
    GameGUI::Call(TargetKey, Args{currcolor});
    // Saved last, so the colour spec the action stored is kept with the purchase.
    if (!Settings::Save()) Log::Error("PaintButton: the bought colour could not be saved");
}
