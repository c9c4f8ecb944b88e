/*
 * Puts one AudioVoice under the control of a scene component. The component's own fields hold the
 * settings that are saved and cloned; setters hand each value to the voice, and ApplyAll, run from
 * Awake, hands over fields that were written directly. Awake therefore has to come before
 * OnEnable, which may start playing at once. LateUpdate then keeps the voice at the object's
 * position until OnDisable or OnDestroy stops it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace tw {

void AudioSource::Reflect(FieldList<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("minDistance", &AudioSource::minDistance_)
        .Field("spatialBlend", &AudioSource::spatialBlend_)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause_);
}

TW_COMPONENT(AudioSource, Behaviour)

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    voice_.setClip(clip_);
}

// The voice checks and clamps each value, and keeps its last good one on bad input.
void AudioSource::setVolume(float volume) {
    voice_.setVolume(volume);
    // Reading back keeps field and voice equal: 1.5 is stored as 1, and NaN leaves the old value.
    volume_ = voice_.volume();
}

void AudioSource::setPitch(float pitch) {
    voice_.setPitch(pitch);
    pitch_ = voice_.pitch();
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    voice_.setLoop(loop_);
}

void AudioSource::setMinDistance(float metres) {
    voice_.setMinDistance(metres);
    minDistance_ = voice_.minDistance();
}

void AudioSource::setSpatialBlend(float blend) {
    if (!std::isfinite(blend)) {
        Log::Error("AudioSource on " + gameObject()->path() + ": spatialBlend must be a finite number");
        return;
    }
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
    // The voice only knows flat or spatial, so 0.49 is flat and 0.5 spatial; the exact blend stays
    // in the field.
    voice_.setSpatial(spatialBlend_ >= 0.5f);
}

void AudioSource::setIgnoreListenerPause(bool ignore) {
    ignoreListenerPause_ = ignore;
    voice_.setIgnoreListenerPause(ignore);
}

void AudioSource::setTime(double seconds) {
    if (!clip_ || !std::isfinite(seconds)) return;
    // Half a second at 22050 Hz is frame 11025. The voice limits the frame to the clip.
    voice_.setTimeSamples(static_cast<int>(std::floor(seconds * clip_->frequency())));
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + gameObject()->path() + ": cannot play while disabled or inactive");
        return;
    }
    // Without this the sound would start from where the object was at the last LateUpdate.
    voice_.setPosition(transform()->position());
    voice_.Play();
}

void AudioSource::ApplyAll() {
    // Scene files and clones write the fields directly; out-of-range ones are reported here.
    if (minDistance_ < 0.0f) {
        Log::Error("AudioSource on " + gameObject()->path() + ": minDistance must not be negative, got " +
                   std::to_string(minDistance_) + "; using 1");
        minDistance_ = 1.0f;
    }
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
    spatialBlend_ = std::clamp(spatialBlend_, 0.0f, 1.0f);
    // setClip stops and rewinds the voice, so it is called only for a different clip.
    if (voice_.clip() != clip_) voice_.setClip(clip_);
    voice_.setVolume(volume_);
    voice_.setPitch(pitch_);
    voice_.setLoop(loop_);
    voice_.setMinDistance(minDistance_);
    voice_.setSpatial(spatialBlend_ >= 0.5f);
    voice_.setIgnoreListenerPause(ignoreListenerPause_);
    voice_.setPosition(transform()->position());
}

void AudioSource::Awake() { ApplyAll(); }

// The first push_back turns the missing "audio" entry into an array.
void AudioSource::DumpState(nlohmann::json& object) const {
    // One entry per source, in component order: an object may carry several.
    object["audio"].push_back({{"playing", isPlaying()}, {"timeSamples", timeSamples()}});
}

void AudioSource::OnEnable() {
    // The clip is checked here so that a source without one stays quiet instead of making the
    // voice warn.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::LateUpdate() { voice_.setPosition(transform()->position()); }

void AudioSource::OnDisable() { voice_.Stop(); }

void AudioSource::OnDestroy() { voice_.Stop(); }

} // namespace tw
