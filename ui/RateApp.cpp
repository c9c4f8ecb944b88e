/*
 * Opens a store page on a click. RateApp keeps the pending request and polls it in Update until
 * the outcome is known, then stores its key; RateMe opens the page and tracks nothing.
 */
#include "ui/RateApp.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "ui/StoreLink.h"

TW_COMPONENT(RateApp, tw::Behaviour)
TW_COMPONENT(RateMe, tw::Behaviour)

void RateApp::Start() {
    if (!key.empty() && todisable) todisable->SetActive(tw::Settings::GetInt(key, 0) == 0);
}

void RateApp::Update() {
    if (!opening_ || opening_->outcome() == tw::UrlOpener::Outcome::Pending) return;
    // Only a page that opened counts as rated.
    bool opened = opening_->outcome() == tw::UrlOpener::Outcome::Opened;
    // Dropped first, so an outcome is handled once. After a failed open the key stays unset and
    // another click can try again.
    opening_.reset();
    if (!opened || key.empty()) return;
    tw::Settings::SetInt(key, 1);
    if (!tw::Settings::Save()) tw::Log::Error("RateApp on " + gameObject()->path() + ": cannot save \"" + key + "\"");
}

void RateApp::OnPointerClick(const tw::PointerEvent&) {
    // A new click replaces a request still pending, so only the latest outcome is recorded.
    opening_ = StoreLink::Open(StoreLink::DetailsUrl(packagename), *this, packagename);
}

void RateMe::OnPointerClick(const tw::PointerEvent&) {
    StoreLink::Open(StoreLink::DetailsUrl(packagename), *this, packagename);
}
