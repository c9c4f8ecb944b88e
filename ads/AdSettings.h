#pragma once
#include <string>

// The advert networks' credentials. They are build settings (cmake -DTILTWING_AD_PUBLISHER_ID=...
// -DTILTWING_AD_API_KEY=... -DTILTWING_AD_APP_ID=...), empty by default, and never logged.
class AdSettings {
public:
    static const std::string& publisherId(); // video network: 32 hexadecimal digits
    static const std::string& apiKey();      // push network: 19 decimal digits
    static const std::string& appId();       // push network's application identifier
    // Logs whether each one is set (never its value) and whether a set one has its expected form.
    static void LogState();
};
