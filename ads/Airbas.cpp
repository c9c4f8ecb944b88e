/*
 * Builds the push network's bridge object once and forwards named calls to it. init returns early
 * while airp exists, so later ids are ignored until Reset. inity turns true only after the setters
 * have run, and CallIfReady needs both.
 */
#include "ads/Airbas.h"

#include "ads/AdSettings.h"

void Airbas::init(const std::string& id, const std::string& name) {
    if (airp) return;
    activity = tw::AdBridge::CurrentActivity();
    airp = tw::AdBridge::NewObject("PushAdBridge", activity);
    airp->Call("setAppId", {id});
    airp->Call("setPlacementId", {"0"});
    airp->Call("setApiKey", {AdSettings::apiKey()});
    airp->Call("setSDKStatus", {"Enabled"});
    airp->Call("setCallbackObject", {name});
    inity = true;
}

void Airbas::ad360() { CallIfReady("start360Ad"); }

void Airbas::smartwall() { CallIfReady("airSmartWallAd"); }

void Airbas::stop360() { CallIfReady("stop360Ad"); }

void Airbas::CallIfReady(const char* method) {
    if (inity && airp) airp->Call(method);
}

void Airbas::Reset() {
    activity.reset();
    airp.reset();
    inity = false;
}
