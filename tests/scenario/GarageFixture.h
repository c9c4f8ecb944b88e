#pragma once
// A garage template put into a fixture scene as the player, at the start point.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
