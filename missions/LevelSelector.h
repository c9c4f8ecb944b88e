#pragma once
#include <string>

// The chosen level pack, shared by the level list and the level manager. The level list's own
// component arrives with level selection; until then the tag stays empty.
class LevelSelector {
public:
    static std::string lvltag; // the chosen pack's tag, the prefix of its unlock keys
};
