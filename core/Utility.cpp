#include "core/Utility.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"

namespace {

// from_chars ignores the locale; spaces around a number are allowed, as colour text
// typed by hand often has them.
bool ParseNumber(const std::string& text, float& out) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

} // namespace

tw::Color Utility::Parsecolor(const tw::Color& c, const std::string& color) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 3) {
        size_t comma = color.find(',', start);
        parts.push_back(color.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    float rgb[3] = {0, 0, 0};
    bool ok = parts.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) ok = ParseNumber(parts[i], rgb[i]);
    if (!ok) {
        tw::Log::Warning("colour text \"" + color + "\" is not \"r,g,b\"; using the default colour");
        return c;
    }
    return tw::Color(rgb[0], rgb[1], rgb[2], 1);
}

void Utility::DisableChild(tw::Transform& t) {
    std::vector<tw::Transform*> children = t.children(); // deactivation hooks may reparent
    for (tw::Transform* child : children) child->gameObject()->SetActive(false);
}

std::string Utility::Padded(long long value, int digits) {
    // Through unsigned: the magnitude of the lowest value does not fit its own type.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    std::string text = std::to_string(magnitude);
    if (text.size() < static_cast<size_t>(digits)) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

bool Utility::IsMoldGhost(tw::Transform& This) {
    // What cannot be reordered among its siblings is exactly what belongs to a template (children
    // included): the engine knows that without a probe.
    return This.gameObject()->isTemplate();
}
