/*
 * Decides when adverts appear and which network supplies them. Awake claims the single instance,
 * starts the networks and installs the video listener; a load of scene 0 then runs loadad, which
 * prefers a video and falls back on the smart wall. showlevelad keeps its own count and needs no
 * instance. The shared state is static, so it outlives the object until Reset.
 */
#include "ads/adcontrol.h"

#include "ads/AdSettings.h"
#include "ads/Airbas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Scene.h"

TW_COMPONENT(adcontrol, tw::Behaviour)

adcontrol::adcontrol() : appid(AdSettings::appId()) {}

void adcontrol::Awake() {
    if (instance) {
        if (instance != this) tw::Destroy(gameObject());
        return;
    }
    instance = this;
    tw::DontDestroyOnLoad(gameObject());
    // The suffix must be added before init, which hands this name over as the callback object.
    gameObject()->name += std::to_string(tw::Random::Range(100, 1000));
    if (networksStarted_) return;
    networksStarted_ = true;
    AdSettings::LogState();
    if (!appid.empty()) Airbas::init(appid, gameObject()->name);
    Airbas::ad360();
    Airbas::smartwall();
    tw::AdBridge::VideoStart(AdSettings::publisherId(), 0);
    if (!handler) {
        // Only a closed video advert matters; show, click, failed, available, fetch_failed
        // and the audio states are ignored.
        handler = [](const std::string& state, const std::string&) {
            if (state == "hide") Airbas::smartwall();
        };
    }
    tw::AdBridge::VideoSetListener(handler);
}

void adcontrol::OnSceneLoaded(const tw::Scene& scene) {
    if (instance != this || scene.buildIndex() != 0) return;
    StartRoutine(loadad());
    Airbas::ad360();
}

tw::Routine adcontrol::loadad() {
    if (!tw::AdBridge::VideoAvailable()) {
        // The fetch gets two seconds to deliver before availability is asked once more.
        tw::AdBridge::VideoFetch();
        // Real time: the menu can be reached from a paused level.
        co_await tw::WaitRealtime{2};
    }
    if (tw::AdBridge::VideoAvailable()) {
        tw::AdBridge::VideoShow();
    } else {
        Airbas::smartwall();
    }
}

void adcontrol::showlevelad() {
    // Request 1 fetches and request 2 shows what has arrived; with no video ready, an even request
    // does nothing.
    ++lvlad;
    if (lvlad % 2 == 1) {
        tw::AdBridge::VideoFetch();
    } else if (tw::AdBridge::VideoAvailable()) {
        tw::AdBridge::VideoShow();
    }
}

void adcontrol::Reset() {
    instance.reset();
    lvlad = 0;
    handler = nullptr;
    networksStarted_ = false;
}
