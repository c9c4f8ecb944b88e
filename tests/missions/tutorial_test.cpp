// The flying-car tutorial and the control help guide on the real frame loop: a level HUD loaded
// from a file with the real flying car and wing switch, clicks through the toolkit's dispatch,
// axes as the on-screen pedals and yoke write them, a real settings file.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "missions/FlyCarTut.h"
#include "missions/UIHelpGuide.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "vehicles/FlyingCar.h"

using namespace tw;
using json = nlohmann::json;

namespace {

// Builds a HUD scene as JSON around a car taken from the garage scene, runs it in the engine and
// checks what appears on screen and what lands in the settings file. Small helpers return JSON
// pieces that HudScene assembles, and the fixture writes two such scenes to a temporary folder,
// one per car template. A test loads a scene, clicks controls or sets axes, runs frames, then
// reads back hint names, guide state and stored keys. Keys that decide whether an overlay shows
// have to be set before the scene is loaded.
json Rect(float x, float y, float w = 160, float h = 60) {
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
            {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

// The text doubles as the object's name, which is what Hints() reports. With raycastTarget off the
// label does not catch clicks meant for the controls.
json Hint(const std::string& name, bool active) {
    return {{"name", name}, {"active", active},
            {"components", json::array({Rect(400, 600, 480, 60), {{"type", "Text"}, {"text", name}, {"raycastTarget", false}}})}};
}

// One step of the guide. The element goes under "image" for a step finished by tapping it and
// under "transform" for a step finished by the next button, so exactly one of the two keys is
// present.
json Guider(bool click, const std::string& element, bool btnenable, const std::string& text) {
    json step = {{"click", click}, {"btnenable", btnenable}, {"text", text}};
    step[click ? "image" : "transform"] = {{"ref", element}};
    return step;
}

// Turns a template's references into itself ("templates/<name>/...") into references to the
// scene object of that name it becomes.
void RefsToObject(json& j, const std::string& name) {
    // Numbers, strings and nulls end the recursion; arrays and objects are searched to any depth.
    if (!j.is_structured()) return;
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        const std::string ref = j["ref"], prefix = "templates/";
        // The match is the exact name or the name followed by a slash. For "BaseCar",
        // "templates/BaseCar/Body" becomes "BaseCar/Body", while "templates/BaseCar2" stays a
        // template reference.
        if (ref == prefix + name || ref.rfind(prefix + name + "/", 0) == 0) j["ref"] = ref.substr(prefix.size());
    }
    for (json& v : j) RefsToObject(v, name);
}

// A level HUD: the tutorial overlay above the wing switch, a guide over the controls, and the
// flying car the garage ships as the player; the garage's other templates (the wheel models the
// car sells among them) come along.
json HudScene(const std::string& carTemplate = "FlyingCarTemplate") {
    // Reads the shipped garage scene from the source tree, so a renamed template there leaves
    // flyingCar null and changes what these tests load.
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
    const json garage = json::parse(in);
    json flyingCar, templates = json::array();
    for (const json& t : garage["templates"]) {
        if (t["name"] == carTemplate) {
            flyingCar = t;
        } else {
            templates.push_back(t);
        }
    }
    // The car is about to stand in the scene as an object and is left out of the templates list,
    // so references to its own parts would otherwise point at a template that no longer exists.
    RefsToObject(flyingCar, carTemplate);
    flyingCar["tag"] = "Player";

    // Nitro sits in the middle of three siblings on purpose of the order checks: moving it to the
    // end and back again both change its index.
    json controls = {
        {"name", "Controls"},
        {"components", json::array({Rect(0, 0, 1280, 200)})},
        {"children",
         json::array({{{"name", "Wings"},
                       {"components", json::array({Rect(20, 20), {{"type", "Image"}},
                                                   {{"type", "GGUI_Switch"}, {"key", "setwings"}}})}},
                      {{"name", "Nitro"},
                       {"components", json::array({Rect(200, 20), {{"type", "Image"}},
                                                   {{"type", "GGUI_Button"}, {"key", "boost"}}})}},
                      {{"name", "Horn"}, {"components", json::array({Rect(380, 20), {{"type", "Image"}}})}}})}};
    // Speedo starts inactive and first of two children, so the guide's first step has to both show
    // it and move it to the end.
    json panel = {{"name", "Panel"},
                  {"components", json::array({Rect(900, 400, 300, 200)})},
                  {"children", json::array({{{"name", "Speedo"}, {"active", false},
                                             {"components", json::array({Rect(0, 0, 100, 50), {{"type", "Image"}}})}},
                                            {{"name", "Fuel"}, {"components", json::array({Rect(120, 0, 100, 50)})}}})}};
    // Three steps: next button, tap on Nitro, next button. The button sends the message
    // "nextguide" to the Guide object, which is how a click reaches UIHelpGuide.
    json guide = {
        {"name", "Guide"},
        {"components",
         json::array({{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                      {{"type", "UIHelpGuide"},
                       {"highlight", {{"ref", "Canvas/Guide/Marker"}}},
                       {"btn", {{"ref", "Canvas/Guide/NextButton"}}},
                       {"txt", {{"ref", "Canvas/Guide/Says"}}},
                       {"guide", json::array({Guider(false, "Canvas/Panel/Speedo", true, "Your speed"),
                                              Guider(true, "Canvas/Controls/Nitro", false, "Tap nitro"),
                                              Guider(false, "Canvas/Controls/Horn", true, "Honk")})}}})},
        {"children",
         json::array({{{"name", "Marker"}, {"components", json::array({Rect(0, 0, 10, 10)})}},
                      {{"name", "Says"}, {"components", json::array({Rect(400, 300, 480, 60), {{"type", "Text"}, {"raycastTarget", false}}})}},
                      {{"name", "NextButton"},
                       {"components",
                        json::array({Rect(1100, 250), {{"type", "Image"}},
                                     {{"type", "Button"},
                                      {"onClick", json::array({{{"target", {{"ref", "Canvas/Guide"}}},
                                                                {"message", "nextguide"},
                                                                {"argument", "none"}}})}}})}}})}};
    // Unfold alone starts active, matching the first hint the tests expect.
    json tut = {{"name", "Tutorial"},
                {"components", json::array({{{"type", "RectTransform"}}, {{"type", "FlyCarTut"}}})},
                {"children", json::array({Hint("Unfold", true), Hint("Accelerate", false), Hint("PullUp", false)})}};
    return {{"name", "hud"},
            {"objects",
             json::array({{{"name", "GameManager"}, {"components", json::array({{{"type", "GameManager"}}})}},
                          {{"name", "CrossInput"}, {"components", json::array({{{"type", "CrossInput"}}})}},
                          {{"name", "Ground"},
                           {"position", {0, -0.5, 0}},
                           {"components", json::array({{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}})}},
                          flyingCar,
                          {{"name", "Canvas"},
                           {"components", json::array({{{"type", "RectTransform"}},
                                                       {{"type", "Canvas"}, {"referenceResolution", {1280, 720}}}})},
                           {"children", json::array({tut, controls, panel, guide})}}})},
            {"templates", templates}};
}

// Gives each test its own folder, settings file and scene files, so a key stored by one test is
// not seen by another.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // Has to come before the device opens, because OpenAL reads the variable when it picks its
        // driver.
        setenv("ALSOFT_DRIVERS", "null", 1);
        AudioDevice::Open(true);
        ASSERT_TRUE(Settings::Open(db()));
        dir_.Write("hud.json", HudScene().dump());
        // The same HUD around a car that does not fly, for the test that expects the wing hints to
        // stay hidden.
        dir_.Write("groundhud.json", HudScene("BaseCar").dump());
    }
    void TearDown() override {
        // Reset in this order the scene goes first, and the GUI registry, settings and audio
        // device follow once its objects no longer need them.
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        GameGUI::Clear();
        Settings::Close();
        AudioDevice::Close();
        Log::SetQuiet(false);
    }
    std::string db() const { return (dir_ / "settings.db").string(); }

    // The callback is handed to LoadUIScene for work that must be done before the scene's
    // components start, such as registering a GUI handler.
    void Load(const std::function<void()>& beforeStart = {}) { LoadUIScene(dir_ / "hud.json", beforeStart); }
    static GameObject* Find(const std::string& path) { return Engine::Get().FindByPath(path); }
    // The hints on show, by name; "(gone)" once the overlay is destroyed.
    static std::string Hints() {
        GameObject* tut = Find("Canvas/Tutorial");
        if (!tut) return "(gone)";
        std::string out;
        for (Transform* c : tut->transform().children()) {
            // Names are joined with spaces, so two hints on show would read "Unfold Accelerate".
            // Comparing with a single name therefore also proves that the others are hidden.
            if (c->gameObject()->activeSelf()) out += (out.empty() ? "" : " ") + c->gameObject()->name;
        }
        return out;
    }
    // Opens a second store on the same file, so it sees what was really saved and not values still
    // held in memory by Settings. A missing key comes back as -99, which no test stores.
    int DiskInt(const std::string& key) const {
        SettingsStore disk;
        disk.Open(db());
        return disk.GetInt(key, -99);
    }

    TestFolder dir_{"tutorial"};
};

} // namespace

TEST_F(TutorialTest, HintsAdvanceOnlyOnTheirOwnActionsAndTheEndIsStored) {
    Load();
    ASSERT_EQ(Hints(), "Unfold");
    // Makes a step that sets an axis and runs two frames, giving the tutorial time to read the new
    // value. The axis keeps that value until a later step changes it.
    auto axis = [](CrossInput::Axis a, float v) {
        return [a, v] {
            CrossInput::SetAxis(a, v);
            Engine::Get().RunFrames(2);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* hints;
    };
    // The order matters. Actions for later hints come first and must be ignored; the pedals are
    // then released so a leftover value cannot skip Accelerate as soon as the wings open. Both
    // limits are strict: 0.5 and -0.35 do nothing, 0.51 and -0.36 advance.
    const std::vector<Step> steps = {
        {"accelerate first", axis(CrossInput::Axis::Vertical, 1), "Unfold"},
        {"pull up first", axis(CrossInput::Axis::Pitch, -1), "Unfold"},
        {"fold the wings", [] { GameGUI::Call("setwings", Args{false}); Engine::Get().RunFrames(1); }, "Unfold"},
        {"release the pedals", [&] { axis(CrossInput::Axis::Vertical, 0)(); axis(CrossInput::Axis::Pitch, 0)(); }, "Unfold"},
        {"tap the wing switch", [] { ClickPath("Canvas/Controls/Wings"); }, "Accelerate"},
        {"pedal at exactly 0.5", axis(CrossInput::Axis::Vertical, 0.5f), "Accelerate"},
        {"pedal at 0.51", axis(CrossInput::Axis::Vertical, 0.51f), "PullUp"},
        {"wings again during the last hint", [] { GameGUI::Call("setwings", Args{true}); Engine::Get().RunFrames(1); }, "PullUp"},
        {"pitch at exactly -0.35", axis(CrossInput::Axis::Pitch, -0.35f), "PullUp"},
        {"pitch at -0.36", axis(CrossInput::Axis::Pitch, -0.36f), "(gone)"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Hints(), s.hints) << s.what;
        // Until the overlay is gone nothing may be on disk, so quitting halfway shows the tutorial
        // again.
        if (std::string(s.hints) != "(gone)") {
            EXPECT_EQ(DiskInt("tutdone"), -99) << s.what;
        }
    }
    EXPECT_EQ(DiskInt("tutdone"), 1) << "saved at once";
    EXPECT_TRUE(Engine::Get().FindObjectOfType<FlyingCar>()->flying) << "the switch also reached the car";
    // The overlay is destroyed by now. This call must still go through without reaching into it;
    // there is no expectation, as getting to the end is the check.
    GameGUI::Call("setwings", Args{true});
    Engine::Get().RunFrames(1);
}

TEST_F(TutorialTest, AFinishedTutorialNeverShowsAgainInAnyLevel) {
    Settings::SetInt("tutdone", 1);
    Settings::Save();
    // The second round loads the scene anew, so the stored key has to keep the overlay away there
    // as well, while the wing switch goes on working for the car.
    for (int level = 0; level < 2; ++level) {
        Load();
        EXPECT_EQ(Hints(), "(gone)") << "level scene " << level;
        ClickPath("Canvas/Controls/Wings");
        CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
        Engine::Get().RunFrames(2);
        EXPECT_TRUE(Engine::Get().FindObjectOfType<FlyingCar>()->flying);
    }
}

TEST_F(TutorialTest, HelpGuideWalksItsStepsByButtonAndByTheTappedControl) {
    int boosts = 0;
    // The handler is registered before the scene starts and counts presses, which shows later that
    // a highlighted button still does its normal job.
    Load([&] { GameGUI::RegisterP("boost", [&](const Args&) { ++boosts; }); });
    auto* guide = Find("Canvas/Guide")->GetComponent<UIHelpGuide>();
    GameObject* next = Find("Canvas/Guide/NextButton");
    auto says = [] { return Find("Canvas/Guide/Says")->GetComponent<Text>()->text; };
    // Where a UI element sits on screen: the centre of its rect.
    auto centre = [](const GameObject* go) {
        tw::Rect r = go->GetComponent<RectTransform>()->screenRect();
        return Vector2(r.x + r.width / 2, r.y + r.height / 2);
    };
    // Centres are compared because the marker's own size, 10 by 10 in the scene, need not match
    // the element it points at.
    auto marker = [&] { return centre(Find("Canvas/Guide/Marker")); };
    Transform& speedo = Find("Canvas/Panel/Speedo")->transform();
    Transform& nitro = Find("Canvas/Controls/Nitro")->transform();
    EXPECT_EQ(Settings::GetInt("conrolhelp"), 1) << "stored as it starts showing";

    EXPECT_EQ(guide->curr, 0);
    EXPECT_EQ(says(), "Your speed");
    EXPECT_TRUE(next->activeSelf());
    EXPECT_TRUE(speedo.gameObject()->activeSelf()) << "the highlighted element is shown";
    EXPECT_EQ(speedo.GetSiblingIndex(), speedo.parent()->childCount() - 1);
    EXPECT_LT(Vector2::Distance(marker(), centre(speedo.gameObject())), 1e-3f);

    // Noted before the step begins, since the guide moves Nitro to the end of its siblings and has
    // to put it back here afterwards.
    int nitroIndex = nitro.GetSiblingIndex();
    ClickPath("Canvas/Guide/NextButton");
    EXPECT_EQ(guide->curr, 1);
    EXPECT_EQ(says(), "Tap nitro");
    EXPECT_FALSE(next->activeSelf()) << "a tap step hides the next button";
    EXPECT_EQ(nitro.GetSiblingIndex(), nitro.parent()->childCount() - 1) << "drawn on top";
    EXPECT_LT(Vector2::Distance(marker(), centre(nitro.gameObject())), 1e-3f);

    ClickPath("Canvas/Controls/Nitro");
    EXPECT_EQ(boosts, 1) << "the control still works";
    EXPECT_EQ(guide->curr, 2);
    EXPECT_EQ(says(), "Honk");
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(nitro.GetSiblingIndex(), nitroIndex) << "back in its place";

    // Nitro was the way forward in step 1 only. In step 2 a tap counts as a boost, now 2, but curr
    // must not move.
    ClickPath("Canvas/Controls/Nitro");
    EXPECT_EQ(boosts, 2);
    EXPECT_EQ(guide->curr, 2) << "later taps do not advance the guide";
    ClickPath("Canvas/Guide/NextButton");
    EXPECT_EQ(guide->curr, 2) << "the last step stays on screen";
    EXPECT_EQ(says(), "Honk");
    EXPECT_TRUE(Find("Canvas/Guide")->activeSelf());
}

TEST_F(TutorialTest, HelpGuideShownOnceStaysHidden) {
    // Same key the guide stores when it first shows. With it set before loading, the guide hides
    // itself and curr stays at -1, meaning no step was begun.
    Settings::SetInt("conrolhelp", 1);
    Load();
    EXPECT_FALSE(Find("Canvas/Guide")->activeSelf());
    EXPECT_EQ(Find("Canvas/Guide")->GetComponent<UIHelpGuide>()->curr, -1);
}

TEST_F(TutorialTest, TheWingHintsShowOnlyForACarThatFlies) {
    struct Case {
        const char* scene;
        const char* hints;
    };
    // The flying car comes again after the ground car, to show that the ground car did not use up
    // the tutorial.
    for (const Case& c : std::vector<Case>{{"hud.json", "Unfold"}, {"groundhud.json", "(hidden)"}, {"hud.json", "Unfold"}}) {
        SCOPED_TRACE(c.scene);
        LoadUIScene(dir_ / c.scene);
        GameObject* tut = Find("Canvas/Tutorial");
        ASSERT_NE(tut, nullptr) << "a car that cannot fly leaves the overlay for the next one that can";
        EXPECT_EQ(tut->activeInHierarchy() ? Hints() : "(hidden)", c.hints);
        // Both values are past the limits of the later hints. With the flying car the tutorial is
        // still waiting at Unfold, so even there nothing is completed or stored.
        CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
        CrossInput::SetAxis(CrossInput::Axis::Pitch, -1);
        Engine::Get().RunFrames(2);
        // Back to rest, so the next scene does not begin with the pedal and yoke held.
        CrossInput::SetAxis(CrossInput::Axis::Vertical, 0);
        CrossInput::SetAxis(CrossInput::Axis::Pitch, 0);
        EXPECT_EQ(DiskInt("tutdone"), -99) << "never marked done by a car that cannot follow it";
    }
}

TEST_F(TutorialTest, TheWingSwitchReachesTheHandlersRegisteredWhenItIsPressed) {
    Load();
    // The registry is rebuilt after the switch started, as when another vehicle takes over.
    GameGUI::Clear();
    std::vector<bool> got;
    GameGUI::RegisterPAdd("setwings", [&](const Args& a) { got.push_back(a[0].AsBool()); });
    ClickPath("Canvas/Controls/Wings");
    ClickPath("Canvas/Controls/Wings");
    // Two clicks flip the switch on and then off, and each new state must arrive at the handler
    // registered after the Clear.
    EXPECT_EQ(got, (std::vector<bool>{true, false}));
}
