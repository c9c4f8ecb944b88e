/*
 * Recolours a group of MatColor parts by channel and keeps the result in the car's specs. Init
 * gathers the group and restores its colours, whichever of Start, setcol, getcol or a member's own
 * Start asks first. Later "matcolor" calls land in setcol, which paints the matching members,
 * stores the colour and saves the settings.
 */
#include "ui/MatColorControl.h"

#include <cmath>

#include "core/GameData.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/Utility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "ui/CarPaint.h"
#include "ui/MatColor.h"

using namespace tw;

TW_COMPONENT(MatColorControl, Behaviour)

namespace {
Color Stored(const std::string& car, const std::string& channel) {
    // The default text is parsed first, so stored text that can't be parsed ends in the default
    // colour, not in black.
    const Color fallback = Utility::Parsecolor(Color::black(), MatColorControl::kDefaultText);
    return Utility::Parsecolor(fallback, GameData::CarSpecOf(car, channel, MatColorControl::kDefaultText));
}
} // namespace

void MatColorControl::Awake() {
    GameGUI::RegisterP("matcolor" + nn, [this](const Args& a) { setcol(a); }, this);
}

void MatColorControl::Start() { Init(); }

void MatColorControl::Init() {
    if (init) return;
    init = true;
    colors.clear();
    const std::string car = CarPaint::CarName(*gameObject());
    for (MatColor* m : gameObject()->GetComponentsInChildren<MatColor>()) {
        // Such a member still gets its stored colour below, under its own suffix, but setcol
        // builds channel names with the control's suffix and so passes it by.
        if (m->nn != nn) {
            Log::Warning("MatColor on \"" + m->gameObject()->path() + "\": suffix \"" + m->nn +
                         "\" differs from its control's \"" + nn + "\"; \"matcolor" + nn + "\" never reaches it");
        }
        // The empty default tells "nothing stored" apart from a colour: such a part keeps the
        // colour its material came with.
        std::string stored = GameData::CarSpecOf(car, m->channel(), "");
        if (!stored.empty()) m->Set(m->channel(), Stored(car, m->channel()));
        m->set = true;
        colors.emplace_back(m);
    }
}

void MatColorControl::setcol(const Args& arr) {
    const Color col = arr[1].AsColor();
    if (!arr[0].is<std::string>() || !arr[1].is<Color>() || !std::isfinite(col.r) || !std::isfinite(col.g) ||
        !std::isfinite(col.b)) {
        Log::Error("MatColorControl on \"" + gameObject()->path() + "\": \"matcolor" + nn +
                   "\" needs a channel key and a colour; nothing changed");
        return;
    }
    // Restoring comes first, so a later Start can't paint the old colour over the new one, and the
    // group is filled before the loop.
    Init();
    // Key "carcolor" with suffix "2" paints and stores under "carcolor2".
    const std::string channel = arr[0].AsString() + nn;
    for (const Ref<MatColor>& m : colors) {
        if (m) m->Set(channel, col);
    }
    GameData::AddCarSpecOf(CarPaint::CarName(*gameObject()), channel, col);
    if (!Settings::Save()) Log::Error("MatColorControl: the colour of \"" + channel + "\" could not be saved");
}

Color MatColorControl::getcol(const Args& arr) {
    Init();
    const std::string key = arr[0].AsString();
    for (const Ref<MatColor>& m : colors) {
        // Compares the bare key without suffix, unlike setcol. A member with nothing stored yields
        // the default colour; black means no member has the key.
        if (m && m->c == key) return Stored(CarPaint::CarName(*gameObject()), m->channel());
    }
    return Color::black();
}

MatColorControl* MatColorControl::Find(const std::string& nn) {
    auto matches = [&nn](MatColorControl* c) { return c && c->nn == nn; };
    // The player's car is searched first, since other cars in the scene may hold a control with
    // the same suffix.
    if (GameObject* player = GameManager::GetPlayer()) {
        for (MatColorControl* c : player->GetComponentsInChildren<MatColorControl>()) {
            if (matches(c)) return c;
        }
    }
    for (MatColorControl* c : Engine::Get().FindObjectsOfType<MatColorControl>()) {
        if (matches(c)) return c;
    }
    return nullptr;
}
