#pragma once
#include <memory>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioVoice.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class AudioClip;

// A sound on a scene object: one voice that follows the object. Disabling or destroying
// the source stops it; enabling it plays the clip when playOnAwake is set.
class AudioSource : public Behaviour {
public:
    static void Reflect(FieldList<AudioSource>& f);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Stops the source.
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void setVolume(float volume); // clamped to [0, 1]
    // Negative plays backwards.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }
    float minDistance() const { return minDistance_; } // (m)
    void setMinDistance(float metres);
    // 0 flat .. 1 spatial; the output is spatial from 0.5 on.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void setIgnoreListenerPause(bool ignore);

    // Only an enabled source on an active object plays.
    void Play();
    void Stop() { voice_.Stop(); }
    void Pause() { voice_.Pause(); }
    void UnPause() { voice_.UnPause(); }
    // Also true while held by the listener pause.
    bool isPlaying() const { return voice_.isPlaying(); }
    // Playing, but held by the listener pause.
    bool isHeld() const { return voice_.isHeld(); }
    // Frames of the clip; while stopped, where the next Play() starts.
    int timeSamples() const { return voice_.timeSamples(); }
    void setTimeSamples(int frame) { voice_.setTimeSamples(frame); }
    double time() const { return voice_.time(); } // (s)
    void setTime(double seconds);                  // (s)
    // What is playing: position, spatial flag and the rest as the output has them.
    const AudioVoice& voice() const { return voice_; }

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The dump shows what a listener would hear: whether it plays and where in the clip.
    void DumpState(nlohmann::json& object) const override;

private:
    void ApplyAll();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    float minDistance_ = 1.0f; // (m)
    float spatialBlend_ = 0.0f;
    bool ignoreListenerPause_ = false;
    AudioVoice voice_;
};

} // namespace tw
