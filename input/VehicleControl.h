#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class GameObject;
}

// Shows an on-screen control only while the player's vehicle has a part that reads it (the
// starter for a kit engine, the wings switch for a car that folds wings out), so a ground car's
// panel carries no button that does nothing.
class VehicleControl : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<VehicleControl>& f);

    tw::Ref<tw::GameObject> control; // the widget shown or hidden
    std::vector<std::string> needs;  // component types, on the player or under it; any one shows it

    void Update() override;

private:
    bool Wanted() const;

    // The tree walk runs only when the player changes and a few times a second besides, since a
    // part can join a vehicle in play; every frame it was a measurable share of a level's frame.
    static constexpr int64_t kRecheckFrames = 15;
    uint64_t seenPlayer_ = 0; // instance id: an address may be reused by the next player
    int64_t seenFrame_ = 0; // Time::frameCount() of the last walk
    bool want_ = false;
};
