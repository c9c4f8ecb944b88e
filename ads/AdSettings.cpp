/*
 * Turns three build macros into strings that are made on first use and shared for the rest of the
 * run, so callers may keep the returned references. LogState passes each one through LogOne, which
 * checks the form and logs a verdict without the value. A wrong form is only reported: the
 * accessors still return the string.
 */
#include "ads/AdSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/log/Log.h"

// The build passes these to this file only; a build without them has no adverts.
#ifndef TILTWING_AD_PUBLISHER_ID
#define TILTWING_AD_PUBLISHER_ID ""
#endif
#ifndef TILTWING_AD_API_KEY
#define TILTWING_AD_API_KEY ""
#endif
#ifndef TILTWING_AD_APP_ID
#define TILTWING_AD_APP_ID ""
#endif

const std::string& AdSettings::publisherId() {
    static const std::string id = TILTWING_AD_PUBLISHER_ID;
    return id;
}

const std::string& AdSettings::apiKey() {
    static const std::string key = TILTWING_AD_API_KEY;
    return key;
}

const std::string& AdSettings::appId() {
    static const std::string id = TILTWING_AD_APP_ID;
    return id;
}

namespace {
enum class Form { Any, Hex, Decimal };

bool HasForm(const std::string& value, size_t length, Form form) {
    if (form == Form::Any) return true;
    // The parameter is unsigned char because isxdigit and isdigit are undefined for negative char
    // values.
    return value.size() == length && std::all_of(value.begin(), value.end(), [form](unsigned char c) {
               return form == Form::Hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
           });
}

void LogOne(const char* name, const std::string& value, size_t length, Form form, const char* formName) {
    // Empty is tested first, since an unset value is normal and must not be logged as a malformed
    // one.
    if (value.empty()) {
        tw::Log::Info(std::string("adverts: ") + name + " is empty");
    } else if (!HasForm(value, length, form)) {
        tw::Log::Error(std::string("adverts: ") + name + " is set but is not " + formName);
    } else {
        tw::Log::Info(std::string("adverts: ") + name + " is set");
    }
}
} // namespace

void AdSettings::LogState() {
    LogOne("TILTWING_AD_PUBLISHER_ID", publisherId(), 32, Form::Hex, "32 hexadecimal digits");
    LogOne("TILTWING_AD_API_KEY", apiKey(), 19, Form::Decimal, "19 decimal digits");
    LogOne("TILTWING_AD_APP_ID", appId(), 0, Form::Any, "");
}
