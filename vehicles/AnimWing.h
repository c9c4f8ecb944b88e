#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClipCodec.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class Animation;
class AudioClip;
}

// Plays `clip` at `where` when its entry's name is the event's `audio`: forwards at pitch 1, or
// backwards from its end at -1.
void PlayWingSound(const std::string& entry, const std::shared_ptr<tw::AudioClip>& clip, const tw::Value& audio,
                   const tw::Vector3& where, float pitch);

// The events of a wing's legacy animation: they switch the vehicle's flight controls as the wing
// opens and folds, and play the wing's sounds the right way round in either direction.
class AnimWing : public tw::Behaviour {
public:
    struct clip {
        std::string name;
        std::shared_ptr<tw::AudioClip> c;
        static void Reflect(tw::FieldList<clip>& f) { f.Field("name", &clip::name).Field("c", &clip::c); }
    };

    static void Reflect(tw::FieldList<AnimWing>& f);

    // Tunables.
    bool useless = false;          // every operation does nothing
    tw::Ref<tw::Transform> trans;  // not used
    std::vector<clip> clips;
    bool resetrotation = false;    // set when the rotor has folded
    float time = 1;                // set with resetrotation
    tw::Vector3 tmp;               // not used

    // Run-time state.
    tw::Ref<tw::Animation> anim;   // its own legacy animation, found before the first frame

    // Event handlers; `val` is an int, 1 = on.
    void SetWings(const tw::Value& val);
    void resetkanat(const tw::Value& val);
    void PlayAudio(const tw::Value& audio);
    void PlayForward(const tw::Value& audio);
    void PlayBackward(const tw::Value& audio);

    void Start() override;

private:
    float Direction(); // the default clip's playback speed, 0 without one
};
