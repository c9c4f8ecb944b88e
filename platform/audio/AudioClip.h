#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// Immutable 16-bit PCM sound, mono or stereo. The OpenAL buffers are made the first time
// a voice plays the clip on an open device, and released when the device closes.
class AudioClip {
public:
    // Reads a RIFF WAVE file of 8- or 16-bit PCM, mono or stereo; the clip is named after
    // the file without its extension. Anything else gives nullptr and a reason naming the
    // file in *error (logged instead when error is null).
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);
    // samples are interleaved frames. Bad arguments give nullptr, reported like LoadWav.
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name, std::vector<int16_t> samples,
                                                  int channels, int frequency, std::string* error = nullptr);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; } // (Hz)
    int channels() const { return channels_; }
    int samples() const { return frames_; } // frames per channel
    double length() const { return double(frames_) / frequency_; } // (s)
    // Interleaved frames, first to last.
    const std::vector<int16_t>& data() const { return data_; }
    // The same frames last to first, channel order kept; built on first call.
    const std::vector<int16_t>& reversedData() const;

private:
    friend class AudioDevice;
    friend class AudioVoice;

    AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency);

    // OpenAL buffer of the forward or reversed frames; 0 when no device is open or the
    // buffer cannot be made.
    unsigned int Buffer(bool reversed);
    void ReleaseBuffers();

    std::string name_;
    int channels_ = 1;
    int frequency_ = 22050; // (Hz)
    int frames_ = 0;
    std::vector<int16_t> data_;
    mutable std::vector<int16_t> reversed_;
    mutable bool reversedBuilt_ = false;
    unsigned int buffers_[2] = {0, 0}; // forward, reversed
};

} // namespace tw
