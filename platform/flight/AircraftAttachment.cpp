/*
 * Registers the shared aircraft component types, each with its direct base class.
 */
#include "platform/flight/AircraftAttachment.h"

using namespace tw;

TW_COMPONENT(AircraftAttachment, Behaviour)
TW_COMPONENT(FlightRoot, Behaviour)
TW_COMPONENT(WingAerofoil, Component)
TW_COMPONENT(WingGroundEffect, AircraftAttachment)
