#pragma once
#include <memory>
#include <string>

namespace tw {

class AudioClip;

// The game's sounds by name: assets/sounds/<name>.wav, read once and shared.
class ClipLibrary {
public:
    // nullptr, with the reason in *error (logged when error is null), for a name with no
    // readable file or one that is not a plain file stem.
    static std::shared_ptr<AudioClip> Get(const std::string& name, std::string* error = nullptr);
    // Forgets the loaded clips; clips still held elsewhere stay valid.
    static void Clear();
};

} // namespace tw
