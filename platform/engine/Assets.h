#pragma once
#include <string>

namespace tw {

// Where the game's files are read from: one place, so a phone build can swap it.
class Assets {
public:
    // $TILTWING_ASSETS, else the assets/ folder of the source tree.
    static const std::string& Root();
    static void SetRoot(const std::string& dir);
    static std::string Path(const std::string& relative) { return Root() + "/" + relative; }
};

} // namespace tw
