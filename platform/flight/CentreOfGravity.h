#pragma once
#include "platform/flight/AircraftAttachment.h"

namespace tw {

// Marks where the aircraft's mass is centred: moves its body's centre of mass here.
class CentreOfGravity : public AircraftAttachment {
public:
    void Awake() override;
};

} // namespace tw
