#pragma once
#include <string>

// The game's side of the driving kit: what every kit car registers when it is made.

// The readout's text for a signed speed (m/s): whole km/h of its magnitude, then " kmh".
std::string KitSpeedText(float speed);
