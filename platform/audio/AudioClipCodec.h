#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Clips are written by name ("Click" is assets/sounds/Click.wav); null is no clip.
// Copies share the clip, which never changes.
template <>
struct Codec<std::shared_ptr<AudioClip>> {
    static void Read(const json& j, std::shared_ptr<AudioClip>& v, ReadContext&) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) ThrowExpected("a sound name or null", j);
        std::string error;
        std::shared_ptr<AudioClip> clip = ClipLibrary::Get(j.get<std::string>(), &error);
        if (!clip) throw FieldError(error);
        v = std::move(clip);
    }
    static json Write(const std::shared_ptr<AudioClip>& v, WriteContext&) {
        if (!v) return nullptr;
        return v->name();
    }
    static void Copy(std::shared_ptr<AudioClip>& d, const std::shared_ptr<AudioClip>& s, CloneContext&) { d = s; }
};

} // namespace tw
