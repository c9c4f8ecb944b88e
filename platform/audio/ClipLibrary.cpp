/*
 * Loads sound clips by name and keeps them in one static map, so repeated requests share the same
 * AudioClip. Get looks in the map first, then checks the name, builds the path through Assets and
 * loads the WAV; each failure leaves through Fail, which returns null.
 */
#include "platform/audio/ClipLibrary.h"

#include <filesystem>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Assets.h"
#include "platform/log/Log.h"

namespace tw {
namespace {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// A name from a scene file must never reach outside the sounds folder.
bool PlainStem(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::shared_ptr<AudioClip> Fail(const std::string& reason, std::string* error) {
    if (error) {
        *error = reason;
    } else {
        Log::Error(reason);
    }
    return nullptr;
}

} // namespace

std::shared_ptr<AudioClip> ClipLibrary::Get(const std::string& name, std::string* error) {
    auto& cache = Cache();
    // A hit skips the name check, since only names that passed it are ever stored. Failures are
    // not stored, so a missing file is looked for again on the next call.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!PlainStem(name)) return Fail("no sound named \"" + name + "\": expected a file stem of assets/sounds", error);
    std::string path = Assets::Path("sounds/" + name + ".wav");
    if (!std::filesystem::is_regular_file(path)) return Fail("no sound named \"" + name + "\" (" + path + ")", error);
    std::string reason;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadWav(path, &reason);
    if (!clip) return Fail("sound \"" + name + "\": " + reason, error);
    cache.emplace(name, clip);
    return clip;
}

void ClipLibrary::Clear() { Cache().clear(); }

} // namespace tw
