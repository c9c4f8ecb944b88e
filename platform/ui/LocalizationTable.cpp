/*
 * Serves translated texts from one shared state that is filled on demand. The first Get reads the
 * index and then the default table; SetLanguage reads the index if needed, swaps in another table
 * and tells the registered objects to ask again. The index and the default table are each tried
 * once, whether or not they can be read, until Reset clears the state.
 */
#include "platform/ui/LocalizationTable.h"

#include "platform/engine/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace tw {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
struct TableState {
    bool indexRead = false;
    std::string defaultLanguage;
    // The ordered map is what makes Languages and the list in the error message come out sorted.
    std::map<std::string, std::string> files; // language -> table file name inside Lang/
    bool tableTried = false;                  // the default table was read, or tried
    std::string language;
    std::unordered_map<std::string, std::string> texts;
    std::vector<Ref<GameObject>> askers;
};

TableState& State() {
    static TableState state;
    return state;
}

std::string IndexPath() { return Assets::Path("Lang/languages.json"); }

// A table file is a plain name in Lang/: nothing that could point elsewhere.
bool PlainTableName(const std::string& name) {
    // The length test turns away a bare ".json", which has no name before the extension.
    if (name.size() <= 5 || !name.ends_with(".json")) return false;
    return std::all_of(name.begin(), name.end() - 5,
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

std::optional<json> ReadJson(const std::string& path) {
    // The scene reader bounds the nesting and names the file for every kind of bad JSON.
    try {
        return SceneLoader::ReadFile(path);
    } catch (const LoadError& e) {
        Log::Error(e.what());
        return std::nullopt;
    }
}

void ReadIndex() {
    TableState& s = State();
    if (s.indexRead) return;
    // Set before reading, so a bad index is logged once and not read again on each lookup.
    s.indexRead = true;
    std::string path = IndexPath();
    std::optional<json> doc = ReadJson(path);
    if (!doc) return;
    // The object test must come first, since operator[] throws on other JSON types. On an object,
    // a missing key is inserted as null, so an absent "languages" fails the second test instead of
    // throwing.
    if (!doc->is_object() || !(*doc)["languages"].is_object()) {
        Log::Error(path + ": expected {\"default\": \"Language\", \"languages\": {\"Language\": \"File.json\"}}");
        return;
    }
    for (auto& [language, file] : (*doc)["languages"].items()) {
        if (!file.is_string() || !PlainTableName(file.get<std::string>())) {
            Log::Error(path + ": language \"" + language + "\": expected a file name such as \"" + language +
                       ".json\" in Lang/, got " + file.dump());
            // One bad entry is left out and the other languages stay usable.
            continue;
        }
        s.files[language] = file.get<std::string>();
    }
    const json& def = (*doc)["default"];
    // A default that is not listed leaves defaultLanguage empty: Get then loads no table by
    // itself, but SetLanguage still works with the listed languages.
    if (!def.is_string() || !s.files.contains(def.get<std::string>())) {
        Log::Error(path + ": field \"default\": expected one of the listed languages, got " + def.dump());
        return;
    }
    s.defaultLanguage = def.get<std::string>();
}

// Reads the table of a listed language; false (logged) when it cannot be read.
bool ReadTable(const std::string& language, std::unordered_map<std::string, std::string>& out) {
    TableState& s = State();
    auto it = s.files.find(language);
    if (it == s.files.end()) return false;
    std::string path = Assets::Path("Lang/" + it->second);
    std::optional<json> doc = ReadJson(path);
    if (!doc) return false;
    if (!doc->is_object()) {
        Log::Error(path + ": expected an object of key -> translated text");
        return false;
    }
    out.clear();
    for (auto& [key, text] : doc->items()) {
        if (!text.is_string()) {
            Log::Error(path + ": key \"" + key + "\": expected a text, got " + text.dump() + "; the key is left out");
            continue;
        }
        out[key] = text.get<std::string>();
    }
    return true;
}

void EnsureTable() {
    TableState& s = State();
    if (s.tableTried) return;
    s.tableTried = true;
    ReadIndex();
    if (s.defaultLanguage.empty()) return;
    // The language is recorded only when its table was read, so it stays empty after a failure.
    if (ReadTable(s.defaultLanguage, s.texts)) s.language = s.defaultLanguage;
}

// Adds an asker once, however many keys it asks for. Refs that no longer point to an object are
// dropped on each call, which keeps the list from growing; a null asker only triggers that
// clean-up.
void Register(GameObject* asker) {
    auto& askers = State().askers;
    std::erase_if(askers, [](const Ref<GameObject>& r) { return !r; });
    if (asker && std::none_of(askers.begin(), askers.end(), [&](const Ref<GameObject>& r) { return r == asker; })) {
        askers.emplace_back(asker);
    }
}
} // namespace

std::optional<std::string> LocalizationTable::Get(GameObject* asker, const std::string& key) {
    EnsureTable();
    // Registers before the lookup, so an object whose key is absent in this language is still
    // refreshed when the next one is loaded.
    Register(asker);
    const auto& texts = State().texts;
    auto it = texts.find(key);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

bool LocalizationTable::SetLanguage(const std::string& language) {
    TableState& s = State();
    ReadIndex();
    if (!s.files.contains(language)) {
        std::string known;
        for (const auto& [name, file] : s.files) known += (known.empty() ? "" : ", ") + name;
        Log::Error("localisation: unknown language \"" + language + "\" (" + IndexPath() + " lists: " +
                   (known.empty() ? "none" : known) + ")");
        return false;
    }
    // Read into a local table first, so a failed read leaves the current texts and language in
    // place.
    std::unordered_map<std::string, std::string> texts;
    if (!ReadTable(language, texts)) return false;
    s.texts = std::move(texts);
    s.language = language;
    // Without this, a first Get after SetLanguage would load the default table over the chosen
    // one.
    s.tableTried = true;
    Log::Info("localisation: language " + language);
    // LoadKey asks again and so registers again: walk a copy.
    std::vector<Ref<GameObject>> askers = s.askers;
    for (const Ref<GameObject>& r : askers) {
        // An earlier LoadKey may have ended a later object in the copy, so each ref is resolved
        // just before use.
        if (GameObject* go = r.get()) go->SendMessage("LoadKey");
    }
    return true;
}

// The reference points into the shared state, so its text changes with the next SetLanguage or
// Reset; copy it to keep it.
const std::string& LocalizationTable::language() { return State().language; }

std::vector<std::string> LocalizationTable::Languages() {
    ReadIndex();
    std::vector<std::string> out;
    for (const auto& [name, file] : State().files) out.push_back(name);
    return out;
}

std::optional<std::string> LocalizationTable::ResourceFile(const std::string& relative) {
    // System calls end a path at the first NUL, so text after one would be checked but not used.
    if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
    fs::path rel(relative);
    if (rel.has_root_path()) return std::nullopt;
    // Normalising first lets harmless steps through: "a/../b.png" becomes "b.png", while
    // "a/../../b.png" becomes "../b.png" and is refused below.
    fs::path norm = rel.lexically_normal();
    for (const fs::path& part : norm) {
        if (part == "..") return std::nullopt;
    }
    std::error_code ec;
    fs::path root = fs::canonical(Assets::Root(), ec);
    if (ec) return std::nullopt;
    // Links are followed, so the check is on where the file really is.
    fs::path full = fs::canonical(root / norm, ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters: for a root /data/res, the file /data/res2/x
    // differs at the last root component, though its text starts the same.
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end() || !fs::is_regular_file(full, ec)) return std::nullopt;
    // The result is the normalised relative path with forward slashes, not the target of a link.
    return norm.generic_string();
}

std::string LocalizationTable::SystemLanguageCode() {
    std::string locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, and the first one with a value
        // decides.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    std::string code;
    for (char c : locale) {
        // Stops at the first character that is not a letter, so "en_US.UTF-8" gives "en".
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C" and "POSIX" name no language; ISO 639 codes have two or three letters.
    if (code.size() < 2 || code.size() > 3) return "";
    return code;
}

void LocalizationTable::Reset() { State() = TableState{}; }

} // namespace tw
