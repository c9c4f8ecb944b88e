#include "missions/LevelSelector.h"

std::string LevelSelector::lvltag;
