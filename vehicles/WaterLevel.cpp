/*
 * Publishes this water's height in the shared static when enabled, and reports waves switched on
 * without a curve.
 */
#include "vehicles/WaterLevel.h"

#include "platform/log/Log.h"

TW_COMPONENT(WaterLevel, tw::Behaviour)

void WaterLevel::OnEnable() {
    Level = level;
    if (dalgaanim && dalga.length() == 0) {
        tw::Log::Error("WaterLevel on " + gameObject()->path() +
                       ": field \"dalgaanim\" is set but \"dalga\" has no keys; the water stays flat");
    }
}
