/*
 * Builds store links from package names and opens them. DetailsUrl checks the name before building
 * anything, and PanelUrl extends its result, so both give an empty optional for a bad name. Open
 * turns that empty optional into a logged error and a null request.
 */
#include "ui/StoreLink.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace {
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool PartChar(char c) { return Letter(c) || (c >= '0' && c <= '9') || c == '_'; }
} // namespace

bool StoreLink::ValidPackageName(std::string_view name) {
    int parts = 0;
    size_t start = 0;
    // The `<=` allows one more pass after a trailing dot: "a.b." then yields an empty last part
    // and is refused, as is an empty name.
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string_view part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || !Letter(part[0])) return false;
        for (char c : part) {
            if (!PartChar(c)) return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

std::optional<std::string> StoreLink::DetailsUrl(const std::string& packagename) {
    if (!ValidPackageName(packagename)) return std::nullopt;
    return "market://details?id=" + packagename;
}

std::optional<std::string> StoreLink::PanelUrl(const std::string& packagename, std::string_view product) {
    std::optional<std::string> url = DetailsUrl(packagename);
    if (!url) return std::nullopt;
    // The separators inside the referrer are written as %3D and %26 so that they stay part of its
    // value; a bare & would end the parameter early.
    return *url + "&referrer=utm_source%3Dvob" + tw::UrlOpener::PercentEncode(product) +
           "%26utm_medium%3Dproduct_listing%26utm_term%3D%26utm_content%3D%26utm_campaign%3D";
}

std::shared_ptr<const tw::UrlOpener::Request> StoreLink::Open(const std::optional<std::string>& url,
                                                             const tw::Component& from,
                                                             const std::string& packagename) {
    if (url) return tw::UrlOpener::Open(*url);
    tw::Log::Error(from.typeName() + " on " + from.gameObject()->path() + ": field \"packagename\": \"" + packagename +
                   "\" is not a package name (such as \"com.example.game\"); nothing opened");
    return nullptr;
}
