#pragma once
// A garage template put into a fixture scene as the player, at the start point.
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The wheel catalogue's models are the garage's own templates: as in the levels' copies, a car taken
// out of the garage drives on the wheels it has.
inline void WithoutWheelCatalogue(nlohmann::json& car) {
    auto& components = car["components"];
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const nlohmann::json& c) { return c.value("type", "") == "WheelChange"; }),
                     components.end());
}

// The scene `fixture` (a path under the source tree) with the garage's template `name` as the
// player at `position` (m); the start point "baspos" moves there too. Null when a file or the
// template is missing.
inline nlohmann::json SceneWithGarageCar(const std::string& fixture, const std::string& name,
                                         const nlohmann::json& position) {
    using json = nlohmann::json;
    std::ifstream f(std::string(TW_SOURCE_DIR) + "/" + fixture);
    std::ifstream g(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
    json scene = json::parse(f, nullptr, false), garage = json::parse(g, nullptr, false);
    if (scene.is_discarded() || garage.is_discarded()) return nullptr;
    json car;
    for (const json& t : garage["templates"]) {
        if (t["name"] == name) car = t;
    }
    if (car.is_null()) return nullptr;
    WithoutWheelCatalogue(car);
    // Out of the templates and into the scene: its references follow.
    std::string text = car.dump(), from = "\"templates/" + name;
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;) text.erase(at + 1, 10);
    car = json::parse(text);
    car["position"] = position;
    car["tag"] = "Player";
    scene["objects"].push_back(car);
    for (json& o : scene["objects"]) {
        if (o["name"] == "baspos") o["position"] = position;
    }
    return scene;
}

// How many taps on NextCar bring the garage's template `name` onto the lift, from the selector's
// list in garage.json; -1 when the selector does not offer it.
inline int NextCarTaps(const std::string& name) {
    std::ifstream g(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
    nlohmann::json garage = nlohmann::json::parse(g, nullptr, false);
    if (garage.is_discarded()) return -1;
    for (const nlohmann::json& o : garage["objects"]) {
        if (o["name"] != "CarSelector") continue;
        const nlohmann::json& cars = o["components"][0]["objs"];
        for (size_t i = 0; i < cars.size(); ++i) {
            if (cars[i]["ref"] == "templates/" + name) return static_cast<int>(i);
        }
    }
    return -1;
}
