/*
 * Settles which language table is loaded. Chosen ranks the candidates against the list of tables:
 * the stored choice, the system's language, the fallback, then the first one listed. Apply loads
 * the result, and Choose stores a new choice and then goes through Apply as well, so both take the
 * same path.
 */
#include "ui/PlayerLanguage.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/LocalizationTable.h"

using namespace tw;

namespace {
bool Listed(const std::vector<std::string>& languages, const std::string& language) {
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}
} // namespace

std::string PlayerLanguage::OfSystem() {
    const std::string code = LocalizationTable::SystemLanguageCode();
    if (code.empty()) return "";
    const std::string path = Assets::Path("Lang/languages.json");
    std::ifstream in(path);
    // With exceptions off, a missing or malformed file gives a discarded value, which is not an
    // object and so ends in the empty result below.
    nlohmann::json index = nlohmann::json::parse(in, nullptr, false);
    // The table index reports its own faults; without codes no system language is known.
    if (!index.is_object() || !index.contains("codes") || !index["codes"].is_object()) return "";
    // A code without an entry yields a null value, which is no string and so also returns empty.
    const nlohmann::json& language = index["codes"].value(code, nlohmann::json());
    return language.is_string() ? language.get<std::string>() : "";
}

std::string PlayerLanguage::Chosen() {
    const std::vector<std::string> languages = LocalizationTable::Languages();
    if (languages.empty()) return "";
    const std::string stored = Settings::GetString(kKey, "");
    if (Listed(languages, stored)) return stored;
    if (!stored.empty()) {
        Log::Warning("language: the stored \"" + std::string(kKey) + "\" is \"" + stored +
                     "\", which has no table; using the system's or English");
    }
    const std::string system = OfSystem();
    // An empty result from OfSystem simply fails this lookup, like a language without a table.
    if (Listed(languages, system)) return system;
    return Listed(languages, kFallback) ? kFallback : languages.front();
}

void PlayerLanguage::Apply() {
    const std::string language = Chosen();
    if (!language.empty() && language != LocalizationTable::language()) LocalizationTable::SetLanguage(language);
}

void PlayerLanguage::ApplyBeforeFirstText() {
    // An empty loaded language means no table has been loaded yet; later calls then do nothing.
    if (LocalizationTable::language().empty()) Apply();
}

bool PlayerLanguage::Choose(const std::string& language) {
    if (!Listed(LocalizationTable::Languages(), language)) {
        Log::Error("language: \"" + language + "\" has no table in Lang/languages.json; not chosen");
        return false;
    }
    // Stored before Apply, which reads the choice back through Chosen. A failed save is only
    // logged, and the language still changes.
    Settings::SetString(kKey, language);
    if (!Settings::Save()) Log::Error("language: the choice of \"" + language + "\" could not be saved");
    Apply();
    return true;
}
