#pragma once
#include <string>

// The language the player reads the game in: the one chosen on the Settings screen (stored
// under "language"), else the system's language where there is a table for it, else English.
class PlayerLanguage {
public:
    static constexpr const char* kKey = "language";      // stored string: a language of Lang/languages.json
    static constexpr const char* kFallback = "English";

    // The language to show; empty when the table index lists none.
    static std::string Chosen();
    // Loads the chosen language unless it is the one loaded.
    static void Apply();
    // Applies the chosen language before the first text of a run is translated.
    static void ApplyBeforeFirstText();
    // Stores the choice, saves and loads it; false (logged, nothing stored) for a language with no table.
    static bool Choose(const std::string& language);
    // The language that Lang/languages.json's "codes" gives the system's language code, or empty.
    static std::string OfSystem();
};
