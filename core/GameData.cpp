/*
 * Keeps car specs as strings in the settings, one key per car and spec, and turns numbers and
 * colours into that text on the way in. Reading falls back from the car's own key to the shared
 * one, then to the caller's default.
 */
#include "core/GameData.h"

#include <charconv>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

using namespace tw;

std::string GameData::currentCar;

std::string GameData::CarSpecOf(const std::string& car, const std::string& key, const std::string& def) {
    const std::string own = KeyOf(car, key);
    // An empty car name already gives the shared key, so a second lookup would be pointless.
    if (Settings::HasKey(own) || car.empty()) return Settings::GetString(own, def);
    return Settings::GetString(KeyOf("", key), def);
}

void GameData::AddCarSpec(const std::string& key, int o) {
    Settings::SetString(KeyOf(currentCar, key), std::to_string(o));
}

void GameData::AddCarSpecOf(const std::string& car, const std::string& key, const Color& o) {
    if (!std::isfinite(o.r) || !std::isfinite(o.g) || !std::isfinite(o.b)) {
        Log::Error("GameData: colour for car spec \"" + key + "\" of \"" + car + "\" is not a number; not stored");
        return;
    }
    Settings::SetString(KeyOf(car, key), ColorText(o));
}

std::string GameData::ColorText(const Color& c) {
    std::string out;
    for (float channel : {c.r, c.g, c.b}) {
        char buf[64];
        // The colour 0.5, 0.25, 1 becomes "0.50,0.25,1.00". Even the largest float has 39 digits
        // before the point, so the buffer is long enough.
        auto res = std::to_chars(buf, buf + sizeof buf, channel, std::chars_format::fixed, 2);
        if (!out.empty()) out += ',';
        out.append(buf, res.ptr);
    }
    return out;
}
