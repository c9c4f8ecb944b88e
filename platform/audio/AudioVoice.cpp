/*
 * Plays a clip through one of two back ends: an OpenAL source when Bind succeeds, or a clock
 * stepped by Advance. A running source keeps its own playhead, which is copied to head_ when the
 * voice is suspended or the device closes, so either back end can carry on from there. The voice
 * learns that a source ran out only by asking, so methods that depend on the state call Settle
 * first, which turns an ended source into a stopped voice. Finish is the one way back to Stopped.
 */
#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/log/Log.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tw {
namespace {

// Beyond this a sound stops getting quieter.
constexpr float kMaxDistance = 500.0f; // (m)

// True means the value is rejected: callers return at once and keep their last good one.
bool ReportNonFinite(const char* field, float value) {
    if (std::isfinite(value)) {
        return false;
    }
    Log::Error(std::string("audio voice: ") + field + " must be a finite number, got " + std::to_string(value));
    return true;
}

} // namespace

AudioVoice::AudioVoice() { AudioDevice::AddVoice(this); }

AudioVoice::~AudioVoice() {
    DeleteSource();
    AudioDevice::RemoveVoice(this);
}

void AudioVoice::setClip(std::shared_ptr<AudioClip> clip) {
    Stop();
    // Detach before the old clip is let go: a buffer attached to a source cannot be deleted.
    // Stopping comes first because OpenAL does not change the buffer of a playing or paused
    // source.
    if (source_ != 0 && boundBuffer_ != 0) {
        alSourcei(source_, AL_BUFFER, 0);
        AudioDevice::CheckError("alSourcei(AL_BUFFER)");
        boundBuffer_ = 0;
    }
    clip_ = std::move(clip);
    warnedNoClip_ = false;
}

void AudioVoice::setVolume(float volume) {
    if (ReportNonFinite("volume", volume)) {
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // A source exists only while the device is open, as OnDeviceClosing deletes it, so this test
    // is enough before an OpenAL call. Values set earlier are sent by ApplyParams.
    if (source_ != 0) {
        alSourcef(source_, AL_GAIN, volume_);
        AudioDevice::CheckError("alSourcef(AL_GAIN)");
    }
}

void AudioVoice::setPitch(float pitch) {
    if (ReportNonFinite("pitch", pitch)) {
        return;
    }
    Settle();
    bool reverse = pitch < 0.0f;
    if (state_ != State::Stopped && reverse != reversed_) {
        // Same place in the clip, read from the other buffer.
        int frame = timeSamples();
        // The frame is read before the flag flips, since timeSamples() maps through it. In a
        // 100-frame clip, frame 30 is head 30 forwards and head 69 backwards.
        reversed_ = reverse;
        head_ = BufferHead(frame);
        if (backed_) {
            backed_ = Bind();
            // A paused or held voice only changes buffers here; Resume starts it later from head_.
            if (backed_ && Running()) {
                StartSource();
            }
        }
    }
    pitch_ = pitch;
    if (source_ != 0) {
        // AL_PITCH takes no negative value; the direction lies in the choice of buffer.
        alSourcef(source_, AL_PITCH, std::fabs(pitch_));
        AudioDevice::CheckError("alSourcef(AL_PITCH)");
    }
}

void AudioVoice::setLoop(bool loop) {
    loop_ = loop;
    if (source_ != 0) {
        alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
        AudioDevice::CheckError("alSourcei(AL_LOOPING)");
    }
}

void AudioVoice::setTimeSamples(int frame) {
    Settle();
    frame = std::max(frame, 0);
    if (clip_) {
        frame = std::min(frame, clip_->samples() - 1);
    }
    if (state_ == State::Stopped) {
        startFrame_ = frame;
        return;
    }
    // A paused or held voice needs no more than this, because Resume seeks to head_. There is a
    // clip here: Play() requires one and setClip stops the voice.
    head_ = BufferHead(frame);
    if (Running() && backed_) {
        alSourcei(source_, AL_SAMPLE_OFFSET, ALint(head_));
        AudioDevice::CheckError("alSourcei(AL_SAMPLE_OFFSET)");
    }
}

int AudioVoice::timeSamples() const {
    if (state_ == State::Stopped) {
        return startFrame_;
    }
    // A const method cannot settle the voice, so an ended source is reported as the rewound frame
    // 0 it is about to become.
    if (!clip_ || SourceEnded()) {
        return 0;
    }
    return ClipFrame(Running() && backed_ ? SourceHead() : head_);
}

double AudioVoice::time() const { return clip_ ? double(timeSamples()) / clip_->frequency() : 0.0; }

void AudioVoice::setMinDistance(float metres) {
    if (ReportNonFinite("minDistance", metres)) {
        return;
    }
    if (metres < 0.0f) {
        Log::Error("audio voice: minDistance must not be negative, got " + std::to_string(metres));
        return;
    }
    minDistance_ = metres;
    if (source_ != 0) {
        alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
        AudioDevice::CheckError("alSourcef(AL_REFERENCE_DISTANCE)");
    }
}

void AudioVoice::setSpatial(bool spatial) {
    spatial_ = spatial;
    ApplyPosition();
}

void AudioVoice::setPosition(const Vector3& position) {
    if (ReportNonFinite("position.x", position.x) || ReportNonFinite("position.y", position.y) ||
        ReportNonFinite("position.z", position.z)) {
        return;
    }
    // Sources follow their objects every frame: only a spatial voice that moved needs OpenAL.
    bool moved = position != position_;
    // A flat voice just stores the position; setSpatial sends it when the voice turns spatial.
    position_ = position;
    if (spatial_ && moved) ApplyPosition();
}

void AudioVoice::setIgnoreListenerPause(bool ignore) {
    ignoreListenerPause_ = ignore;
    Settle();
    // In other states the flag is simply read by the next Play(), UnPause() or change of the
    // listener pause.
    if (state_ != State::Playing || !AudioDevice::ListenerPaused()) {
        return;
    }
    if (ignore && held_) {
        held_ = false;
        Resume();
    } else if (!ignore && !held_) {
        Suspend();
        held_ = true;
    }
}

void AudioVoice::Play() {
    Settle();
    if (!clip_) {
        if (!warnedNoClip_) {
            Log::Warning("audio voice: Play() without a clip");
            warnedNoClip_ = true;
        }
        return;
    }
    // With 100 frames and pitch -1, a playing or paused voice restarts at frame 99. A stopped one
    // starts at startFrame_ whatever the pitch, so seek to 99 first to hear the whole clip
    // backwards.
    int from = state_ == State::Stopped ? startFrame_ : (pitch_ < 0.0f ? clip_->samples() - 1 : 0);
    if (source_ != 0) {
        alSourceStop(source_);
        AudioDevice::CheckError("alSourceStop");
    }
    // Set before BufferHead and Bind, which both read it.
    reversed_ = pitch_ < 0.0f;
    head_ = BufferHead(from);
    startFrame_ = 0;
    state_ = State::Playing;
    held_ = AudioDevice::ListenerPaused() && !ignoreListenerPause_;
    // Bound even when held, so that the end of the listener pause only has to start the source.
    backed_ = Bind();
    if (backed_ && !held_) {
        StartSource();
    }
}

void AudioVoice::Stop() { Finish(); }

void AudioVoice::Pause() {
    Settle();
    if (state_ != State::Playing) {
        return;
    }
    // A held voice already has its place in head_. If it was started while held, its source never
    // ran, and suspending would overwrite head_ with that source's offset.
    if (!held_) {
        Suspend();
    }
    state_ = State::Paused;
    held_ = false;
}

void AudioVoice::UnPause() {
    Settle();
    if (state_ != State::Paused) {
        return;
    }
    state_ = State::Playing;
    // The listener may have been paused or resumed in the meantime, so the hold is worked out
    // afresh.
    held_ = AudioDevice::ListenerPaused() && !ignoreListenerPause_;
    if (!held_) {
        Resume();
    }
}

bool AudioVoice::isPlaying() const { return state_ == State::Playing && !SourceEnded(); }

bool AudioVoice::SourceEnded() const {
    // Ask only while the source should be running: a suspended one is not AL_PLAYING either and
    // would look ended.
    if (!backed_ || !Running() || source_ == 0) {
        return false;
    }
    // If the query fails, this value stands and the source counts as ended.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    AudioDevice::CheckError("alGetSourcei(AL_SOURCE_STATE)");
    return state != AL_PLAYING;
}

double AudioVoice::SourceHead() const {
    ALfloat offset = 0.0f;
    alGetSourcef(source_, AL_SAMPLE_OFFSET, &offset);
    AudioDevice::CheckError("alGetSourcef(AL_SAMPLE_OFFSET)");
    return offset;
}

// Frame n of the reversed buffer is clip frame last - n. With 100 frames, head 30.7 is frame 30
// forwards and 69 backwards; BufferHead applies the same mirror the other way.
int AudioVoice::ClipFrame(double head) const {
    int last = clip_->samples() - 1;
    int n = std::clamp(int(std::floor(head)), 0, last);
    return reversed_ ? last - n : n;
}

double AudioVoice::BufferHead(int clipFrame) const {
    int last = clip_->samples() - 1;
    int n = std::clamp(clipFrame, 0, last);
    return reversed_ ? last - n : n;
}

void AudioVoice::Settle() {
    if (SourceEnded()) {
        Finish();
    }
}

void AudioVoice::Finish() {
    if (source_ != 0) {
        alSourceStop(source_);
        AudioDevice::CheckError("alSourceStop");
    }
    // The source and its buffer are kept for the next Play(); only the playback state is reset.
    state_ = State::Stopped;
    held_ = false;
    backed_ = false;
    startFrame_ = 0;
    head_ = 0.0;
}

void AudioVoice::Advance(double seconds) {
    Settle();
    if (!Running() || backed_ || !clip_) {
        return;
    }
    // 0.5 s at pitch 2 and 22050 Hz moves the head by 22050 frames. The head counts upwards in
    // both directions, as reversed playback has its own buffer.
    head_ += seconds * std::fabs(pitch_) * clip_->frequency();
    double frames = clip_->samples();
    if (head_ >= frames) {
        if (loop_) {
            // The remainder also covers steps longer than the clip: head 250 of 100 frames becomes
            // 50.
            head_ = std::fmod(head_, frames);
        } else {
            Finish();
        }
    }
}

// Gets a source with the right buffer ready without starting it. False leaves the voice on the
// clock.
bool AudioVoice::Bind() {
    if (!AudioDevice::IsOpen() || !clip_) {
        return false;
    }
    if (source_ == 0) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (AudioDevice::CheckError("alGenSources")) {
            return false;
        }
        source_ = id;
        // Needs source_ to be set, and gives the new source the settings made before it existed.
        ApplyParams();
    }
    ALuint buffer = clip_->Buffer(reversed_);
    if (buffer == 0) {
        return false;
    }
    // Replaying the same clip in the same direction keeps the buffer in place.
    if (boundBuffer_ != buffer) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, ALint(buffer));
        if (AudioDevice::CheckError("alSourcei(AL_BUFFER)")) {
            boundBuffer_ = 0;
            return false;
        }
        boundBuffer_ = buffer;
    }
    return true;
}

void AudioVoice::StartSource() {
    // Rewinding takes a paused source back to its initial state, so playback starts at head_,
    // including any seek made during the pause.
    alSourceRewind(source_);
    alSourcei(source_, AL_SAMPLE_OFFSET, ALint(head_));
    alSourcePlay(source_);
    if (AudioDevice::CheckError("alSourcePlay")) {
        // Carry on with the clock so the game does not notice.
        backed_ = false;
    }
}

void AudioVoice::Suspend() {
    // On the clock, head_ is already up to date.
    if (backed_ && source_ != 0) {
        head_ = SourceHead();
        alSourcePause(source_);
        AudioDevice::CheckError("alSourcePause");
    }
}

void AudioVoice::Resume() {
    // A voice that fell back to the clock gets another try at a source here; if that fails,
    // Advance keeps it moving.
    if (!backed_) {
        backed_ = Bind();
    }
    if (backed_) {
        StartSource();
    }
}

void AudioVoice::ApplyParams() {
    if (source_ == 0) {
        return;
    }
    alSourcef(source_, AL_GAIN, volume_);
    alSourcef(source_, AL_PITCH, std::fabs(pitch_));
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    // With minDistance 1 the gain falls to 1/500 at this distance and stays there beyond it.
    alSourcef(source_, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
    AudioDevice::CheckError("source parameters");
    ApplyPosition();
}

void AudioVoice::ApplyPosition() {
    if (source_ == 0) {
        return;
    }
    if (spatial_) {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        // OpenAL is right-handed: our +Z forward is its -Z.
        alSource3f(source_, AL_POSITION, position_.x, position_.y, -position_.z);
    } else {
        // Relative to the listener, the origin is the listener itself, so a flat voice needs no
        // updates as the listener moves.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    AudioDevice::CheckError("source position");
}

void AudioVoice::OnListenerPause(bool paused) {
    Settle();
    // A voice paused by Pause() is left alone; UnPause() checks the listener for itself.
    if (state_ != State::Playing || ignoreListenerPause_) {
        return;
    }
    if (paused && !held_) {
        Suspend();
        held_ = true;
    } else if (!paused && held_) {
        held_ = false;
        Resume();
    }
}

void AudioVoice::OnDeviceOpened() {
    if (Running() && !backed_) {
        Resume();
    }
}

void AudioVoice::OnDeviceClosing() {
    Settle();
    // The source is about to go, so its place is saved for the clock. Paused and held voices
    // stored theirs when they were suspended.
    if (Running() && backed_) {
        head_ = SourceHead();
    }
    backed_ = false;
    DeleteSource();
}

void AudioVoice::DeleteSource() {
    if (source_ == 0) {
        return;
    }
    ALuint id = source_;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    AudioDevice::CheckError("alDeleteSources");
    source_ = 0;
    boundBuffer_ = 0;
}

} // namespace tw
