#pragma once
#include "platform/ads/AdBridge.h"
#include "platform/engine/Component.h"

// The advert controller: one per run, kept across scene loads. It starts both advert
// networks once, shows an advert whenever the menu scene (build index 0) loads, and the
// smart wall when a video advert is closed.
class adcontrol : public tw::Behaviour {
public:
    // The push network's application id: a build setting, not a scene field, so neither
    // scene files nor the dump ever hold it. Empty: the push network is not started.
    std::string appid;

    static inline tw::Ref<adcontrol> instance;      // the controller that lives for the run
    static inline int lvlad = 0;                    // level-end advert requests so far
    static inline tw::AdBridge::VideoListener handler; // the video network's display events

    adcontrol();

    void Awake() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

    // Every odd request fetches a video advert, every even one shows it when there is one.
    static void showlevelad();
    void adac() {}
    tw::Routine loadad();

    // Forgets the instance, the count and whether the networks were started (a new run).
    static void Reset();

private:
    static inline bool networksStarted_ = false; // once per run, even if the instance goes
};
