/*
 * Holds the assets root in one static string, filled on first use and replaced by SetRoot for
 * paths built afterwards.
 */
#include "platform/engine/Assets.h"

#include <cstdlib>

namespace tw {
namespace {
std::string& RootSlot() {
    static std::string root = [] {
        const char* env = std::getenv("TILTWING_ASSETS");
        // A variable set to an empty string counts as unset.
        return env && *env ? std::string(env) : std::string(TW_SOURCE_DIR) + "/assets";
    }();
    return root;
}
} // namespace

const std::string& Assets::Root() { return RootSlot(); }

void Assets::SetRoot(const std::string& dir) { RootSlot() = dir; }

} // namespace tw
