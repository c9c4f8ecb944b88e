#include "vehicles/KitCarHooks.h"

#include <cmath>

#include "core/GameGUI.h"
#include "platform/drive/VehicleController.h"

std::string KitSpeedText(float speed) {
    float kmh = std::isfinite(speed) ? std::abs(speed) * 3.6f : 0.0f;
    return std::to_string(static_cast<long long>(kmh)) + " kmh";
}

namespace {
// The kit calls this on creation and again after a scene load for a car carried across it.
[[maybe_unused]] const bool speedHook = [] {
    tw::VehicleController::AddCreatedHook([](tw::VehicleController& car) {
        GameGUI::Register("speed", [&car] { return tw::Value(KitSpeedText(car.speed())); }, &car);
    });
    return true;
}();
} // namespace
