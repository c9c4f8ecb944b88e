/*
 * Owns the one OpenAL device and context of the process, together with the listener settings and
 * the lists of live voices and of clips that hold buffers. All of it sits in a single DeviceState
 * reached through State(), and the setters store their values there even with no device, so Open
 * can send them later. Open makes the context current, applies the listener and then lets running
 * voices move onto sources. Close goes the other way: voices give up their sources, clips their
 * buffers, then context and device go. Update passes the frame time to each registered voice.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/log/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

// Between calls, device and context are either both set or both null. The listener values outlive
// a Close and are sent again by the next Open.
struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<AudioVoice*> voices;
    std::vector<AudioClip*> clipsWithBuffers;
    bool listenerPaused = false;
    float masterVolume = 1.0f;
    Vector3 position;              // (m)
    Vector3 forward{0.0f, 0.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    std::set<std::string> reportedErrors;
    bool reportedBadDelta = false;
    bool reportedBadOrientation = false;
};

// Never destroyed: voices and clips held by other statics may outlive any exit order.
DeviceState& State() {
    static DeviceState* state = new DeviceState();
    return *state;
}

} // namespace

bool AudioDevice::Open(bool headless) {
    DeviceState& s = State();
    if (s.device) {
        return true;
    }
    if (headless) {
        // Has to run before alcOpenDevice, because OpenAL Soft reads the variable when it picks a
        // driver.
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    s.device = alcOpenDevice(nullptr);
    if (!s.device) {
        Log::Warning("audio: no output device could be opened; running without sound");
        return false;
    }
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || alcMakeContextCurrent(s.context) != ALC_TRUE) {
        Log::Warning("audio: the output device refused a context (ALC error " +
                     std::to_string(alcGetError(s.device)) + "); running without sound");
        // Undo the half-finished opening, so that IsOpen() stays false and a later Open can try
        // again.
        if (s.context) {
            alcDestroyContext(s.context);
            s.context = nullptr;
        }
        alcCloseDevice(s.device);
        s.device = nullptr;
        return false;
    }
    // Drops an error left pending, which the next CheckError would otherwise blame on
    // alDistanceModel.
    alGetError();
    // With the rolloff of 1 that voices set, gain is minDistance / distance: 2 m heard from 8 m
    // gives 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    CheckError("alDistanceModel");
    ApplyListener();
    const ALCchar* name = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("audio: opened ") + (name ? name : "the default device"));
    // Voices that were running on the clock carry on from their current frame; this needs the
    // context to be current.
    for (AudioVoice* voice : s.voices) {
        voice->OnDeviceOpened();
    }
    return true;
}

void AudioDevice::OpenSilent() { Close(); }

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.device) {
        return;
    }
    // Voices go first: they read their playheads from the sources, and OpenAL refuses to delete a
    // buffer still attached to a source.
    for (AudioVoice* voice : s.voices) {
        voice->OnDeviceClosing();
    }
    // Releasing removes each clip from the list.
    std::vector<AudioClip*> clips = s.clipsWithBuffers;
    for (AudioClip* clip : clips) {
        clip->ReleaseBuffers();
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
}

bool AudioDevice::IsOpen() { return State().device != nullptr; }

void AudioDevice::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
    DeviceState& s = State();
    if (!Finite(position) || !Finite(forward) || !Finite(up)) {
        Log::Error("audio: listener position and orientation must be finite numbers");
        return;
    }
    // The position is taken even when the orientation below is turned down.
    s.position = position;
    // A zero forward, or one along up, has no right-hand side: keep the last good one.
    if (Vector3::Cross(forward, up).sqrMagnitude() > 1e-12f) {
        s.forward = forward;
        s.up = up;
    } else if (!s.reportedBadOrientation) {
        Log::Warning("audio: listener forward and up are zero or parallel; keeping the previous orientation");
        s.reportedBadOrientation = true;
    }
    ApplyListener();
}

void AudioDevice::SetListenerPaused(bool paused) {
    DeviceState& s = State();
    if (s.listenerPaused == paused) {
        return;
    }
    // Voices started later read this flag in Play(); the loop below only reaches those that exist
    // now.
    s.listenerPaused = paused;
    for (AudioVoice* voice : s.voices) {
        voice->OnListenerPause(paused);
    }
}

bool AudioDevice::ListenerPaused() { return State().listenerPaused; }

void AudioDevice::SetMasterVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Error("audio: master volume must be a finite number, got " + std::to_string(volume));
        return;
    }
    State().masterVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyListener();
}

float AudioDevice::MasterVolume() { return State().masterVolume; }

void AudioDevice::Update(double unscaledDeltaSeconds) {
    DeviceState& s = State();
    if (!std::isfinite(unscaledDeltaSeconds) || unscaledDeltaSeconds < 0.0) {
        if (!s.reportedBadDelta) {
            Log::Error("audio: Update() needs a finite, non-negative delta, got " + std::to_string(unscaledDeltaSeconds));
            s.reportedBadDelta = true;
        }
        // A bad delta counts as no time, but the voices are still visited so that ended ones
        // settle.
        unscaledDeltaSeconds = 0.0;
    }
    for (AudioVoice* voice : s.voices) {
        voice->Advance(unscaledDeltaSeconds);
    }
}

// The list holds plain pointers, added by the voice's constructor and removed by its destructor.
// Other functions loop over it directly, so no voice may be created or destroyed from inside those
// loops.
void AudioDevice::AddVoice(AudioVoice* voice) { State().voices.push_back(voice); }

void AudioDevice::RemoveVoice(AudioVoice* voice) {
    std::vector<AudioVoice*>& voices = State().voices;
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void AudioDevice::AddClipWithBuffers(AudioClip* clip) { State().clipsWithBuffers.push_back(clip); }

void AudioDevice::RemoveClipWithBuffers(AudioClip* clip) {
    std::vector<AudioClip*>& clips = State().clipsWithBuffers;
    clips.erase(std::remove(clips.begin(), clips.end(), clip), clips.end());
}

// alGetError also clears the error, so a call reports what has failed since the last check.
// AL_INVALID_VALUE (40963) from alSourcePlay gives the key "alSourcePlay#40963"; a repeat is not
// logged but still returns true.
bool AudioDevice::CheckError(const char* operation) {
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        return false;
    }
    std::string key = std::string(operation) + "#" + std::to_string(error);
    if (State().reportedErrors.insert(key).second) {
        const ALchar* text = alGetString(error);
        Log::Error(std::string("OpenAL: ") + operation + " failed: " + (text ? text : "unknown error") +
                   " (further ones are not logged)");
    }
    return true;
}

void AudioDevice::ApplyListener() {
    DeviceState& s = State();
    if (!s.device) {
        return;
    }
    // OpenAL is right-handed: flipping Z keeps our +X on the listener's right.
    alListener3f(AL_POSITION, s.position.x, s.position.y, -s.position.z);
    // OpenAL takes the forward vector first, then up. The default forward (0, 0, 1) is sent as (0,
    // 0, -1).
    ALfloat orientation[6] = {s.forward.x, s.forward.y, -s.forward.z, s.up.x, s.up.y, -s.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, s.masterVolume);
    CheckError("listener");
}

} // namespace tw
