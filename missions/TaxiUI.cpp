/*
 * Has no logic of its own: TaxiTask::SetWaypoint writes its texts when a fare completes.
 */
#include "missions/TaxiUI.h"

TW_COMPONENT(TaxiUI, tw::Behaviour)
