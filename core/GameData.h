#pragma once
#include <string>

#include "platform/math/Color.h"

// Per-car specifications in the stored settings, under "Car_" + car name + "_" + key.
class GameData {
public:
    static std::string currentCar; // the car on show in the garage; names the specs of the two-argument forms

    static std::string GetCarSpec(const std::string& key, const std::string& def) {
        return CarSpecOf(currentCar, key, def);
    }
    // Neither writer saves the store; callers do.
    static void AddCarSpec(const std::string& key, int o);
    static void AddCarSpec(const std::string& key, const tw::Color& o) { AddCarSpecOf(currentCar, key, o); }

    // The spec of the named car. A car with none of its own reads the one spec all cars shared
    // before each kept its own ("Car__" + key), so colours bought then are not lost.
    static std::string CarSpecOf(const std::string& car, const std::string& key, const std::string& def);
    static void AddCarSpecOf(const std::string& car, const std::string& key, const tw::Color& o);

    // "r,g,b" with two decimals each and a point, whatever the locale; alpha is left out.
    static std::string ColorText(const tw::Color& c);

private:
    static std::string KeyOf(const std::string& car, const std::string& key) { return "Car_" + car + "_" + key; }
};
