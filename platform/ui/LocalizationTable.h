#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tw {

class GameObject;

// Translated texts by key for the current language, read from the tables under the
// resources' "Lang/" folder. "Lang/languages.json" lists the known languages and the
// table file of each ({"default": "English", "languages": {"English": "English.json"}});
// a table is only ever read from that list. A table is one JSON object of key -> text.
// Objects that asked for a key are sent the message "LoadKey" when the language changes.
class LocalizationTable {
public:
    // The translation of `key` in the current language, or none. Registers `asker` (when
    // given) for refresh. The default language's table is read on first use.
    static std::optional<std::string> Get(GameObject* asker, const std::string& key);

    // Reads the table of a known language, then sends "LoadKey" to every registered
    // object. An unknown language or an unreadable table is logged and changes nothing.
    static bool SetLanguage(const std::string& language);
    // The language whose table is loaded; empty before any table was read.
    static const std::string& language();
    // The known languages of the index, sorted; empty (with an error logged) when the index is bad.
    static std::vector<std::string> Languages();

    // `relative` as a path inside the resources folder when it names a regular file there;
    // none for absolute paths, paths that leave the folder (also through links) and absent files.
    static std::optional<std::string> ResourceFile(const std::string& relative);

    // The device's system language as a lower-case ISO 639 code ("ar", "en") from the
    // locale variables LC_ALL, LC_MESSAGES and LANG; empty for the C locale or none.
    static std::string SystemLanguageCode();

    // Forgets the table, the language, the index and every registration.
    static void Reset();
};

} // namespace tw
