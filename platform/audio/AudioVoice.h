#pragma once
#include "platform/math/Vector.h"

#include <memory>

namespace tw {

class AudioClip;

// One playing sound: an OpenAL source while a device is open, otherwise a play clock that
// AudioDevice::Update advances, so isPlaying(), time() and timeSamples() read the same
// either way. Positions are in sample frames of the original clip, whatever the pitch.
// Not copyable or movable: the device keeps its address.
class AudioVoice {
public:
    AudioVoice();
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // Stops the voice and rewinds it.
    void setClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }

    // Clamped to [0, 1].
    void setVolume(float volume);
    float volume() const { return volume_; }
    // A negative pitch plays the clip backwards (from its reversed copy) at |pitch|.
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    // While stopped: where the next Play() starts. While playing or paused: seeks.
    void setTimeSamples(int frame);
    int timeSamples() const;
    double time() const; // (s)
    // Full volume up to this distance, then falling off with 1 / distance.
    void setMinDistance(float metres);
    float minDistance() const { return minDistance_; } // (m)
    // Spatial: heard from position(); flat: heard at the listener, undistorted.
    void setSpatial(bool spatial);
    bool spatial() const { return spatial_; }
    void setPosition(const Vector3& position);
    const Vector3& position() const { return position_; } // (m)
    // Keep playing while the listener is paused (menus over a paused game).
    void setIgnoreListenerPause(bool ignore);
    bool ignoreListenerPause() const { return ignoreListenerPause_; }

    // Stopped: plays from timeSamples(). Playing or paused: restarts from the clip's start
    // (its last frame when the pitch is negative). While the listener is paused, a voice
    // that does not ignore it starts held and sounds when the pause ends.
    void Play();
    // Stops and rewinds to frame 0.
    void Stop();
    void Pause();
    void UnPause();
    // True from Play() until Stop() or the end of a non-looping clip, also while paused by
    // the listener; false while paused by Pause().
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    // Playing but held by the listener pause.
    bool isHeld() const { return state_ == State::Playing && held_; }

private:
    friend class AudioDevice;

    enum class State { Stopped, Playing, Paused };

    bool Running() const { return state_ == State::Playing && !held_; }
    // The OpenAL source finished a non-looping clip.
    bool SourceEnded() const;
    double SourceHead() const;
    int ClipFrame(double head) const;
    double BufferHead(int clipFrame) const;
    void Settle();
    void Finish();
    void Advance(double seconds); // (s)
    bool Bind();
    void StartSource();
    void Suspend();
    void Resume();
    void ApplyParams();
    void ApplyPosition();
    void OnListenerPause(bool paused);
    void OnDeviceOpened();
    void OnDeviceClosing();
    void DeleteSource();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float minDistance_ = 1.0f; // (m)
    bool spatial_ = false;
    Vector3 position_;         // (m)
    bool ignoreListenerPause_ = false;

    State state_ = State::Stopped;
    bool held_ = false;        // playing, but paused by the listener
    int startFrame_ = 0;       // clip frame the next Play() starts from, while stopped
    double head_ = 0.0;        // playhead in the playing buffer's frames, when no source runs
    bool reversed_ = false;    // this playback reads the reversed buffer
    bool backed_ = false;      // this playback runs on the OpenAL source
    unsigned int source_ = 0;
    unsigned int boundBuffer_ = 0;
    bool warnedNoClip_ = false;
};

} // namespace tw
