// The test range played from the command line: the armed car's gun blows up the charge among the
// crates, its missile brings down the crossing drone, and the HUD's FIRE button and cool-down work.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenario/Program.h"

using nlohmann::json;

namespace {
// Plays the range scene headless with scripted presses and reads the outcome from the JSON dump,
// chiefly from which objects are left and what their fields hold. Each Play is a run from the
// start, so a test that needs a second moment repeats the same steps with a later last frame.
// Count matches the beginning of an object's path, so "Crates/Crate" takes in every crate, and
// anything below one, but not "Crates/Charge".
class RangeTest : public ScenarioTest {
protected:
    static constexpr const char* Range = "--headless --scene range";
    static int Count(const json& dump, const std::string& prefix) {
        int n = 0;
        for (const json& o : dump["objects"]) {
            if (o["path"].get<std::string>().rfind(prefix, 0) == 0) ++n;
        }
        return n;
    }
};
} // namespace

TEST_F(RangeTest, GunBlowsUpTheCratesAndTheMissileDownsTheDrone) {
    json start = Play(Range, {}, 2);
    ASSERT_EQ(start["scene"]["name"], "range");
    // The count before the shots gives the later zero its meaning: a renamed crate would fail here
    // and not pass as blown up.
    ASSERT_EQ(Count(start, "Crates/Crate"), 7);
    ASSERT_NE(Object(start, "Drone"), nullptr);
    // The first press fires the gun, the second the launcher.
    json end = Play(Range, {{{"frame", 30}, {"call", "firefuze"}}, {{"frame", 60}, {"call", "firefuze"}}}, 400);
    EXPECT_EQ(Object(end, "Crates/Charge"), nullptr) << "the shot sets the charge off";
    EXPECT_EQ(Count(end, "Crates/Crate"), 0) << "every crate round the charge is blown apart";
    EXPECT_EQ(Object(end, "Drone"), nullptr) << "the missile catches the drone crossing at 20 m/s, 200 m out";
    EXPECT_EQ(Count(end, "Targets/Board"), 3) << "the boards off the line of fire stand";
    const json* body = Object(end, "ArmedCar/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->at("fields").at("CarDamage").at("can"), 300) << "its own missile never touches the car";
}

TEST_F(RangeTest, FireButtonShootsAndTheHudShowsTheReload) {
    // The second click, at frame 40, fires the launcher. The dump at 50 is 10 frames or about 0.17
    // s later, which leaves about 1.33 of the 1.5 s.
    json shot = Play(Range, {{{"frame", 30}, {"click", "Canvas/Game/Fire"}}, {{"frame", 40}, {"click", "Canvas/Game/Fire"}}}, 50);
    EXPECT_EQ(Object(shot, "Crates/Charge"), nullptr) << "the button fires the gun";
    const json* cool = Object(shot, "Canvas/Game/Cool");
    ASSERT_NE(cool, nullptr);
    const std::string text = cool->at("fields").at("Text").at("text");
    // Only the start of the text is compared, so the digits after the point may vary.
    EXPECT_EQ(text.rfind("RELOAD 1.", 0), 0u) << text << ": the launcher reloads for 1.5 s";
    // Frame 160 is 120 frames or 2 s after the launcher fired, past its 1.5 s reload.
    json later = Play(Range, {{{"frame", 30}, {"click", "Canvas/Game/Fire"}}, {{"frame", 40}, {"click", "Canvas/Game/Fire"}}}, 160);
    EXPECT_EQ(Object(later, "Canvas/Game/Cool")->at("fields").at("Text").at("text"), "READY");
}

TEST_F(RangeTest, CrashesIntoTheBarrierRunTheLifeOutAndAgainStartsOver) {
    // Full throttle into the barrier 70 m ahead, back off, and again: four crashes.
    std::vector<json> script = {{{"frame", 10}, {"axis", "Vertical"}, {"value", 1}}};
    int frame = 450;
    // Each round takes 720 frames: 180 in reverse, 60 with no throttle and 480 forward. The first
    // goes back at 450, stops at 630 and drives at 690; after four rounds `frame` is 3330.
    for (int i = 0; i < 4; ++i) {
        script.push_back({{"frame", frame}, {"axis", "Vertical"}, {"value", -1}});
        script.push_back({{"frame", frame + 180}, {"axis", "Vertical"}, {"value", 0}});
        script.push_back({{"frame", frame + 240}, {"axis", "Vertical"}, {"value", 1}});
        frame += 720;
    }
    // Takes just the first drive and the first reverse, at 450; the dump at 500 comes before the
    // car can drive at the barrier again.
    json first = Play(Range, std::vector<json>(script.begin(), script.begin() + 2), 500);
    const float afterOne = Object(first, "ArmedCar/Body")->at("fields").at("CarDamage").at("can");
    EXPECT_LT(afterOne, 300) << "a crash costs life";
    EXPECT_GT(afterOne, 0) << "one crash is not the end";
    EXPECT_EQ(first["screens"], json::array({"Game", "carinput"}));

    json over = Play(Range, script, frame + 10);
    // Life may pass below zero on the last hit, so the test asks for less than 0 and not for 0
    // itself.
    EXPECT_LT(Object(over, "ArmedCar/Body")->at("fields").at("CarDamage").at("can").get<float>(), 0);
    const json screens = over["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "GameOver"), screens.end()) << screens;
    EXPECT_EQ(std::find(screens.begin(), screens.end(), "Game"), screens.end()) << screens;

    // The click comes at 3350, after the 3340 frames that the run above needed to show the
    // game-over screen.
    script.push_back({{"frame", frame + 20}, {"click", "Canvas/GameOver/Again"}});
    json again = Play(Range, script, frame + 40);
    EXPECT_EQ(again["scene"]["name"], "range");
    EXPECT_EQ(Object(again, "ArmedCar/Body")->at("fields").at("CarDamage").at("can"), 300) << "a fresh car";
    const json fresh = again["screens"];
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "Game"), fresh.end()) << fresh;

    // Replaces the Again step, which must still be the last one, so that the same drive ends with
    // the other button.
    script.back() = {{"frame", frame + 20}, {"click", "Canvas/GameOver/Menu"}};
    json menu = Play(Range, script, frame + 40);
    EXPECT_EQ(menu["scene"]["index"], 0) << "MENU goes back to the garage";
}

TEST_F(RangeTest, TheClusterSplitsAndEachSubMissileTakesATargetOfItsOwn) {
    // The third press fires the cluster launcher: two sub-missiles, a second out, for the pair of
    // targets off to the left.
    const std::vector<json> presses = {{{"frame", 30}, {"call", "firefuze"}}, {{"frame", 60}, {"call", "firefuze"}},
                                       {{"frame", 90}, {"call", "firefuze"}}};
    // Frame 170 is 80 frames or about 1.33 s after the third press: past the split at one second,
    // with the sub-missiles still in flight.
    json split = Play(Range, presses, 170);
    std::vector<std::string> aimed;
    for (const json& o : split["objects"]) {
        if (o["path"] != "SubMissile") continue;
        aimed.push_back(o["fields"]["MissileGuidance"]["target"].value("ref", ""));
    }
    std::sort(aimed.begin(), aimed.end());
    // Once sorted, the list must match exactly, so two missiles on PairL, a missing one or a third
    // one would all fail.
    EXPECT_EQ(aimed, (std::vector<std::string>{"Pair/PairL", "Pair/PairR"})) << "one target each";
    EXPECT_EQ(Count(split, "Cluster"), 0) << "the carrier is gone";
    json end = Play(Range, presses, 400);
    EXPECT_EQ(Count(end, "Pair/"), 0) << "both targets brought down";
    EXPECT_EQ(Object(end, "Drone"), nullptr);
}
