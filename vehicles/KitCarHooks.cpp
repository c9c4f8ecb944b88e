#include "vehicles/KitCarHooks.h"

#include <cmath>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "platform/drive/VehicleController.h"
#include "platform/engine/GameObject.h"

std::string KitSpeedText(float speed) {
    float kmh = std::isfinite(speed) ? std::abs(speed) * 3.6f : 0.0f;
    return std::to_string(static_cast<long long>(kmh)) + " kmh";
}

namespace {
void RegisterSpeed(tw::VehicleController& car) {
    GameGUI::Register("speed", [&car] { return tw::Value(KitSpeedText(car.speed())); }, &car);
}

// The kit calls this on creation and again after a scene load for a car carried across it.
[[maybe_unused]] const bool speedHook = [] {
    tw::VehicleController::AddCreatedHook([](tw::VehicleController& car) {
        RegisterSpeed(car);
        // The new scene's own car takes the readout as the scene loads, then makes way for the
        // carried one, taking the readout with it: the player's car takes it back.
        GameManager::PlayerChanged.Unsubscribe(&car);
        GameManager::PlayerChanged.Subscribe(
            [&car](tw::GameObject* player) {
                if (player && car.transform()->IsChildOf(&player->transform())) RegisterSpeed(car);
            },
            &car);
    });
    return true;
}();
} // namespace
