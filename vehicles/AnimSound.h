#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClipCodec.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Animator;
class AudioClip;
}

// The sounds of an animator-driven part, played the right way round as its current state runs
// forwards or backwards.
class AnimSound : public tw::Behaviour {
public:
    struct Clips {
        std::string name;
        std::shared_ptr<tw::AudioClip> clip;
        static void Reflect(tw::FieldList<Clips>& f) { f.Field("name", &Clips::name).Field("clip", &Clips::clip); }
    };

    static void Reflect(tw::FieldList<AnimSound>& f);

    std::vector<Clips> clips;     // tunable
    tw::Ref<tw::Animator> anim;   // its own animator, found before the first frame

    void PlayAudio(const tw::Value& audio);
    void PlayForward(const tw::Value& audio);
    void PlayBackward(const tw::Value& audio);

    void Start() override;

private:
    float Direction(); // the current state's speed on layer 0, 0 without an animator
};
