// Colour channels of the garage car on the real frame loop: colour buttons and the mixer's arrows
// are clicked through the UI toolkit's dispatch; colours and purchases go to a real settings file.
#include <gtest/gtest.h>

#include "core/AssetManager.h"
#include "core/GameData.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "tests/support/SaveLog.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "ui/MatColor.h"
#include "ui/MatColorButton.h"
#include "ui/MatColorControl.h"
#include "ui/PaintButton.h"
#include "ui/RGBPanel.h"
#include "ui/XHGradient.h"

using namespace tw;

namespace {

std::string ColourButton(const std::string& name, int row, const std::string& rgba) {
    // The channel is `TargetKey` followed by `nn`, here "carcolor2", the same one the car's Body
    // listens to. The button takes its colour from the Image beside it. `rgba` goes into the JSON
    // as it stands, so it has to be a complete array.
    return R"({ "name": ")" + name + R"(", "components": [ )" + GridRect(0, row) + R"(, { "type": "Image", "color": )" + rgba +
           R"( }, { "type": "Button" }, { "type": "MatColorButton", "nn": "2", "TargetKey": "carcolor" } ] })";
}

// One mixer row: arrows either side of a slider whose background is a gradient. The red and green
// arrows call "rgbbutton" with themselves; the blue ones send their slider to MoveLeft/MoveRight.
std::string MixerRow(const std::string& name, int row, bool byAction) {
    // References in a scene file are full paths from the root, so every part of the row is spelled
    // out from this base.
    const std::string base = "Canvas/Mixer/" + name;
    auto arrow = [&](const std::string& side, int col) {
        // Both forms target the Mixer object, which carries the RGBPanel. In the second, `side`
        // completes the method name, MoveLeft or MoveRight, so it may not be any other word. Using
        // both forms in one scene lets a single test cover the two routes.
        std::string call = byAction
                               ? R"({ "target": { "ref": "Canvas/Mixer" }, "message": "rgbbutton", "argument": "object",
                                      "object": { "ref": ")" + base + "/" + side + R"(" } })"
                               : R"({ "target": { "ref": "Canvas/Mixer" }, "message": "Move)" + side +
                                     R"(", "argument": "object", "object": { "ref": ")" + base + R"(/Slider" } })";
        return R"({ "name": ")" + side + R"(", "components": [ )" + GridRect(col, row) +
               R"(, { "type": "Image" }, { "type": "Button", "onClick": [ )" + call + " ] } ] }";
    };
    // The slider's change event calls setColor without an argument, so arrows and drags end in the
    // same place. Left, slider and Right take columns 1 to 3 of the grid, clear of the colour
    // buttons in column 0. The background is no raycast target, which leaves the pointer to the
    // slider.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform" } ], "children": [ )" +
           arrow("Left", 1) + R"(,
        { "name": "Slider", "components": [ )" + GridRect(2, row) + R"(, { "type": "Slider", "minValue": 0, "maxValue": 1,
            "onValueChanged": [ { "target": { "ref": "Canvas/Mixer" }, "message": "setColor", "argument": "none" } ] } ],
          "children": [ { "name": "Background", "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
              "anchorMax": [1, 1], "sizeDelta": [0, 0] }, { "type": "Image", "raycastTarget": false }, { "type": "XHGradient" } ] } ] }, )" +
           arrow("Right", 3) + " ] }";
}

std::string ColourScene() {
    // The car is a template, built by the fixture after the scene is loaded. Its parts differ on
    // purpose: Body has two materials to choose from, Stripe paints the property "_Color2" of
    // another channel, and Trim shares Body's key but has no "2" suffix. The Mixer and the refusal
    // notice start inactive, so tests can see them being opened.
    return R"({ "name": "colours", "objects": [
      { "name": "GameManager", "components": [ { "type": "GameManager" }, { "type": "NavigationManager" } ] },
      { "name": "Assets", "components": [ { "type": "AssetManager", "audioclips": [ { "name": "carcolor", "mold": ["carcolor"] } ] } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "referenceResolution": [1280, 720] } ],
        "children": [ )" +
           ColourButton("Red", 0, "[1, 0, 0, 1]") + ", " + ColourButton("Blue", 1, "[0, 0, 1, 1]") + R"(,
          { "name": "Insufficent", "active": false, "components": [ )" + GridRect(4, 0) + R"(,
              { "type": "NavigationObject", "key": "insufficent", "time": 0 } ] },
          { "name": "Mixer", "active": false, "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
              "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "RGBPanel", "nn": "2", "TargetKey": "carcolor", "rslider": { "ref": "Canvas/Mixer/R/Slider" },
                "gslider": { "ref": "Canvas/Mixer/G/Slider" }, "bslider": { "ref": "Canvas/Mixer/B/Slider" } } ],
            "children": [ )" +
           MixerRow("R", 3, true) + ", " + MixerRow("G", 4, true) + ", " + MixerRow("B", 5, false) + R"( ] } ] } ],
      "templates": [
        { "name": "Car", "components": [ { "type": "MatColorControl", "nn": "2" } ], "children": [
            { "name": "Body", "components": [ { "type": "MeshFilter", "mesh": "box" }, { "type": "MeshRenderer", "materials": [
                { "name": "Chrome", "color": [0.8, 0.8, 0.8, 1] }, { "name": "CarBody", "color": [0.5, 0.5, 0.5, 1] } ] },
                { "type": "MatColor", "c": "carcolor", "nn": "2" } ] },
            { "name": "Stripe", "components": [ { "type": "MeshFilter", "mesh": "box" }, { "type": "MeshRenderer", "materials": [
                { "name": "stripe", "color": [0.2, 0.2, 0.2, 1], "colors": { "_Color2": [0.3, 0.3, 0.3, 1] } } ] },
                { "type": "MatColor", "c": "stripe", "nn": "2", "target": "_Color2" } ] },
            { "name": "Trim", "components": [ { "type": "MeshFilter", "mesh": "box" }, { "type": "MeshRenderer", "materials": [
                { "name": "trim", "color": [0.1, 0.1, 0.1, 1] } ] },
                { "type": "MatColor", "c": "carcolor" } ] } ] } ] })";
}

constexpr Color kStart(0, 0.7f, 0.4f, 1); // a channel's colour when nothing is stored

// Every test starts with the garage scene running and one car as the player. Load builds scene and
// car again on the open store; Restart also closes and reopens the settings file, so what it
// brings back has been through the disk.
class ColourChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene file and the open store must both exist before Load, which reads the one and
        // whose widgets read the other.
        dir_.Write("colours.json", ColourScene());
        ASSERT_TRUE(Settings::Open(db()));
        // A static that outlives the test; emptied so that a car chosen by an earlier test has no
        // say in this one.
        GameData::currentCar = "";
        Load();
    }
    // The scene is taken down first, while the audio device and the settings it uses are still
    // open. The clips are static and are dropped by hand.
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        AssetManager::clips.clear();
        AudioDevice::Close();
        Settings::Close();
    }
    std::string db() const { return (dir_ / "settings.db").string(); }

    // The garage scene afresh with the car on show as the player.
    void Load() {
        // These tables are static and survive an engine reset, so entries of the previous scene
        // would still be there for the new one. Clearing GameGUI also removes handlers a test
        // added, which then have to be registered again.
        GameGUI::Clear();
        NavigationManager::vals().clear();
        NavigationManager::current().reset();
        AssetManager::clips.clear();
        LoadUIScene(dir_ / "colours.json");
        // The template belongs to the active scene, so this can come only after LoadUIScene. The
        // new object replaces `car_`, and pointers taken from the earlier car must not be used
        // after a Load.
        car_ = Instantiate(*Engine::Get().activeScene().FindTemplate("Car"));
        car_->tag = "Player";
        GameManager::SetPlayer(car_, false);
        // Gives the new car's components a first frame, so a stored colour is on the materials
        // before the test looks.
        Engine::Get().RunFrames(1);
    }
    void Restart() {
        // Dropping the store and opening the file again makes every later read come from the file
        // and not from values left in memory.
        Settings::Close();
        ASSERT_TRUE(Settings::Open(db()));
        Load();
    }

    // Looked up by path on each call, because a Load replaces the object; the path also finds it
    // while it is inactive.
    static GameObject* Mixer() { return Engine::Get().FindByPath("Canvas/Mixer"); }
    static void OpenMixer() {
        // The panel loads its sliders on being activated and in the frame that follows, so callers
        // may read them straight away.
        Mixer()->SetActive(true);
        Engine::Get().RunFrames(1);
    }
    static Slider* SliderOf(const std::string& row) {
        // `row` has to be "R", "G" or "B", as the chain has no null check.
        return Engine::Get().FindByPath("Canvas/Mixer/" + row + "/Slider")->GetComponent<Slider>();
    }
    // Red, green and blue as x, y and z, so that one comparison covers the whole mix.
    static Vector3 Sliders() { return {SliderOf("R")->value(), SliderOf("G")->value(), SliderOf("B")->value()}; }
    std::shared_ptr<Material> Paint(const std::string& part) const {
        // Returns the material that MatColor chose for painting. For Body this is CarBody (0.5
        // grey), not Chrome, which comes first on the renderer.
        return car_->transform().Find(part)->gameObject()->GetComponent<MatColor>()->mat;
    }
    MatColorControl* Control() const { return car_->GetComponent<MatColorControl>(); }
    // Reads whether the notice is showing now. Tests hide it before a click, so that the answer
    // belongs to that click alone.
    static bool Refused() { return Engine::Get().FindByPath("Canvas/Insufficent")->activeSelf(); }
    static void ExpectColor(const Color& got, const Color& want, const std::string& what) {
        // The four components are printed on failure because the tolerance of 1e-4 would leave a
        // bare "false" hard to interpret.
        EXPECT_TRUE(got.ApproxEqual(want, 1e-4f)) << what << ": " << got.r << ", " << got.g << ", " << got.b << ", " << got.a;
    }

    TestFolder dir_{"colours"};
    GameObject* car_ = nullptr;
};

} // namespace

TEST_F(ColourChannelsTest, TheFullChannelNameStoresRestoresAndAnswersGetcol) {
    ExpectColor(Paint("Body")->color, Color(0.5f, 0.5f, 0.5f, 1), "nothing stored: the material's own colour");
    // With nothing stored the two answers differ: the body keeps its material's grey, while getcol
    // reports the channel's default colour.
    ExpectColor(Control()->getcol(Args{Value("carcolor")}), kStart, "getcol with nothing stored");

    // The caller passes the bare key and the control adds its suffix, so the colour is stored for
    // "carcolor2", as three numbers with two decimals and no alpha.
    GameGUI::Call("matcolor2", Args{Value("carcolor"), Value(Color::red())});
    ExpectColor(Paint("Body")->color, Color::red(), "Body");
    EXPECT_EQ(GameData::CarSpecOf("Car", "carcolor2", ""), "1.00,0.00,0.00");
    EXPECT_FALSE(Settings::HasKey("Car_Car_carcolor")) << "the key alone is not the channel";
    // Trim has the same key but an empty suffix, and Stripe has the same suffix but another key.
    // Neither may change, which shows that both halves of the name count.
    ExpectColor(Paint("Trim")->color, Color(0.1f, 0.1f, 0.1f, 1), "a member of another suffix");
    ExpectColor(Paint("Stripe")->GetColor("_Color2"), Color(0.3f, 0.3f, 0.3f, 1), "another channel");

    // A key no member listens to paints nothing and is stored all the same.
    GameGUI::Call("matcolor2", Args{Value("roof"), Value(Color::blue())});
    EXPECT_EQ(GameData::CarSpecOf("Car", "roof2", ""), "0.00,0.00,1.00");
    ExpectColor(Paint("Body")->color, Color::red(), "Body after roof");

    struct Case {
        const char* key;
        Color want;
    };
    // getcol looks at the car's members and not just at the store. "stripe" has a member but no
    // stored colour and gives the default; "roof" has a stored blue but no member and gives black.
    std::vector<Case> cases = {{"carcolor", Color::red()}, {"stripe", kStart}, {"roof", Color::black()}};

    // What reached the disk comes back on a new copy of the car after a restart.
    Restart();
    ExpectColor(Paint("Body")->color, Color::red(), "restored Body");
    ExpectColor(Paint("Stripe")->GetColor("_Color2"), Color(0.3f, 0.3f, 0.3f, 1), "nothing stored for stripe");
    for (const Case& c : cases) ExpectColor(Control()->getcol(Args{Value(c.key)}), c.want, c.key);
    // `set` must be true for each member, including Stripe and Trim, which had no stored colour to
    // restore.
    for (MatColor* m : car_->GetComponentsInChildren<MatColor>()) EXPECT_TRUE(m->set) << m->gameObject()->name;

    // Ill-typed arguments change nothing.
    Log::StartCapture();
    // First the arguments in the wrong order, then the colour missing. Both must leave paint and
    // store as they were, and the log has to name the problem.
    GameGUI::Call("matcolor2", Args{Value(Color::green()), Value("carcolor")});
    GameGUI::Call("matcolor2", Args{Value("carcolor")});
    const std::string log = Log::StopCapture();
    ExpectColor(Paint("Body")->color, Color::red(), "after bad calls");
    EXPECT_EQ(GameData::CarSpecOf("Car", "carcolor2", ""), "1.00,0.00,0.00");
    EXPECT_NE(log.find("\"matcolor2\" needs a channel key and a colour"), std::string::npos) << log;
}

TEST_F(ColourChannelsTest, MaterialIsTheLastBodyElseTheLastFragmentElseTheFirst) {
    struct Case {
        std::vector<std::string> names;
        std::string mm;
        size_t chosen;
    };
    // In the first row "body2" at index 2 wins over "Paint", though `mm` is "paint": a name with
    // "body" in any letter case comes first, and the last such name counts. In the second no name
    // has "body", so the last one containing `mm` is taken, index 3 and not 1. In the fourth
    // nothing matches and index 0 is left.
    std::vector<Case> cases = {
        {{"Chrome", "BODY_main", "body2", "Paint"}, "paint", 2},
        {{"glass", "CarPaint", "trim", "paint_b"}, "paint", 3},
        {{"glass", "Metal"}, "metal", 1},
        {{"glass", "trim"}, "paint", 0},
        {{"Tyre"}, "tyre", 0},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Part");
        std::vector<std::shared_ptr<Material>> mats;
        for (const std::string& n : c.names) mats.push_back(std::make_shared<Material>(n));
        // The materials go on before MatColor is added, since MatColor picks from them when it
        // awakes.
        go->AddComponent<MeshRenderer>()->setSharedMaterials(mats);
        go->SetActive(false); // Awake runs on activation, after mm is set
        auto* m = go->AddComponent<MatColor>();
        m->mm = c.mm;
        go->SetActive(true);
        // materials() gives the renderer's own copies, in the same order as the shared list, so
        // one index serves for both. Painting a shared material would colour every other object
        // that uses it.
        const auto& own = go->GetComponent<MeshRenderer>()->materials();
        ASSERT_TRUE(m->mat) << c.names[0];
        EXPECT_EQ(m->mat, own[c.chosen]) << c.names[c.chosen];
        EXPECT_NE(m->mat, mats[c.chosen]) << "the renderer's own copy, not the shared material";
    }
}

TEST_F(ColourChannelsTest, ButtonsSellAColourOncePerChannelAndRefusalStoresNothing) {
    Settings::SetInt("money", 3);
    // The ownership keys are written out by hand, so a change in their format fails here; it would
    // lose what players have already bought. The key holds the channel "carcolor2" and the colour
    // with three decimals.
    const std::string red = "ccarcolor2RGBA(1.000, 0.000, 0.000, 1.000)";
    const std::string blue = "ccarcolor2RGBA(0.000, 0.000, 1.000, 1.000)";
    EXPECT_EQ(Engine::Get().FindByPath("Canvas/Red")->GetComponent<MatColorButton>()->OwnershipKey(), red);

    struct Step {
        const char* button;
        int money;
        bool refused;
        Color body;
    };
    // The first purchase takes 2 of the 3, the second click on Red takes nothing, and the
    // remaining 1 does not pay for Blue.
    std::vector<Step> steps = {
        {"Red", 1, false, Color::red()},
        {"Red", 1, false, Color::red()},  // owned: free
        {"Blue", 1, true, Color::red()},  // 1 left: refused, nothing painted
    };
    for (const Step& s : steps) {
        // Hides the notice left by an earlier click, so a refusal seen below comes from this step.
        Engine::Get().FindByPath("Canvas/Insufficent")->SetActive(false);
        ClickPath(std::string("Canvas/") + s.button);
        EXPECT_EQ(Settings::GetInt("money", -1), s.money) << s.button;
        EXPECT_EQ(Refused(), s.refused) << s.button;
        ExpectColor(Paint("Body")->color, s.body, s.button);
    }
    EXPECT_FALSE(Settings::HasKey(blue));
    EXPECT_FALSE(Settings::HasKey(PaintButton::OwnershipKey(Color::red()))) << "a channel's colour is not a paint colour";

    // A paint button's colour is not owned for the channel either.
    Settings::SetInt(PaintButton::OwnershipKey(Color::blue()), 1);
    // The paint button's key for blue is now set and the balance is still 1. A refusal therefore
    // shows that the channel looks at its own key.
    Engine::Get().FindByPath("Canvas/Insufficent")->SetActive(false);
    ClickPath("Canvas/Blue");
    EXPECT_TRUE(Refused());

    Restart();
    // Ownership, balance and colour are read back from the file, so all three parts of the
    // purchase were committed.
    EXPECT_EQ(Settings::GetInt(red, 0), 1);
    EXPECT_EQ(Settings::GetInt("money", -1), 1);
    ExpectColor(Paint("Body")->color, Color::red(), "restored");
}

TEST_F(ColourChannelsTest, TheDebitAndTheOwnershipOfAChannelColourAreOneSave) {
    Settings::SetInt("money", 3);
    // Two separate commits would leave a moment in which the money is gone and the colour not yet
    // owned. DebitsCarry also returns false when no commit touches the money, so a click that sold
    // nothing fails the test too.
    std::vector<std::string> saves = SavesDuring([] { ClickPath("Canvas/Red"); });
    EXPECT_TRUE(DebitsCarry(saves, "ccarcolor2RGBA(1.000, 0.000, 0.000, 1.000)")) << ::testing::PrintToString(saves);
}

TEST_F(ColourChannelsTest, TheMixerLoadsWithoutApplyingAndItsArrowsAndSlidersColourTheChannel) {
    int applied = 0;
    // Adds a counter beside the car's own handler, which goes on painting, as the steps below
    // show. It counts how often the mixer applies its colour.
    GameGUI::RegisterPAdd("matcolor2", [&applied](const Args&) { ++applied; }, nullptr);

    // Nothing stored: the mixer starts from the default colour and writes nothing while loading.
    OpenMixer();
    // The sliders show the channel's default and not the body's grey, in line with what getcol
    // reports when nothing is stored.
    EXPECT_TRUE(Sliders().ApproxEqual(Vector3(0, 0.7f, 0.4f), 1e-5f));
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(Settings::HasKey("Car_Car_carcolor2"));
    ExpectColor(Paint("Body")->color, Color(0.5f, 0.5f, 0.5f, 1), "opening paints nothing");

    // The red slider's background spans red 0 to 1 at the current green and blue, in 8 bits.
    GameObject* redBack = Engine::Get().FindByPath("Canvas/Mixer/R/Slider/Background");
    // 0.7 * 255 = 178.5 becomes 179 and 0.4 * 255 = 102, which is why the gradient's ends are
    // compared as fractions of 255. The Image beside it keeps the unrounded 0.7 and 0.4.
    auto* gradient = redBack->GetComponent<XHGradient>();
    ExpectColor(gradient->bottomColor, Color(0, 179 / 255.0f, 102 / 255.0f, 1), "red bottom");
    ExpectColor(gradient->topColor, Color(1, 179 / 255.0f, 102 / 255.0f, 1), "red top");
    ExpectColor(redBack->GetComponent<Image>()->color, Color(1, 0.7f, 0.4f, 1), "red image");

    struct Step {
        const char* arrow; // clicked, or "drag" for a slider move
        Vector3 sliders;
    };
    // Each step builds on the one before, and one click moves a slider by 0.1. R and G go through
    // the "rgbbutton" action, B through MoveLeft and MoveRight, and both routes must move the
    // slider and paint the body.
    std::vector<Step> steps = {
        {"R/Right", {0.1f, 0.7f, 0.4f}},
        {"G/Left", {0.1f, 0.6f, 0.4f}},
        {"B/Right", {0.1f, 0.6f, 0.5f}},
        {"B/Left", {0.1f, 0.6f, 0.4f}},
    };
    for (const Step& s : steps) {
        ClickPath(std::string("Canvas/Mixer/") + s.arrow);
        EXPECT_TRUE(Sliders().ApproxEqual(s.sliders, 1e-5f)) << s.arrow;
        ExpectColor(Paint("Body")->color, Color(s.sliders.x, s.sliders.y, s.sliders.z, 1), s.arrow);
    }
    // Shows that the counter is really connected, without which the zero counts in this test would
    // prove nothing. The exact number of calls is left open.
    EXPECT_GT(applied, 0);
    EXPECT_EQ(GameData::CarSpecOf("Car", "carcolor2", ""), "0.10,0.60,0.40");
    GameObject* greenBack = Engine::Get().FindByPath("Canvas/Mixer/G/Slider/Background");
    // The other backgrounds follow the mix as well: red is now 0.1, and 0.1 * 255 = 25.5 becomes
    // 26.
    ExpectColor(greenBack->GetComponent<XHGradient>()->bottomColor, Color(26 / 255.0f, 0, 102 / 255.0f, 1), "green bottom");

    // A drag moves the slider itself; the range's end holds.
    SliderOf("R")->setValue(0.95f);
    Engine::Get().RunFrames(1);
    ExpectColor(Paint("Body")->color, Color(0.95f, 0.6f, 0.4f, 1), "dragged");
    // 0.95 + 0.1 would be 1.05; the slider stops at its maximum of 1, and the stored colour holds
    // the clamped value.
    ClickPath("Canvas/Mixer/R/Right");
    EXPECT_FLOAT_EQ(SliderOf("R")->value(), 1);
    EXPECT_EQ(GameData::CarSpecOf("Car", "carcolor2", ""), "1.00,0.60,0.40");

    // The arrow's sound, at the world origin, paused with the game.
    GameGUI::Call("rgbbutton", Args{Value(Engine::Get().FindByPath("Canvas/Mixer/G/Right"))});
    // The sound is found by the name of the object that plays it, and its clip is the one the
    // scene's AssetManager lists under "carcolor".
    GameObject* sound = GameObject::Find("One Shoot");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetComponent<AudioSource>()->clip()->name(), "carcolor");
    EXPECT_FALSE(sound->GetComponent<AudioSource>()->ignoreListenerPause());
    EXPECT_TRUE(sound->transform().position().ApproxEqual(Vector3::zero(), 1e-6f));
    // The direct call also did the arrow's work and took green from 0.6 to 0.7, a value the reload
    // below expects.
    EXPECT_NEAR(SliderOf("G")->value(), 0.7f, 1e-5f);

    // Closed and opened again: it reloads the stored colour without applying a half-loaded mix.
    Mixer()->SetActive(false);
    Restart();
    applied = 0;
    // Restart went through Load, which cleared the action table along with the first counter.
    GameGUI::RegisterPAdd("matcolor2", [&applied](const Args&) { ++applied; }, nullptr);
    OpenMixer();
    EXPECT_TRUE(Sliders().ApproxEqual(Vector3(1, 0.7f, 0.4f), 1e-5f));
    Mixer()->SetActive(false);
    // Changes the channel while the panel is closed, so its sliders still hold (1, 0.7, 0.4) when
    // it is opened again.
    GameGUI::Call("matcolor2", Args{Value("carcolor"), Value(Color(0.2f, 0.3f, 0.9f, 1))});
    // The call above went through the counter too, so it is set back before the opening that is
    // being measured.
    applied = 0;
    OpenMixer();
    // The sliders are filled from the store one after another. If each change were applied, the
    // first would store a mix such as (0.2, 0.7, 0.4) over the saved colour; the zero count and
    // the unchanged stored text rule that out.
    EXPECT_TRUE(Sliders().ApproxEqual(Vector3(0.2f, 0.3f, 0.9f), 1e-5f));
    EXPECT_EQ(applied, 0) << "a second opening must not apply while loading";
    EXPECT_EQ(GameData::CarSpecOf("Car", "carcolor2", ""), "0.20,0.30,0.90");
}
