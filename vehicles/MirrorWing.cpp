/*
 * Registers the marker with the engine as a plain Behaviour component.
 */
#include "vehicles/MirrorWing.h"

TW_COMPONENT(MirrorWing, tw::Behaviour)
