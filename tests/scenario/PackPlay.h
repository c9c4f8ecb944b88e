#pragma once
// A level pack's scripted play-throughs, kept beside its test as tests/scenario/<pack>/levelN.json
// ({"frames": N, "steps": [timed steps]}), and the way to a pack's first level through the garage.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

class PackTest : public ScenarioTest {
protected:
    static bool Open(const nlohmann::json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    static std::string PlayerOf(const nlohmann::json& dump) {
        const nlohmann::json* gm = Object(dump, "GameManager");
        return gm ? (*gm)["fields"]["GameManager"]["player"].value("ref", "") : "";
    }
};
