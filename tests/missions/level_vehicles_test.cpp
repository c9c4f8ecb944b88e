// Every vehicle kind of the garage is played somewhere: some shipped level hands it to the player
// through its LevelVehicle, and every task kind is set in some shipped level. Read from the scene
// files the game ships, so a level rewritten without its vehicle shows here.
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {
json Read(const std::string& file) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/" + file);
    return json::parse(in, nullptr, false);
}

std::vector<std::string> ShippedScenes() {
    std::vector<std::string> out;
    json index = Read("index.json");
    if (index.is_discarded()) return out;
    for (const json& s : index["scenes"]) out.push_back(s.get<std::string>());
    return out;
}

std::set<std::string> Types(const json& o) {
    std::set<std::string> out;
    for (const json& c : o.value("components", json::array())) out.insert(c.value("type", ""));
    return out;
}

// Each object under the scene's "Levels" with its path.
void EachInLevels(const json& scene, const std::function<void(const std::string&, const json&)>& f) {
    std::function<void(const std::string&, const json&)> walk = [&](const std::string& path, const json& o) {
        f(path, o);
        for (const json& c : o.value("children", json::array())) walk(path + "/" + c.value("name", ""), c);
    };
    for (const json& o : scene["objects"]) {
        if (o.value("name", "") == "Levels") walk("Levels", o);
    }
}

const json* ByPath(const json& scene, const std::string& path) {
    static const json none = json::array();
    const json* at = nullptr;
    const json* list = &scene["objects"];
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string name = path.substr(from, to - from);
        at = nullptr;
        for (const json& o : *list) {
            if (o.value("name", "") == name) at = &o;
        }
        if (!at) return nullptr;
        list = at->contains("children") ? &(*at)["children"] : &none;
        from = to + 1;
    }
    return at;
}

// A vehicle kind by the components only it carries; `flies` where it also drives on the road, so
// that its level has to ask for the flight.
struct Kind {
    const char* name;
    std::set<std::string> needs;
    bool flies = false;
};
const Kind kKinds[] = {
    {"kit trainer", {"KitPilot", "Aircraft"}},
    {"flying car", {"FlyingCar"}, true},
    {"rotor car", {"HeliCar"}, true},
    {"winged car", {"Flylay", "FlylayControl"}, true},
    {"kit-winged car", {"VehicleController", "Aircraft"}, true},
};

bool Matches(const Kind& k, const json& vehicle) {
    const std::set<std::string> has = Types(vehicle);
    for (const std::string& t : k.needs) {
        if (!has.count(t)) return false;
    }
    return true;
}

double Get(const json& o, const char* field, int axis, double otherwise) {
    return o.contains(field) ? o[field][axis].get<double>() : otherwise;
}

// Height (m) of the lowest point of a level object's box (its own collider or, without one, its
// drawn unit box), the level's group standing at the origin as the shipped groups do.
double Bottom(const json& o) {
    double size = 1;
    for (const json& c : o.value("components", json::array())) {
        if (c.value("type", "") == "BoxCollider" && c.contains("size")) size = c["size"][1].get<double>();
    }
    return Get(o, "position", 1, 0) - size * Get(o, "scale", 1, 1) / 2;
}

// A car on the road reaches no higher than this (m), nor climbs a wall this tall.
constexpr double kRoadReach = 4;
// A wall at least this wide (m) closes the road and the verges beside it.
constexpr double kWallWidth = 50;

// Why the level group asks its vehicle to leave the road, or empty when it does not.
std::string FlightAsked(const json& group) {
    // value() hands out a copy: keep it, since the gate points into it.
    const json children = group.value("children", json::array());
    const json* gate = nullptr;
    for (const json& o : children) {
        if (o.value("name", "") == "Gate") gate = &o;
    }
    for (const json& o : children) {
        const std::set<std::string> t = Types(o);
        const std::string name = o.value("name", "");
        if ((t.count("TriggerTask") || t.count("DropTask") || t.count("BotPlane")) && Bottom(o) > kRoadReach) {
            return name + " hangs " + std::to_string(Bottom(o)) + " m up";
        }
        if (t.count("Waypoints") && gate) {
            for (const json& w : o["components"][0]["waypoints"]) {
                const double bottom = w[1].get<double>() - Get(*gate, "scale", 1, 1) / 2;
                if (bottom > kRoadReach) return "a gate hangs " + std::to_string(bottom) + " m up";
            }
        }
        bool solid = t.count("BoxCollider") && !t.count("Rigidbody");
        for (const json& c : o.value("components", json::array())) solid = solid && !c.value("isTrigger", false);
        if (solid && Bottom(o) < 0.5 && Get(o, "position", 1, 0) + Get(o, "scale", 1, 1) / 2 > kRoadReach &&
            Get(o, "scale", 0, 1) >= kWallWidth) {
            return name + " closes the road";
        }
    }
    return "";
}
} // namespace

// A vehicle's own control on a level HUD (the wings switch, the yoke, the starter, the rotor
// throttle, the ballast) shows only while the player's vehicle reads it; one left ungated would
// sit on every ground car's panel doing nothing.
TEST(LevelVehicles, EveryVehicleOwnControlOnAShippedHudIsGated) {
    const char* kOwn[] = {"Wings", "Yoke", "EngineStart", "Throttle", "Ballast"};
    for (const std::string& file : ShippedScenes()) {
        json scene = Read(file);
        ASSERT_FALSE(scene.is_discarded()) << file;
        std::set<std::string> gated;
        for (const json& o : scene["objects"]) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") == "VehicleControl") gated.insert(c["control"].value("ref", ""));
            }
        }
        for (const char* name : kOwn) {
            const std::string path = std::string("Canvas/carinput/") + name;
            if (ByPath(scene, path)) {
                EXPECT_TRUE(gated.count(path)) << file << ": " << path << " shows for every car";
            }
        }
    }
}

TEST(LevelVehicles, EveryVehicleKindIsHandedOverBySomeShippedLevel) {
    std::map<std::string, std::string> where; // kind -> scene and level that hands it over
    for (const std::string& file : ShippedScenes()) {
        json scene = Read(file);
        ASSERT_FALSE(scene.is_discarded()) << file;
        EachInLevels(scene, [&](const std::string& path, const json& o) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "LevelVehicle") continue;
                const std::string ref = c["vehicle"].value("ref", "");
                const json* v = ByPath(scene, ref);
                ASSERT_NE(v, nullptr) << file << ": " << path << ": the vehicle \"" << ref << "\" is no object of the scene";
                for (const Kind& k : kKinds) {
                    if (Matches(k, *v)) where.emplace(k.name, file + " " + path);
                }
            }
        });
    }
    for (const Kind& k : kKinds) EXPECT_TRUE(where.count(k.name)) << "no shipped level hands over the " << k.name;
    for (const auto& [kind, at] : where) std::printf("%s: %s\n", kind.c_str(), at.c_str());
}

TEST(LevelVehicles, ALevelThatHandsOverACarThatFliesAsksItToFly) {
    // Its goal hangs out of a driven car's reach, or a wall taller than a car climbs closes the road:
    // the flight is what the level is about, not a way round.
    int seen = 0;
    for (const std::string& file : ShippedScenes()) {
        json scene = Read(file);
        ASSERT_FALSE(scene.is_discarded()) << file;
        for (const json& levels : scene["objects"]) {
            if (levels.value("name", "") != "Levels") continue;
            for (const json& group : levels.value("children", json::array())) {
                for (const json& o : group.value("children", json::array())) {
                    for (const json& c : o.value("components", json::array())) {
                        if (c.value("type", "") != "LevelVehicle") continue;
                        const json* v = ByPath(scene, c["vehicle"].value("ref", ""));
                        for (const Kind& k : kKinds) {
                            if (!v || !k.flies || !Matches(k, *v)) continue;
                            ++seen;
                            const std::string why = FlightAsked(group);
                            EXPECT_FALSE(why.empty()) << file << " " << group.value("name", "") << ": the " << k.name
                                                      << " is handed over, yet every goal is within reach of the road";
                            std::printf("%s %s, %s: %s\n", file.c_str(), group.value("name", "").c_str(), k.name, why.c_str());
                        }
                    }
                }
            }
        }
    }
    EXPECT_GE(seen, 4) << "the flying, rotor, winged and kit-winged cars each have a level";
}

TEST(LevelVehicles, EveryTaskKindIsSetInSomeShippedLevel) {
    const std::set<std::string> kinds = {"DropTask", "FlipTask", "ForceTask", "RescueTask", "ScreenTask", "SpeedTask",
                                         "TaxiTask", "TimerTask", "TriggerTask", "WaypointTask"};
    std::set<std::string> used;
    for (const std::string& file : ShippedScenes()) {
        json scene = Read(file);
        ASSERT_FALSE(scene.is_discarded()) << file;
        EachInLevels(scene, [&](const std::string&, const json& o) {
            for (const std::string& t : Types(o)) {
                if (kinds.count(t)) used.insert(t);
            }
        });
    }
    for (const std::string& k : kinds) EXPECT_TRUE(used.count(k)) << "no shipped level sets a " << k;
}
