#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdBridge.h"

// The push-advert network, reached through a bridge object of the phone's runtime.
// Every call does nothing until init has set the network up.
class Airbas {
public:
    static inline std::shared_ptr<tw::AdBridge::RuntimeObject> activity; // the game's current activity
    static inline bool inity = false;                                    // the network has been set up
    static inline std::shared_ptr<tw::AdBridge::RuntimeObject> airp;     // the network's bridge object

    // Sets the network up once, with the application id and the object that takes its callbacks.
    static void init(const std::string& id, const std::string& name);
    static void ad360();
    static void smartwall();
    static void stop360();

    // Forgets the bridge object (a new run).
    static void Reset();

private:
    static void CallIfReady(const char* method);
};
