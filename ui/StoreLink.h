#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/UrlOpener.h"

namespace tw {
class Component;
}

// Links to the phone's store app ("market://details?id=" + package name).
class StoreLink {
public:
    // The name the app panel's links report as their source.
    static constexpr std::string_view kProductName = "Tiltwing";

    // An Android package name: two or more parts joined by dots, each a letter followed by
    // letters, digits or underscores.
    static bool ValidPackageName(std::string_view name);
    // The store page of a package; none for a name that is not a package name.
    static std::optional<std::string> DetailsUrl(const std::string& packagename);
    // The same with the referrer query of the app panel, naming `product` (percent-encoded).
    static std::optional<std::string> PanelUrl(const std::string& packagename, std::string_view product);
    // Opens `url`; none logs an error naming the component's object and opens nothing.
    static std::shared_ptr<const tw::UrlOpener::Request> Open(const std::optional<std::string>& url,
                                                              const tw::Component& from,
                                                              const std::string& packagename);
};
