#pragma once
#include <string>

#include "platform/math/Color.h"

// Per-car specifications in the stored settings, under "Car_" + currentCar + "_" + key.
class GameData {
public:
    static std::string currentCar;

    static std::string GetCarSpec(const std::string& key, const std::string& def);
    // Neither writer saves the store; callers do.
    static void AddCarSpec(const std::string& key, int o);
    static void AddCarSpec(const std::string& key, const tw::Color& o);
    // "r,g,b" with two decimals each and a point, whatever the locale; alpha is left out.
    static std::string ColorText(const tw::Color& c);

private:
    static std::string KeyOf(const std::string& key) { return "Car_" + currentCar + "_" + key; }
};
