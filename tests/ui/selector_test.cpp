// The garage's car selector on the real frame loop: its next and previous buttons are clicked
// through the toolkit's dispatch, the lift is timed frame by frame, and the real cars are swapped.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "ui/Selector.h"
#include "vehicles/FlyingCar.h"

using namespace tw;
using json = nlohmann::json;

namespace {

// The scene and the bounds in the checks both use this, and the floor limits it: the floor's top
// is at -3.5 m, while the underside of the lift's 0.2 m deck reaches -3.1 m at the bottom.
constexpr float kDrop = 3;      // (m) the lift's travel down
// Must agree with the default duration in SceneOptions: 2 s at 60 frames a second gives 120
// frames. The swap and arrival frames expected below are multiples of this, so change both
// together.
constexpr int kOneWay = 120;    // frames of one way of the travel (2 s)

// The tests set these by designated initialisers, which must keep the order of declaration.
// Writing .templates = nullptr yields a JSON null, and SelectorScene answers that with the three
// plain cars.
struct SceneOptions {
    std::string type = "Animation";
    float duration = 2; // (s)
    bool rigidbody = false;
    json templates;                     // the scene's templates; three plain cars when null
    std::vector<std::string> cars = {}; // the templates browsed, in order; all of them when empty
};

// The template has no tag and no components. A plain car that Shown() accepts must therefore have
// got its "Player" tag during the swap, and no physics of its own moves it off the spot where it
// was placed.
json PlainCar(const std::string& name) {
    return {{"name", name}, {"children", json::array({{{"name", "Body"}, {"position", {0, 0.5, 0}}}})}};
}

// Builds the whole scene as JSON. StartCar is a scene object and not one of the templates, so its
// name tells the state before the first swap from any car the selector brings in. It stands at (2,
// 0.2, 1), the same point as CarSpot: the lift's (2, 0, 1) plus the local (0, 0.2, 0).
json SelectorScene(const SceneOptions& o) {
    json templates = o.templates.is_null() ? json::array({PlainCar("Car0"), PlainCar("Car1"), PlainCar("Car2")})
                                           : o.templates;
    json objs = json::array();
    // With no explicit list, each template becomes a browsable entry in template order. The loop
    // after this one then has nothing to add, so the entries come from exactly one of the two
    // sources.
    if (o.cars.empty()) {
        for (const json& t : templates) objs.push_back({{"ref", t["name"]}});
    }
    for (const std::string& car : o.cars) objs.push_back({{"ref", car}});
    json lift = {{"name", "Lift"},
                 {"position", {2, 0, 1}},
                 {"children", json::array({{{"name", "CarSpot"}, {"position", {0, 0.2, 0}}, {"rotation", {0, 30, 0}}}})}};
    // Gives the deck a solid surface for a car that has physics. The box is 0.2 m thick, which
    // puts its top 0.1 m above the lift's origin; the flying car test uses that height as its
    // lower bound.
    if (o.rigidbody) {
        lift["components"] = json::array({{{"type", "BoxCollider"}, {"size", {6, 0.2, 6}}},
                                          {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}});
    }
    // Both buttons hang from the bottom left corner and are 120 wide. At x 20 and 160 they cover
    // 20 to 140 and 160 to 280, so a click on one cannot land on the other.
    auto button = [](const std::string& name, float x, const std::string& key) {
        return json{{"name", name},
                    {"components", json::array({{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}},
                                                 {"pivot", {0, 0}}, {"anchoredPosition", {x, 20}}, {"sizeDelta", {120, 60}}},
                                                {{"type", "Image"}},
                                                {{"type", "GGUI_Button"}, {"key", key}}})}};
    };
    // The curve is a straight line from 0 to 1, so half the time means half the drop. The check at
    // frame 60, which expects -1.5 m, depends on that.
    json selector = {{"type", "Selector"},
                     {"fields", {{"type", o.type}}},
                     {"movablepart", {{"ref", "Lift"}}},
                     {"atranslate", {0, -kDrop, 0}},
                     {"curve", {{"keys", {{0, 0, 1, 1}, {1, 1, 1, 1}}}}},
                     {"duration", o.duration},
                     {"objs", objs},
                     {"StartPos", {{"ref", "Lift/CarSpot"}}}};
    return {{"name", "selector"},
            {"objects",
             json::array({{{"name", "GameManager"},
                           {"components", json::array({{{"type", "GameManager"}, {"player", {{"ref", "StartCar"}}}}})}},
                          {{"name", "CrossInput"}, {"components", json::array({{{"type", "CrossInput"}}})}},
                          {{"name", "Floor"},
                           {"position", {0, -4, 0}},
                           {"components", json::array({{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}})}},
                          {{"name", "StartCar"}, {"tag", "Player"}, {"position", {2, 0.2, 1}}},
                          lift,
                          {{"name", "Selector"}, {"components", json::array({selector})}},
                          {{"name", "Canvas"},
                           {"components", json::array({{{"type", "RectTransform"}},
                                                       {{"type", "Canvas"}, {"referenceResolution", {1280, 720}}}})},
                           {"children", json::array({button("Prev", 20, "selectorprev"),
                                                     button("Next", 160, "selectornext")})}}})},
            {"templates", templates}};
}

// The callbacks installed by Load append to wings and changes, and the tests compare these with
// the swaps they expect. Order and count are checked too, so a missing, doubled or early swap
// shows up.
class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Settings::Open((dir_ / "settings.db").string());
    }
    // Runs even when an ASSERT ends the test early, so a paused time scale cannot leak into the
    // next test. The registered callbacks capture this fixture and have to be removed before it is
    // destroyed.
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        GameGUI::Clear();
        GameManager::PlayerChanged.Unsubscribe(nullptr);
        Settings::Close();
        Time::setTimeScale(1);
        Log::SetQuiet(false);
    }

    // Loads the scene and runs its first frame; every "setwings" call and player change is noted.
    void Load(const SceneOptions& o) {
        // Some tests call Load once per case, so the notes are emptied here and each case counts
        // its own swaps from zero.
        LoadUIScene(dir_.Write("selector.json", SelectorScene(o).dump()), [this] {
            wings.clear();
            changes.clear();
            // Anything but a single boolean true is noted as "other", so a wrong argument fails
            // the comparison instead of passing as a call.
            GameGUI::RegisterPAdd("setwings", [this](const Args& a) {
                wings.push_back(a.size() == 1 && a[0].is<bool>() && a[0].AsBool() ? "true" : "other");
            });
            // Drops the subscription of an earlier Load, made with the same null owner. Without
            // this a second case could note each swap twice.
            GameManager::PlayerChanged.Unsubscribe(nullptr);
            GameManager::PlayerChanged.Subscribe([this](GameObject* g) { changes.push_back(g ? g->name : "(none)"); },
                                                 nullptr);
        });
        sel = Engine::Get().FindObjectOfType<Selector>();
        ASSERT_NE(sel, nullptr);
    }
    // A click, delivered in the frame this runs.
    static void Click(const std::string& button) { ClickPath("Canvas/" + button); }
    // Returns a car's name only if exactly one object is tagged "Player" and it is also
    // GameManager's player. Otherwise it returns a description such as "2 players", so comparing
    // with a name also proves that the old car is gone, and a failure says what was found.
    static std::string Shown() {
        std::vector<GameObject*> players = GameObject::FindGameObjectsWithTag("Player");
        if (players.size() != 1) return std::to_string(players.size()) + " players";
        GameObject* p = GameManager::GetPlayer();
        return p == players[0] ? p->name : "player is not the tagged car";
    }
    static float LiftY() { return GameObject::Find("Lift")->transform().position().y; }

    // Runs frames until the travel ends (at most `limit`), checking the progress stays in 0..1.
    int RunUntilIdle(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (!sel->animating) return i;
            Engine::Get().RunFrames(1);
            EXPECT_GE(sel->position, 0);
            EXPECT_LE(sel->position, 1);
            EXPECT_GE(LiftY(), -kDrop - 1e-4f);
            EXPECT_LE(LiftY(), 1e-4f);
        }
        return -1;
    }

    TestFolder dir_{"selector"};
    // Belongs to the loaded scene, not to the fixture. Each Load looks it up again, so don't keep
    // a copy across loads.
    Selector* sel = nullptr;
    std::vector<std::string> wings;   // each "setwings" call: "true" for a single true
    std::vector<std::string> changes; // names of each new player
};

} // namespace

// Browsing starts from index 0 although StartCar is on show, so the first "Next" gives Car1 and
// not Car0. The steps then run 1, 2, 0 forward and 2, 1, 0 back, crossing the wrap once each way.
TEST_F(SelectorTest, SimpleSelectorBrowsesBothWaysWithWrapAround) {
    Load({.type = "Simple", .templates = nullptr});
    EXPECT_EQ(Shown(), "StartCar") << "the scene's own car until the first request";
    struct Step {
        const char* button;
        const char* shown;
    };
    const std::vector<Step> steps = {{"Next", "Car1"}, {"Next", "Car2"}, {"Next", "Car0"},
                                     {"Prev", "Car2"}, {"Prev", "Car1"}, {"Prev", "Car0"}};
    for (const Step& s : steps) {
        // Zeroed before each click, so the 0.1 read afterwards must have been set during this step
        // and is not left over from the previous one.
        CrossInput::SetAxis("Throttle", 0);
        Click(s.button);
        EXPECT_EQ(Shown(), s.shown) << s.button;
        EXPECT_FLOAT_EQ(CrossInput::GetAxis("Throttle"), 0.1f) << s.button;
        Transform& car = GameManager::GetPlayer()->transform();
        EXPECT_LT(Vector3::Distance(car.position(), {2, 0.2f, 1}), 1e-4f) << "at StartPos";
        EXPECT_NEAR(car.eulerAngles().y, 30, 1e-3f);
    }
    EXPECT_EQ(GameObject::Find("StartCar"), nullptr) << "the first swap destroys the scene's car";
    EXPECT_EQ(wings, std::vector<std::string>(steps.size(), "true")) << "each swap unfolds the wings";
    std::vector<std::string> shown;
    for (const Step& s : steps) shown.push_back(s.shown);
    EXPECT_EQ(changes, shown) << "listeners of the player change hear every swap";
}

// "Prev" steps from index 0 round to 2. Changed() is then called directly with the index
// untouched, and the single "setwings" call shows that only the click swapped a car.
TEST_F(SelectorTest, PrevFromTheStartShowsTheLastCarAndTheSameIndexSwapsNothing) {
    Load({.type = "Simple", .templates = nullptr});
    Click("Prev");
    EXPECT_EQ(Shown(), "Car2");
    GameObject* shown = GameManager::GetPlayer();
    sel->Changed();
    Engine::Get().RunFrames(1);
    EXPECT_EQ(GameManager::GetPlayer(), shown) << "the same index is not swapped again";
    EXPECT_EQ(wings.size(), 1u);
}

TEST_F(SelectorTest, TheLiftTakesTheCarDownSwapsItAtTheBottomAndBringsTheNewOneUp) {
    Load({.templates = nullptr});
    Click("Next"); // frame 0 of the travel
    int swapFrame = -1, frame = 1;
    // The lift stays between -3 and 0, so a start value of 1 makes the checks below fail if the
    // middle or the swap is never reached.
    float yAtSwap = 1, yAtMiddle = 1;
    // A round trip takes about 240 frames; the limit of 360 stops a lift that never arrives. The
    // counter ends one past the last frame run, which the tolerance of 3 on the arrival frame
    // absorbs.
    for (; frame < 3 * kOneWay && sel->animating; ++frame) {
        Engine::Get().RunFrames(1);
        if (frame == kOneWay / 2) yAtMiddle = LiftY();
        if (swapFrame < 0 && Shown() == "Car1") {
            swapFrame = frame;
            yAtSwap = LiftY();
        }
        // Tested after the swap has been looked for, so the frame of the swap itself is exempt. Up
        // to then Shown() must give StartCar, which also rules out two cars being present at once.
        if (swapFrame < 0) {
            EXPECT_EQ(Shown(), "StartCar") << "frame " << frame;
        }
    }
    EXPECT_NEAR(yAtMiddle, -kDrop / 2, 0.05f);
    EXPECT_NEAR(swapFrame, kOneWay, 2) << "the swap waits for the far end";
    EXPECT_NEAR(yAtSwap, -kDrop, 1e-4f);
    EXPECT_NEAR(frame, 2 * kOneWay, 3) << "back up after another 2 s";
    EXPECT_FALSE(sel->animating);
    EXPECT_EQ(LiftY(), 0) << "exactly back at the start";
    EXPECT_EQ(sel->position, 0);
    EXPECT_EQ(sel->duration, 2) << "ready to go down again";
    EXPECT_EQ(wings.size(), 1u);
}

// At frame 30 the lift is still going down, so the second "Next" moves the index to 2 before
// anything is swapped and Car1 never appears. At frame 180 Car1 is already in place and the lift
// is halfway up, so it must go down again for Car2.
TEST_F(SelectorTest, RequestsDuringTheTravelSwapOnlyTheLastAskedCarAtTheBottom) {
    struct Case {
        const char* name;
        int secondClick; // frame of the second "Next"
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"second request on the way down", 30, {"Car2"}},
        {"second request on the way back", kOneWay + 60, {"Car1", "Car2"}},
    };
    for (const Case& c : cases) {
        Load({.templates = nullptr});
        Click("Next");
        float before = 0;
        // The second condition keeps frames running until the second click is due, even if the
        // selector were idle by then.
        for (int frame = 1; frame < 6 * kOneWay && (sel->animating || frame <= c.secondClick); ++frame) {
            if (frame == c.secondClick) {
                // Click runs a frame of its own, so the height is taken after it and compared one
                // frame later. This pass therefore runs two frames and skips the ordinary one
                // below.
                Click("Next");
                before = LiftY();
                Engine::Get().RunFrames(1);
                EXPECT_LT(LiftY(), before) << c.name << ": the lift heads down again";
                continue;
            }
            Engine::Get().RunFrames(1);
        }
        EXPECT_EQ(changes, c.shown) << c.name;
        EXPECT_FALSE(sel->animating) << c.name;
        EXPECT_EQ(LiftY(), 0) << c.name;
    }
}

TEST_F(SelectorTest, AskingForTheCarOnShowStillMovesTheLiftButSwapsNothing) {
    Load({.templates = nullptr});
    Click("Next");
    ASSERT_GE(RunUntilIdle(4 * kOneWay), 0);
    GameObject* shown = GameManager::GetPlayer();
    sel->Changed();
    // Sixty frames are half of the way down, about -1.5 m, so the threshold of -1 leaves room for
    // a frame or two of difference.
    Engine::Get().RunFrames(kOneWay / 2);
    EXPECT_LT(LiftY(), -1) << "the lift goes down";
    ASSERT_GE(RunUntilIdle(4 * kOneWay), 0);
    EXPECT_EQ(GameManager::GetPlayer(), shown);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SelectorTest, TheLiftNeverSticksAtTheFarEnd) {
    struct Case {
        const char* name;
        std::vector<double> frames; // (s) frame times from the request on
        int pausedFrames;           // then frames with the game paused
    };
    // 112 frames of 1/60 s and one of 0.3 s make about 2.17 s, so the last frame jumps from above
    // the bottom to beyond the 2 s travel time.
    std::vector<double> longFrame(kOneWay - 8, 1.0 / 60);
    longFrame.push_back(0.3);
    // Ends just past the far end, before the turn.
    std::vector<double> pastTheEnd(kOneWay - 2, 1.0 / 60);
    // 118 frames of 1/60 s plus this double one add up to 2 s, a full way down, and the click's
    // own frame comes before them.
    pastTheEnd.push_back(1.0 / 30);
    const std::vector<Case> cases = {
        {"a long frame just before the bottom", longFrame, 0},
        {"a double frame at the bottom", pastTheEnd, 0},
        {"paused for 8 frames at the bottom", pastTheEnd, 8},
    };
    for (const Case& c : cases) {
        Load({.templates = nullptr});
        Click("Next");
        // Frame is called directly because each frame here needs its own length.
        for (double dt : c.frames) Engine::Get().Frame(dt);
        Time::setTimeScale(0);
        Engine::Get().RunFrames(c.pausedFrames);
        Time::setTimeScale(1);
        // From the bottom about 120 frames remain, so 240 are ample. The same call also checks
        // that the overshoot never pushes the progress or the lift out of range.
        int frames = RunUntilIdle(2 * kOneWay);
        EXPECT_GE(frames, 0) << c.name << ": still travelling at " << sel->position;
        EXPECT_EQ(LiftY(), 0) << c.name;
        EXPECT_EQ(changes, std::vector<std::string>{"Car1"}) << c.name;
    }
}

TEST_F(SelectorTest, AZeroDurationIsReportedAndSwapsWithoutTheTravel) {
    // The message is written while the scene loads, so the capture has to start before Load.
    Log::StartCapture();
    Load({.duration = 0, .templates = nullptr});
    EXPECT_NE(Log::StopCapture().find("Selector on \"Selector\": duration is 0"), std::string::npos);
    Click("Next");
    Engine::Get().RunFrames(3);
    EXPECT_EQ(Shown(), "Car1");
    EXPECT_FALSE(sel->animating);
    EXPECT_EQ(LiftY(), 0);
}

TEST_F(SelectorTest, ARealFlyingCarRidesTheKinematicLiftWithItsWingsOut) {
    // The cars as the garage ships them, with the wheel models they sell.
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
    // Parsing throws if the file is absent or malformed, so the test fails here rather than
    // running with no cars.
    json garage = json::parse(in);
    // All the garage's templates go into the scene, but only the three named cars are browsed;
    // leaving out the list would make every template an entry. BaseCar holds index 0, so two
    // clicks reach the flying car.
    Load({.rigidbody = true,
          .templates = garage["templates"],
          .cars = {"BaseCar", "PoliceCar", "FlyingCarTemplate"}});
    Click("Next"); // PoliceCar
    ASSERT_GE(RunUntilIdle(4 * kOneWay), 0);
    Click("Next"); // FlyingCarTemplate
    int frames = RunUntilIdle(4 * kOneWay);
    ASSERT_GE(frames, 0);
    EXPECT_EQ(changes, (std::vector<std::string>{"PoliceCar", "FlyingCarTemplate"}));
    EXPECT_EQ(Shown(), "FlyingCarTemplate");
    auto* car = GameManager::GetPlayer()->GetComponent<FlyingCar>();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->flying) << "\"setwings\" true reached the new car";
    EXPECT_EQ(wings.size(), 2u);
    EXPECT_EQ(Engine::Get().FindObjectsOfType<SimpleLand>().size(), 1u) << "the police car is gone";
    // The car went down with the lift and came back up standing on it, and stays there.
    for (int i = 0; i < 10; ++i) {
        // Samples the height each half second for 5 s. A car that sinks through the deck falls
        // below 0.1 m, and one that lifts off with its wings out passes 0.6 m.
        Engine::Get().RunFrames(30);
        float y = car->transform()->position().y; // (m)
        EXPECT_GT(y, 0.1f) << "on the lift's deck, " << i * 0.5 << " s after the travel";
        EXPECT_LT(y, 0.6f) << i * 0.5 << " s after the travel";
    }
}
