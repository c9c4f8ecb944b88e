#pragma once
// A level pack's scripted play-throughs, kept beside its test as tests/scenario/<pack>/levelN.json
// ({"frames": N, "steps": [timed steps]}), and the way to a pack's first level through the garage.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/settings/Settings.h"
#include "tests/scenario/Program.h"

struct PackPlay {
    int level;
    std::string vehicle; // the player the level hands over; empty where the pack's test asks none
    std::string what;
    std::vector<nlohmann::json> script;
    int frames;
};

inline PackPlay LoadPackPlay(const std::string& pack, int level, std::string what, std::string vehicle = "") {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/" + pack + "/level" + std::to_string(level) + ".json");
    nlohmann::json j = nlohmann::json::parse(in);
    return {level, std::move(vehicle), std::move(what), j["steps"].get<std::vector<nlohmann::json>>(), j["frames"].get<int>()};
}

// Frames from the start of the program to a level's own first frame, by way of the garage.
constexpr int kGarageFrames = 250;

// From the program's start: into the garage's level list by the pack's button, then level 1 played
// as `first` plays it, its steps shifted by the garage's frames.
inline std::vector<nlohmann::json> ThroughTheGarage(const std::string& packButton, const PackPlay& first) {
    std::vector<nlohmann::json> script = {
        {{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
        {{"frame", 60}, {"click", "Canvas/Main/Play"}},
        {{"frame", 90}, {"click", "Canvas/LevelsMenu/Packs/" + packButton}},
        {{"frame", 120}, {"click", "Canvas/LevelList/Scroll/Levels/Level1"}},
    };
    for (nlohmann::json step : first.script) {
        step["frame"] = step["frame"].get<int>() + kGarageFrames;
        script.push_back(step);
    }
    return script;
}

// The tests of a pack whose levels live in `scene`.
class PackTest : public ScenarioTest {
protected:
    explicit PackTest(std::string scene) : scene_(std::move(scene)) {}

    nlohmann::json Run(int level, const std::vector<nlohmann::json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene " + scene_ + " --level " + std::to_string(level), script, frames);
    }
    static bool Open(const nlohmann::json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    static std::string PlayerOf(const nlohmann::json& dump) {
        const nlohmann::json* gm = Object(dump, "GameManager");
        return gm ? (*gm)["fields"]["GameManager"]["player"].value("ref", "") : "";
    }

    // Each play-through completes its level, with the vehicle it names, in half a minute to two.
    void ExpectEveryPlayCompletesItsLevel(const std::vector<PackPlay>& plays) {
        for (const PackPlay& p : plays) {
            SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
            nlohmann::json d = Run(p.level, p.script, p.frames);
            if (!d.contains("settings")) return;
            EXPECT_TRUE(Open(d, "levelcomplete")) << "screens " << d["screens"];
            EXPECT_FALSE(Open(d, "levelfailed"));
            ExpectTheNextLevelUnlockedInThisPacksSave(p.level);
            if (!p.vehicle.empty()) {
                EXPECT_EQ(PlayerOf(d), p.vehicle);
            }
            // The script ends soon after the level does: its game time is the level's length.
            double played = d["time"].get<double>();
            EXPECT_GE(played, 30) << "at least half a minute of play";
            EXPECT_LE(played, 120) << "at most two minutes";
            std::printf("%s level %d: frame %d, game time %.1f s\n", scene_.c_str(), p.level, d["frame"].get<int>(), played);
        }
    }

    // Holding only the throttle from the end of the briefing completes none past the second level.
    void ExpectThrottleOnlyCompletesNonePastTheSecond(const std::vector<PackPlay>& plays) {
        for (const PackPlay& p : plays) {
            if (p.level < 3) continue;
            SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
            nlohmann::json d = Run(p.level, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, p.frames);
            if (!d.contains("settings")) return;
            EXPECT_FALSE(Open(d, "levelcomplete")) << "screens " << d["screens"];
        }
    }

private:
    // Started by --level, without the garage's pack button, the level stores the next one's unlock
    // under its own pack's tag in the save file, and leaves the first pack's keys alone.
    void ExpectTheNextLevelUnlockedInThisPacksSave(int level) {
        // The tags the garage's pack buttons give each pack's scene.
        const std::map<std::string, std::string> tags = {{"airfield", "sky"}, {"endless", "endless"}, {"water", "water"}};
        auto tag = tags.find(scene_);
        ASSERT_NE(tag, tags.end()) << scene_ << ": no pack tag known";
        ASSERT_TRUE(tw::Settings::Open(tw::Settings::FileIn((dir_ / "data").string())));
        const std::string next = "lvl" + std::to_string(level + 1);
        EXPECT_EQ(tw::Settings::GetInt(tag->second + next, 0), 1) << tag->second + next;
        EXPECT_EQ(tw::Settings::GetInt(next, 0), 0) << next << " belongs to the first pack";
        tw::Settings::Close();
    }

    std::string scene_;
};
