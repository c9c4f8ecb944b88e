// Localised texts and pictures on language changes, the gradient effect and the world-position tween.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/tween/TweenColor.h"
#include "platform/tween/Tweener.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationTable.h"
#include "platform/ui/RectTransform.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Text.h"
#include "ui/PlayerLanguage.h"
#include "ui/XHGradient.h"
#include "ui/XLocalize.h"
#include "ui/XTweenPosObj.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {
// Checks that switching the language table rewrites texts and pictures, that the shipped tables
// cover the shipped scenes, and that the player's language is chosen in the right order; the last
// tests cover a mesh gradient and a position tween. The fixture builds a small asset tree in a
// temporary folder and points Assets at it, while the shipped-table tests use the source tree. The
// asset root, the loaded table, the settings, the log and the locale variables are process-wide,
// so a test sets the root and resets the table before it looks anything up.
class LocalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        LocalizationTable::Reset();
        // LC_ALL and LC_MESSAGES take precedence over LANG, so they must go for the LANG values
        // set here and in the tests to count.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_GB.UTF-8", 1);
        Log::SetQuiet(true);
        oldRoot_ = Assets::Root();
        // The process id keeps test processes that run side by side out of each other's files.
        base_ = fs::temp_directory_path() / ("tw-loc-" + std::to_string(::getpid()));
        // The asset root lies one level below base_, so a file can sit outside the resources and
        // still be removed in TearDown.
        root_ = base_ / "assets";
        // The folders must exist before the first Write, since an ofstream does not create them
        // and would fail without a word.
        fs::create_directories(root_ / "Lang" / "Turkish");
        Assets::SetRoot(root_.string());
        Write("Lang/languages.json", R"({ "default": "English",
            "languages": { "English": "English.json", "Turkish": "Turkish.json", "Sneaky": "../secret.json" } })");
        Write("Lang/English.json", R"({ "FilePath": "Lang/English/", "PLAY": "PLAY", "EXIT": "EXIT" })");
        // Picture names are relative to FilePath. From Lang/Turkish/, "../../../outside.png"
        // climbs to base_/outside.png, which does exist, so it can only be refused for where it
        // is.
        Write("Lang/Turkish.json", R"({ "FilePath": "Lang/Turkish/", "PLAY": "OYNA", "EXIT": "ÇIKIŞ",
            "flag": "flag.png", "outside": "../../../outside.png", "linked": "link.png", "absent": "none.png" })");
        Write("Lang/Turkish/flag.png", "png");
        Write("../outside.png", "png");
        // The link's own path looks harmless; only resolving it shows that the target is outside
        // the root.
        fs::create_symlink(base_ / "outside.png", root_ / "Lang" / "Turkish" / "link.png");
    }
    void TearDown() override {
        Assets::SetRoot(oldRoot_);
        LocalizationTable::Reset();
        // Removes the link itself and does not follow it.
        fs::remove_all(base_);
    }
    // The path is relative to the asset root. An existing file is replaced, and the temporary
    // stream closes at the end of the statement, so the text is on disk before the next call reads
    // it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative) << text;
    }
    // With an empty key the label's own text is looked up, so the text has to be in place before
    // the object is activated. The ek suffix is added only to a text that has a translation.
    static Text* Label(const std::string& text, const std::string& key = "", const std::string& ek = "") {
        GameObject* go = GameObject::Create(text);
        go->SetActive(false); // fields first, then the creation hooks
        auto* label = go->AddComponent<Text>();
        label->text = text;
        auto* loc = go->AddComponent<XLocalize>();
        loc->Key = key;
        loc->Ek = ek;
        go->SetActive(true);
        return label;
    }
    std::string oldRoot_;
    fs::path base_, root_;
};
} // namespace

TEST_F(LocalizeTest, EveryTextFollowsEachLanguageChange) {
    Text* play = Label("PLAY");                 // the scene text is the key
    Text* exit = Label("Exit", "EXIT", "!");    // keyed, with a suffix
    Text* other = Label("Score", "", " pts");   // no translation
    Text* gone = Label("PLAY");
    Engine::Get().RunFrames(1);
    EXPECT_EQ(play->text, "PLAY") << "the default language before any change";
    EXPECT_EQ(exit->text, "EXIT!");
    // The frame after this lets the destruction finish. The language changes that follow must then
    // cope with a label that is gone.
    Destroy(gone->gameObject());
    Engine::Get().RunFrames(1);

    // Going there and back shows that a label keeps its first key: once it reads "OYNA" it must
    // still look up "PLAY". The suffix must not pile up into "EXIT!!" either.
    for (const char* language : {"Turkish", "English", "Turkish"}) {
        ASSERT_TRUE(LocalizationTable::SetLanguage(language));
        bool tr = std::string(language) == "Turkish";
        EXPECT_EQ(play->text, tr ? "OYNA" : "PLAY") << "after switching to " << language;
        EXPECT_EQ(exit->text, tr ? "ÇIKIŞ!" : "EXIT!") << "after switching to " << language;
        EXPECT_EQ(other->text, "Score") << "untranslated: unchanged and no suffix";
    }
    EXPECT_EQ(LocalizationTable::language(), "Turkish");

    setenv("LANG", "ar_EG.UTF-8", 1);
    // Choosing the current language again still refreshes the labels, which is how the new LANG
    // reaches the suffix.
    LocalizationTable::SetLanguage("Turkish");
    EXPECT_EQ(exit->text, "!ÇIKIŞ") << "on an Arabic device the suffix comes first";
}

TEST_F(LocalizeTest, OnlyListedLanguagesLoad) {
    Text* play = Label("PLAY");
    // Starts from a language other than the default, so a refusal that keeps Turkish can be told
    // from a fall back to English.
    LocalizationTable::SetLanguage("Turkish");
    // An unknown name, an empty one, an index entry that points out of Lang/, and paths or file
    // names in place of a language name.
    for (const char* language : {"Klingon", "", "Sneaky", "../Turkish", "Turkish.json", "Lang/English"}) {
        EXPECT_FALSE(LocalizationTable::SetLanguage(language)) << language;
        EXPECT_EQ(LocalizationTable::language(), "Turkish") << language;
        EXPECT_EQ(play->text, "OYNA") << language;
    }
    EXPECT_EQ(LocalizationTable::Languages(), (std::vector<std::string>{"English", "Turkish"}))
        << "an index entry whose file is not a plain name in Lang/ is left out";
}

TEST_F(LocalizeTest, AnUnreadableTableIsLoggedAndChangesNothing) {
    Text* play = Label("PLAY");
    LocalizationTable::SetLanguage("Turkish");
    // The first table holds a number too large for a double. The second is well-formed but nests
    // 100,000 arrays, which must be refused without exhausting the stack.
    for (const std::string& table : {std::string(R"({ "PLAY": 1e400 })"), std::string(R"({ "PLAY": )") +
                                         std::string(100000, '[') + std::string(100000, ']') + "}"}) {
        // Overwrites the good table from SetUp, so the switch below has to read the broken one.
        Write("Lang/English.json", table);
        Log::StartCapture();
        EXPECT_FALSE(LocalizationTable::SetLanguage("English"));
        std::string log = Log::StopCapture();
        // The message must name the file, so that whoever reads the log knows which table to mend.
        EXPECT_NE(log.find("English.json"), std::string::npos) << log;
        EXPECT_EQ(play->text, "OYNA");
    }
}

TEST_F(LocalizeTest, PicturesLoadOnlyFromInsideTheResources) {
    struct Case {
        const char* key;
        const char* sprite; // after switching to Turkish
    };
    const std::vector<Case> cases{
        {"flag", "Lang/Turkish/flag.png"},
        {"outside", "old"}, // climbs out of the folder
        {"linked", "old"},  // a link inside that points outside
        {"absent", "old"},  // no such file: the current picture stays
        {"nokey", "old"},   // no translation
    };
    std::vector<Image*> images;
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.key);
        go->SetActive(false);
        auto* image = go->AddComponent<Image>();
        // A marker that no translation yields: finding it afterwards means the picture was left
        // alone.
        image->sprite = "old";
        go->AddComponent<XLocalize>()->Key = c.key;
        go->SetActive(true);
        images.push_back(image);
    }
    ASSERT_TRUE(LocalizationTable::SetLanguage("Turkish"));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(images[i]->sprite, cases[i].sprite) << cases[i].key;
        // The language's folder is taken over in each case, even where the picture itself is
        // refused or has no translation.
        EXPECT_EQ(images[i]->GetComponent<XLocalize>()->filePath, "Lang/Turkish/") << cases[i].key;
    }
}

// The shipped tables: both languages translate the same keys, and every localised text of
// the shipped scenes has a translation.
TEST(ShippedTables, CoverTheScenes) {
    Assets::SetRoot(std::string(TW_SOURCE_DIR) + "/assets");
    // Drops what an earlier test loaded from another root.
    LocalizationTable::Reset();
    // Reads the file directly instead of through LocalizationTable, so that a value that is not a
    // string is reported with its key.
    auto keys = [](const std::string& language) {
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(Assets::Path("Lang/" + language + ".json")));
        std::set<std::string> out;
        for (auto& [k, v] : doc.items()) {
            EXPECT_TRUE(v.is_string()) << language << ": " << k;
            out.insert(k);
        }
        return out;
    };
    EXPECT_EQ(LocalizationTable::Languages(), (std::vector<std::string>{"English", "Turkish"}));
    // Sets compare without regard to order, so the two files may list their keys differently.
    EXPECT_EQ(keys("English"), keys("Turkish"));
    // The key sets were just compared, so looking in the English one is enough for both languages.
    std::set<std::string> english = keys("English");
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& obj,
                                                                             const std::string& file) {
        // Gathered over all components before the check, since Text and XLocalize may come in
        // either order.
        std::string text, key;
        bool localised = false;
        for (const auto& c : obj.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "Text") text = c.value("text", "");
            if (c.value("type", "") == "XLocalize") {
                localised = true;
                key = c.value("Key", "");
            }
        }
        // The key wins over the text, as it does at run time. A localiser with neither has nothing
        // to look up and is passed over.
        if (localised && !(key.empty() ? text : key).empty()) {
            EXPECT_TRUE(english.contains(key.empty() ? text : key)) << file << ": " << obj.value("name", "");
        }
        for (const auto& child : obj.value("children", nlohmann::json::array())) walk(child, file);
    };
    for (const auto& entry : fs::directory_iterator(Assets::Path("scenes"))) {
        nlohmann::json scene = nlohmann::json::parse(std::ifstream(entry.path()));
        for (const char* list : {"objects", "templates"}) {
            for (const auto& obj : scene.value(list, nlohmann::json::array())) walk(obj, entry.path().filename());
        }
    }
}

// Every text a player reads in the garage has both translations: labels through their
// localiser, the help guide's steps through their text.
TEST(ShippedTables, TranslateEveryGarageText) {
    Assets::SetRoot(std::string(TW_SOURCE_DIR) + "/assets");
    LocalizationTable::Reset();
    std::set<std::string> english, turkish;
    for (auto [language, keys] : {std::pair{"English", &english}, std::pair{"Turkish", &turkish}}) {
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(Assets::Path(std::string("Lang/") + language + ".json")));
        for (auto& [k, v] : doc.items()) keys->insert(k);
    }
    auto words = [](const std::string& text) {
        // Labels without letters, such as "100", need no translation. Bytes from 0x80 up belong to
        // non-ASCII UTF-8 letters such as "Ç" and count as words; the unsigned parameter also
        // keeps isalpha defined for them.
        return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; });
    };
    std::vector<std::string> untranslated;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& obj,
                                                                             const std::string& path) {
        std::string text, key;
        bool localised = false;
        for (const auto& c : obj.value("components", nlohmann::json::array())) {
            const std::string type = c.value("type", "");
            if (type == "Text") text = c.value("text", "");
            if (type == "XLocalize") {
                localised = true;
                key = c.value("Key", "");
            }
            if (type == "UIHelpGuide") {
                // Guide steps carry their text themselves, so they are looked up directly and need
                // no XLocalize.
                for (const auto& step : c.value("guide", nlohmann::json::array())) {
                    const std::string says = step.value("text", "");
                    if (!english.contains(says) || !turkish.contains(says)) untranslated.push_back(path + ": " + says);
                }
            }
        }
        const std::string shown = key.empty() ? text : key;
        // An object without text or key gives an empty string, which has no words and is skipped.
        if (words(shown) && (!localised || !english.contains(shown) || !turkish.contains(shown))) {
            untranslated.push_back(path + ": " + shown);
        }
        for (const auto& child : obj.value("children", nlohmann::json::array())) {
            // The path grows with the depth, so a failure reads like "Menu/Play: text".
            walk(child, path + "/" + child.value("name", ""));
        }
    };
    nlohmann::json garage = nlohmann::json::parse(std::ifstream(Assets::Path("scenes/garage.json")));
    for (const char* list : {"objects", "templates"}) {
        for (const auto& obj : garage.value(list, nlohmann::json::array())) walk(obj, obj.value("name", ""));
    }
    // Comparing whole lists prints all missing texts in one run instead of stopping at the first.
    EXPECT_EQ(untranslated, std::vector<std::string>{});
}

// The language a player reads: the stored choice, else the system's where a table exists, else English.
TEST(PlayerLanguageTest, TheChoiceElseTheSystemsLanguageElseEnglish) {
    Assets::SetRoot(std::string(TW_SOURCE_DIR) + "/assets");
    LocalizationTable::Reset();
    Settings::Close(); // an unsaved store of its own in memory
    struct Case {
        const char* stored; // "language", empty for none
        const char* system; // LC_ALL
        const char* chosen;
        // A warning is due only when a stored choice has no table. A system language without one,
        // such as de_DE, falls back to English quietly.
        bool warned;
    };
    const std::vector<Case> cases = {
        {"", "C", "English", false},          {"", "tr_TR.UTF-8", "Turkish", false},
        {"", "de_DE.UTF-8", "English", false}, {"Turkish", "en_US.UTF-8", "Turkish", false},
        {"English", "tr_TR.UTF-8", "English", false}, {"Klingon", "tr_TR.UTF-8", "Turkish", true},
        {"../English", "C", "English", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " on " + c.system);
        // LC_ALL overrides the other locale variables, so the locale of the machine running the
        // test does not matter.
        setenv("LC_ALL", c.system, 1);
        Settings::DeleteAll();
        // Written straight to the settings, because Choose refuses a language without a table and
        // could not store the bad values tested here.
        if (*c.stored) Settings::SetString(PlayerLanguage::kKey, c.stored);
        Log::StartCapture();
        EXPECT_EQ(PlayerLanguage::Chosen(), c.chosen);
        EXPECT_EQ(Log::StopCapture().find("warning") != std::string::npos, c.warned);
    }
    // A choice is stored only for a language with a table, and loads it at once.
    setenv("LC_ALL", "C", 1);
    Settings::DeleteAll();
    // The refusal below is expected, so its message is kept out of the test output.
    Log::SetQuiet(true);
    EXPECT_FALSE(PlayerLanguage::Choose("Klingon"));
    Log::SetQuiet(false);
    // A refused choice must leave no trace, or the next start would read it back.
    EXPECT_FALSE(Settings::HasKey(PlayerLanguage::kKey));
    EXPECT_TRUE(PlayerLanguage::Choose("Turkish"));
    EXPECT_EQ(Settings::GetString(PlayerLanguage::kKey), "Turkish");
    EXPECT_EQ(LocalizationTable::language(), "Turkish");
    unsetenv("LC_ALL");
    LocalizationTable::Reset();
}

namespace {
// Gradient colours are 8-bit.
::testing::AssertionResult Near(const Color& a, const Color& b) {
    for (int i = 0; i < 4; ++i) {
        // Half of one 8-bit step of 1/255, the most that rounding can add: 0.5 is stored as
        // 128/255, which is off by exactly 1/510.
        if (std::abs(a[i] - b[i]) > 1.0f / 510) {
            return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ")";
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(XHGradientTest, RecoloursARectangleAndFollowsTweensOnItsObject) {
    Engine::Reset();
    GameObject* go = GameObject::Create("Bar");
    // Centred on the origin, the bar has its edges at y = -10 and 10. Both are exact in a float,
    // which is why the helper below may compare with ==.
    go->AddComponent<RectTransform>()->sizeDelta = {100, 20};
    auto* image = go->AddComponent<Image>();
    auto* gradient = go->AddComponent<XHGradient>();
    gradient->bottomColor = Color(1, 0, 0, 1);
    gradient->topColor = Color(0, 0, 1, 1);
    std::vector<UIVertex> mesh;
    // Builds the mesh anew on each call, so it shows the current state of the gradient and the
    // tweens.
    auto colourAt = [&](float y) {
        image->BuildMesh(mesh);
        std::vector<Color> out;
        for (const UIVertex& v : mesh) {
            if (v.position.y == y) out.push_back(v.color);
        }
        return out;
    };
    for (const Color& c : colourAt(-10)) EXPECT_TRUE(Near(c, Color(1, 0, 0, 1))) << "bottom";
    for (const Color& c : colourAt(10)) EXPECT_TRUE(Near(c, Color(0, 0, 1, 1))) << "top";
    // The loops above would pass without checking anything if no vertex lay on the edge.
    EXPECT_FALSE(colourAt(10).empty());

    auto* colour = go->AddComponent<TweenColor>();
    // With equal end points the value is the same at any progress, so Initialise is enough and no
    // frames have to run.
    colour->from = colour->to = Color(0, 1, 0, 1);
    colour->Initialise();
    auto* alpha = go->AddComponent<TweenAlpha>();
    alpha->from = alpha->to = 0.6f;
    alpha->Initialise();
    for (const Color& c : colourAt(10)) EXPECT_TRUE(Near(c, Color(0, 1, 0, 0.6f))) << "top follows the colour and alpha tweens";
    for (const Color& c : colourAt(-10)) EXPECT_TRUE(Near(c, Color(1, 0, 0, 0.6f))) << "bottom takes the alpha";

    gradient->hor = true;
    image->BuildMesh(mesh);
    for (const UIVertex& v : mesh) {
        // Sideways, the bottom colour goes to the left edge and the top colour to the right, with
        // the tweened values still in force.
        EXPECT_TRUE(Near(v.color, v.position.x < 0 ? Color(1, 0, 0, 0.6f) : Color(0, 1, 0, 0.6f))) << "left to right";
    }
}

TEST(XTweenPosObjTest, RelativeOffsetsMoveFromWhereTheObjectStands) {
    Engine::Reset();
    GameObject* go = GameObject::Create("Arrow");
    go->transform().setPosition({5, 0, 0});
    // Inactive while the fields are set, so that the tween starts with relativeToObject and the
    // offset already in place.
    go->SetActive(false);
    auto* tween = go->AddComponent<XTweenPosObj>();
    tween->relativeToObject = true;
    // An offset, not a place: from (5, 0, 0) the tween ends at (5, 10, 0).
    tween->to = {0, 10, 0};
    tween->duration = 1;
    go->SetActive(true);
    EXPECT_EQ(go->transform().position(), Vector3(5, 0, 0));
    // Thirty frames are half of the one-second duration, so the object is halfway, at y = 5.
    Engine::Get().RunFrames(30);
    EXPECT_NEAR(go->transform().position().y, 5, 1e-3f);
    // Seventy frames in all run past the end. The surplus absorbs rounding in the time steps, and
    // the tween must stop exactly on its end point.
    Engine::Get().RunFrames(40);
    EXPECT_EQ(go->transform().position(), Vector3(5, 10, 0));
    // If the offset were applied again from the current position, the path would shift to run from
    // y = 10 to 20. Playing back and then forward shows that it stays at 0 to 10.
    tween->PlayReverse();
    Engine::Get().RunFrames(70);
    EXPECT_EQ(go->transform().position(), Vector3(5, 0, 0)) << "played back, the end points have not moved";
    tween->PlayForward();
    Engine::Get().RunFrames(70);
    EXPECT_EQ(go->transform().position(), Vector3(5, 10, 0));
}
