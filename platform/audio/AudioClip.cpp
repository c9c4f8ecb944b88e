/*
 * Turns WAV files or raw samples into 16-bit clips and uploads them to OpenAL when first needed.
 * LoadWav walks the RIFF chunks, converts the PCM and hands it to FromSamples, which applies the
 * limits shared by both routes and builds the clip. Buffer then makes up to two OpenAL buffers per
 * clip, one forward and one reversed, and keeps them until ReleaseBuffers. A clip is listed with
 * AudioDevice just while it owns a buffer.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDevice.h"
#include "platform/log/Log.h"

#include <AL/al.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace tw {
namespace {

// Limits both the file and the decoded samples. An 8-bit file of 40 MiB passes the first check but
// doubles to 80 MiB as 16-bit samples and is refused by FromSamples.
constexpr std::uintmax_t kMaxWavBytes = 64u << 20; // sound effects, not music
constexpr int kMaxFrequency = 384000;             // (Hz)
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// WAV numbers are little-endian; building them byte by byte works on any host and at any
// alignment. The bytes 0x44 0xAC give 0xAC44, or 44100.
uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The message goes either to the caller's string or to the log, never both. The null result lets
// callers return this call directly.
std::shared_ptr<AudioClip> Fail(const std::string& message, std::string* error) {
    if (error) {
        *error = message;
    } else {
        Log::Error(message);
    }
    return nullptr;
}

// Filled in by ParseFormat as it reads, so the values are usable only when it reports no reason.
struct WavFormat {
    uint16_t channels = 0;
    uint32_t frequency = 0; // (Hz)
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Checks a fmt chunk; returns the reason it is unusable, or nothing.
std::optional<std::string> ParseFormat(const unsigned char* p, uint32_t size, WavFormat& format) {
    if (size < 16) {
        return "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
    }
    uint16_t tag = ReadU16(p);
    format.channels = ReadU16(p + 2);
    format.frequency = ReadU32(p + 4);
    format.blockAlign = ReadU16(p + 12);
    format.bits = ReadU16(p + 14);
    if (tag == kFormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (size < 40 || ReadU16(p + 24) != kFormatPcm) {
            return std::string("extensible format is not PCM");
        }
    } else if (tag != kFormatPcm) {
        return "format tag " + std::to_string(tag) + " is not PCM (1); compressed and float WAV are not supported";
    }
    if (format.bits != 8 && format.bits != 16) {
        return "sample size is " + std::to_string(format.bits) + " bits; only 8 or 16 are supported";
    }
    if (format.channels != 1 && format.channels != 2) {
        return std::to_string(format.channels) + " channels; only mono or stereo are supported";
    }
    if (format.frequency == 0 || format.frequency > uint32_t(kMaxFrequency)) {
        return "sample rate " + std::to_string(format.frequency) + " Hz is out of range";
    }
    // Stereo 16-bit needs 2 * 16 / 8 = 4 bytes a frame. Together with the checks above, this keeps
    // blockAlign and bits / 8 above zero for the divisions in LoadWav.
    if (format.blockAlign != format.channels * format.bits / 8) {
        return "block align " + std::to_string(format.blockAlign) + " does not match " +
               std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
    }
    return std::nullopt;
}

} // namespace

// Members initialise in the order the class declares them, so frames_ has to be declared before
// data_: it reads data.size() before the vector is moved away. channels must not be 0, which
// FromSamples checks.
AudioClip::AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency)
    : name_(std::move(name)), channels_(channels), frequency_(frequency),
      frames_(int(data.size() / size_t(channels))), data_(std::move(data)) {}

AudioClip::~AudioClip() { ReleaseBuffers(); }

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    std::error_code ec;
    // The size is checked before reading, so an oversized file never gets loaded into memory.
    std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        return Fail(path + ": cannot read: " + ec.message(), error);
    }
    if (fileSize > kMaxWavBytes) {
        return Fail(path + ": " + std::to_string(fileSize) + " bytes is too large for a sound clip", error);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file whose size could be read but which did not open: the stream is then failed
    // without being at its end.
    if (!in.good() && !in.eof()) {
        return Fail(path + ": read error", error);
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(path + ": not a RIFF WAVE file", error);
    }
    // The RIFF size leaves out its own first 8 bytes: a stored 36 means 44 in all. The sum is
    // 64-bit because a stored size near the 32-bit limit would wrap. Bytes past riffEnd are
    // ignored.
    const uint64_t riffEnd = uint64_t(ReadU32(bytes.data() + 4)) + 8;
    if (riffEnd > bytes.size()) {
        return Fail(path + ": truncated: the RIFF header says " + std::to_string(riffEnd) + " bytes, the file has " +
                        std::to_string(bytes.size()),
                    error);
    }

    WavFormat format;
    bool haveFormat = false;
    const unsigned char* pcm = nullptr;
    uint32_t pcmBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const unsigned char* chunk = bytes.data() + pos;
        std::string id(reinterpret_cast<const char*>(chunk), 4);
        uint32_t size = ReadU32(chunk + 4);
        // Every later read of chunk data relies on this bound; riffEnd has already been checked
        // against the bytes in memory.
        if (pos + 8 + uint64_t(size) > riffEnd) {
            return Fail(path + ": truncated: the '" + id + "' chunk says " + std::to_string(size) + " bytes, only " +
                            std::to_string(riffEnd - pos - 8) + " are left",
                        error);
        }
        if (id == "fmt ") {
            if (auto bad = ParseFormat(chunk + 8, size, format)) {
                return Fail(path + ": " + *bad, error);
            }
            haveFormat = true;
        } else if (id == "data" && !pcm) {
            // Only the first data chunk is used. Conversion waits until the loop is over, so fmt
            // may come after data, and unknown chunks are stepped over.
            pcm = chunk + 8;
            pcmBytes = size;
        }
        // A 5-byte chunk advances pos by 8 + 5 + 1 = 14, as the padding byte is not counted in its
        // size.
        pos += 8 + size + (size & 1); // chunks are padded to even sizes
    }
    if (!haveFormat) {
        return Fail(path + ": no fmt chunk", error);
    }
    if (!pcm) {
        return Fail(path + ": no data chunk", error);
    }
    if (pcmBytes % format.blockAlign != 0) {
        return Fail(path + ": data chunk of " + std::to_string(pcmBytes) + " bytes is not a whole number of " +
                        std::to_string(format.blockAlign) + "-byte frames",
                    error);
    }

    std::vector<int16_t> samples(pcmBytes / (format.bits / 8));
    for (size_t i = 0; i < samples.size(); ++i) {
        // 8-bit WAV samples are unsigned around 128, so 0, 128 and 255 become -32768, 0 and 32512.
        // 16-bit samples are already signed and only need their bytes joined.
        samples[i] = format.bits == 8 ? int16_t((int(pcm[i]) - 128) * 256) : int16_t(ReadU16(pcm + 2 * i));
    }
    // Collects the reason from FromSamples so that it can be reported once, with the path in
    // front.
    std::string detail;
    auto clip = FromSamples(std::filesystem::path(path).stem().string(), std::move(samples), format.channels,
                            int(format.frequency), &detail);
    if (!clip) {
        return Fail(path + ": " + detail, error);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, std::vector<int16_t> samples, int channels,
                                                  int frequency, std::string* error) {
    const std::string who = "audio clip '" + name + "'";
    if (channels != 1 && channels != 2) {
        return Fail(who + ": " + std::to_string(channels) + " channels; only 1 or 2 are supported", error);
    }
    if (frequency <= 0 || frequency > kMaxFrequency) {
        return Fail(who + ": frequency " + std::to_string(frequency) + " Hz is out of range", error);
    }
    if (samples.empty()) {
        return Fail(who + ": has no samples", error);
    }
    // Samples are interleaved, so a stereo clip needs an even count; a leftover sample would
    // belong to no whole frame.
    if (samples.size() % size_t(channels) != 0) {
        return Fail(who + ": " + std::to_string(samples.size()) + " samples do not divide into " +
                        std::to_string(channels) + " channels",
                    error);
    }
    // At most 33,554,432 samples pass, which keeps the frame count, the sample indices and the
    // byte size given to OpenAL within int.
    if (samples.size() * sizeof(int16_t) > kMaxWavBytes) {
        return Fail(who + ": too long for a sound clip", error);
    }
    return std::shared_ptr<AudioClip>(new AudioClip(name, std::move(samples), channels, frequency));
}

// Built on the first call and kept. Frames are reversed but the channels inside each stay in
// order, so L0 R0 L1 R1 becomes L1 R1 L0 R0; reversing single samples would swap left and right.
const std::vector<int16_t>& AudioClip::reversedData() const {
    if (!reversedBuilt_) {
        reversed_.resize(data_.size());
        for (int f = 0; f < frames_; ++f) {
            int from = (frames_ - 1 - f) * channels_;
            for (int c = 0; c < channels_; ++c) {
                reversed_[size_t(f * channels_ + c)] = data_[size_t(from + c)];
            }
        }
        reversedBuilt_ = true;
    }
    return reversed_;
}

// Returns 0 when the device is closed or OpenAL reports an error. Nothing is stored in that case,
// so a later call tries again.
unsigned int AudioClip::Buffer(bool reversed) {
    if (!AudioDevice::IsOpen()) {
        return 0;
    }
    unsigned int& buffer = buffers_[reversed ? 1 : 0];
    if (buffer != 0) {
        return buffer;
    }
    const std::vector<int16_t>& pcm = reversed ? reversedData() : data_;
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (AudioDevice::CheckError("alGenBuffers")) {
        return 0;
    }
    // OpenAL copies the samples, so the buffer does not depend on the vector afterwards.
    alBufferData(id, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), frequency_);
    if (AudioDevice::CheckError("alBufferData")) {
        alDeleteBuffers(1, &id);
        AudioDevice::CheckError("alDeleteBuffers");
        return 0;
    }
    // Has to be tested before the new id is stored: only the clip's first buffer registers it, and
    // the second direction must not add it again.
    if (buffers_[0] == 0 && buffers_[1] == 0) {
        AudioDevice::AddClipWithBuffers(this);
    }
    buffer = id;
    return buffer;
}

// Does nothing for a clip without buffers, so repeated calls are harmless. The samples stay, and
// the zeroed ids let Buffer upload them again later.
void AudioClip::ReleaseBuffers() {
    if (buffers_[0] == 0 && buffers_[1] == 0) {
        return;
    }
    for (unsigned int& buffer : buffers_) {
        if (buffer != 0) {
            ALuint id = buffer;
            alDeleteBuffers(1, &id);
            AudioDevice::CheckError("alDeleteBuffers");
            buffer = 0;
        }
    }
    AudioDevice::RemoveClipWithBuffers(this);
}

} // namespace tw
