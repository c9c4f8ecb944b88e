/*
 * Tests clips, voices and the device directly, without scenes or components. Clips are read from
 * shipped sounds, from WAV bytes put together here, or from a generated tone. Most voice tests run
 * twice, once on OpenAL's null driver in real time and once in silent mode, where
 * AudioDevice::Update moves the play heads and positions can be checked to the exact sample. Enter
 * picks the mode and must come before voices are used; Wait and WaitFor then let time pass for
 * either one. Pause state, master volume and the device are process-wide, so teardown restores
 * them.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioVoice.h"
#include "platform/log/Log.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

// Rate of the shipped sounds and of Tone. The sample counts in the silent checks follow from it:
// 0.05 s is 1102.5, read as 1102, and 0.1 s is 2205.
constexpr int kRate = 22050; // (Hz)

// Device: OpenAL's null driver, time passes for real. Silent: no device, Update drives the clock.
enum class Mode { Device, Silent };

const char* ModeName(Mode mode) { return mode == Mode::Device ? "device" : "silent"; }

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }
    // The device is process-wide: leave it as the next test expects.
    void TearDown() override {
        AudioDevice::SetListenerPaused(false);
        AudioDevice::SetMasterVolume(1.0f);
        AudioDevice::Close();
    }

    // Clears a listener pause that the previous round may have left behind, then switches mode. It
    // returns void because the ASSERT macros need that; a failure there ends this helper and not
    // the calling test.
    static void Enter(Mode mode) {
        AudioDevice::SetListenerPaused(false);
        if (mode == Mode::Device) {
            ASSERT_TRUE(AudioDevice::Open(true));
            ASSERT_TRUE(AudioDevice::IsOpen());
        } else {
            AudioDevice::OpenSilent();
            ASSERT_FALSE(AudioDevice::IsOpen());
        }
    }

    // Lets `seconds` of game time pass in the given mode.
    static void Wait(Mode mode, double seconds) {
        if (mode == Mode::Device) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
        // Runs in both modes. In silent mode this alone moves time, so the call returns at once
        // and the result does not depend on the machine.
        AudioDevice::Update(seconds);
    }

    // The device's mixer runs on its own thread and may lag on a busy machine: on the
    // device, wait in small steps (at most a second) until the condition holds.
    template <class Pred>
    static void WaitFor(Mode mode, double seconds, Pred done) {
        Wait(mode, seconds);
        // Up to 100 extra steps of 0.01 s. Silent mode skips the loop, since extra time would
        // spoil exact positions. Running out of steps is not reported here, so callers check the
        // condition again themselves.
        for (int i = 0; mode == Mode::Device && i < 100 && !done(); ++i) Wait(mode, 0.01);
    }

    static std::shared_ptr<AudioClip> Tone(double seconds, int channels = 1) {
        // Rounded to whole frames: 0.1 s gives 2205 and 0.5 s gives 11025. Several tests below
        // rely on these lengths.
        int frames = int(std::lround(seconds * kRate));
        std::vector<int16_t> samples(size_t(frames * channels));
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The same value goes to each channel of a frame, and a peak of 8000 stays well
                // inside 16 bits.
                samples[size_t(i * channels + c)] = int16_t(8000.0 * std::sin(i * 0.1));
            }
        }
        std::string error;
        auto clip = AudioClip::FromSamples("tone", std::move(samples), channels, kRate, &error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
};

// --- Clips -------------------------------------------------------------------------------

TEST_F(AudioTest, LoadsEveryShippedSound) {
    struct Case {
        const char* name;
        double minLength; // (s)
        double maxLength; // (s)
        bool loops;
    };
    // The two looping sounds have equal limits, which pins them to 0.5 s within the 1 ms tolerance
    // used below.
    const std::vector<Case> cases = {
        {"Click", 0.01, 0.1, false},   {"carcolor", 0.05, 0.3, false}, {"complete", 0.3, 0.6, false},
        {"Crack", 0.1, 0.4, false},    {"Splash", 0.2, 0.6, false},    {"engine", 0.5, 0.5, true},
        {"wing", 0.5, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string(TW_SOURCE_DIR) + "/assets/sounds/" + c.name + ".wav";
        std::string error;
        auto clip = AudioClip::LoadWav(path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), kRate);
        EXPECT_GE(clip->length(), c.minLength - 1e-3);
        EXPECT_LE(clip->length(), c.maxLength + 1e-3);
        // With one channel, frames and stored values are the same number.
        ASSERT_EQ(clip->data().size(), size_t(clip->samples()));

        int peak = 0;
        int largestStep = 0;
        for (size_t i = 0; i < clip->data().size(); ++i) {
            // Widened to int before abs, so -32768 gives 32768 and fails the clipping check
            // instead of overflowing.
            peak = std::max(peak, std::abs(int(clip->data()[i])));
            if (i > 0) {
                largestStep = std::max(largestStep, std::abs(clip->data()[i] - clip->data()[i - 1]));
            }
        }
        EXPECT_GT(peak, 8000) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
        if (c.loops) {
            // The seam from the last sample back to the first is no bigger than any other step.
            int seam = std::abs(clip->data().front() - clip->data().back());
            EXPECT_LE(seam, largestStep);
        }
    }
}

// Little-endian RIFF writer for hand-made test files.
struct WavBytes {
    std::string bytes;

    // Low byte first: 0x1234 is written as 34 12. U32 uses it twice, low half first.
    void U16(unsigned v) {
        bytes += char(v & 0xff);
        bytes += char((v >> 8) & 0xff);
    }
    void U32(uint32_t v) {
        U16(v & 0xffff);
        U16(v >> 16);
    }
    void Chunk(const std::string& id, const std::string& body) {
        bytes += id;
        U32(uint32_t(body.size()));
        bytes += body;
        // RIFF chunks start on even offsets. The size field keeps the real length while a pad byte
        // follows: "abc" is written with size 3 and takes up 4 bytes, and a reader has to skip the
        // extra one.
        if (body.size() % 2) {
            bytes += '\0';
        }
    }
    static std::string Fmt(unsigned tag, unsigned channels, uint32_t rate, unsigned bits) {
        WavBytes f;
        f.U16(tag);
        f.U16(channels);
        f.U32(rate);
        // Bytes per second, then bytes per frame. For 44100 Hz, stereo, 16 bits they are 176400
        // and 4.
        f.U32(rate * channels * bits / 8);
        f.U16(channels * bits / 8);
        f.U16(bits);
        if (tag == 0xFFFE) {
            // Length of the extension that follows: 2 + 4 + 2 + 14 bytes make 22.
            f.U16(22);
            f.U16(bits);
            f.U32(channels == 2 ? 3 : 4);
            f.U16(1); // PCM sub-format GUID, first two bytes
            // The length is passed because the bytes start with zeros; built from a plain C
            // string, this would come out empty.
            f.bytes += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
        }
        return f.bytes;
    }
    // A whole file from its chunks.
    static std::string File(const std::vector<std::pair<std::string, std::string>>& chunks) {
        WavBytes body;
        body.bytes = "WAVE";
        for (const auto& [id, data] : chunks) {
            body.Chunk(id, data);
        }
        WavBytes file;
        file.bytes = "RIFF";
        // The RIFF size counts "WAVE" and the chunks but not the 8 bytes before it.
        file.U32(uint32_t(body.bytes.size()));
        file.bytes += body.bytes;
        return file.bytes;
    }
};

std::string Pcm16(const std::vector<int16_t>& samples) {
    WavBytes b;
    for (int16_t s : samples) {
        // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is written as FE FF.
        b.U16(uint16_t(s));
    }
    return b.bytes;
}

TEST_F(AudioTest, LoadWavReadsPcmAndRejectsEverythingElse) {
    TestFolder dir("audio");

    // 52 bytes long: 12 of header, 24 for the format chunk and 16 for the data chunk. Less 3 bytes
    // it ends inside the samples, and cut to 30 it ends inside the format body, which gives the
    // two truncated cases.
    const std::string mono16 = WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, kRate, 16)}, {"data", Pcm16({1, -2, 3, -4})}});
    struct Case {
        const char* file;
        std::string bytes;
        std::string errorPart; // empty: loads
        int channels;
        std::vector<int16_t> samples;
    };
    // Each rejected file names a piece of the expected reason. In the 8-bit case samples are
    // unsigned around 128 and get scaled by 256: 0x80 gives 0, 0xFF gives 127 * 256 = 32512, and
    // 0x00 gives -32768. The "halfframe" case has 6 bytes of data where a stereo frame takes 4.
    const std::vector<Case> cases = {
        {"mono16.wav", mono16, "", 1, {1, -2, 3, -4}},
        {"mono8.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, 8000, 8)}, {"data", std::string("\x80\xFF\x00", 3)}}),
         "", 1, {0, 32512, -32768}},
        {"stereo16.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 2, 44100, 16)}, {"data", Pcm16({10, 20, 30, 40})}}),
         "", 2, {10, 20, 30, 40}},
        {"extensible.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(0xFFFE, 1, kRate, 16)}, {"data", Pcm16({7, 8})}}),
         "", 1, {7, 8}},
        {"oddchunk.wav",
         WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, kRate, 16)}, {"LIST", "abc"}, {"data", Pcm16({5, 6})}}), "", 1,
         {5, 6}},
        {"truncated.wav", mono16.substr(0, mono16.size() - 3), "truncated", 0, {}},
        {"truncated_header.wav", mono16.substr(0, 30), "truncated", 0, {}},
        {"text.wav", "this is not a sound", "not a RIFF WAVE", 0, {}},
        {"empty.wav", "", "not a RIFF WAVE", 0, {}},
        {"24bit.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, kRate, 24)}, {"data", std::string(6, '\0')}}),
         "24 bits", 0, {}},
        {"float.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(3, 1, kRate, 32)}, {"data", std::string(8, '\0')}}),
         "not PCM", 0, {}},
        {"surround.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 6, kRate, 16)}, {"data", std::string(12, '\0')}}),
         "6 channels", 0, {}},
        {"norate.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, 0, 16)}, {"data", Pcm16({1})}}), "sample rate", 0, {}},
        {"nodata.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, kRate, 16)}}), "no data chunk", 0, {}},
        {"nofmt.wav", WavBytes::File({{"data", Pcm16({1, 2})}}), "no fmt chunk", 0, {}},
        {"halfframe.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 2, kRate, 16)}, {"data", Pcm16({1, 2, 3})}}),
         "whole number", 0, {}},
        {"silence.wav", WavBytes::File({{"fmt ", WavBytes::Fmt(1, 1, kRate, 16)}, {"data", ""}}), "no samples", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = dir.Write(c.file, c.bytes);
        std::string error;
        auto clip = AudioClip::LoadWav(path, &error);
        if (c.errorPart.empty()) {
            ASSERT_TRUE(clip) << error;
            EXPECT_EQ(clip->channels(), c.channels);
            EXPECT_EQ(clip->data(), c.samples);
            // samples() counts frames, not stored values: the stereo file holds 4 values and
            // reports 2.
            EXPECT_EQ(clip->samples(), int(c.samples.size()) / c.channels);
            EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
        } else {
            EXPECT_FALSE(clip);
            // The message must contain the full path as well as the reason, so a bad asset can be
            // found from the log.
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }

    std::string missing = (dir / "missing.wav").string();
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav(missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // Without somewhere to put the reason, it is logged.
    Log::StartCapture();
    // The file is still in the folder from the table above. No error string is passed this time.
    EXPECT_FALSE(AudioClip::LoadWav((dir / "24bit.wav").string()));
    std::string logged = Log::StopCapture();
    EXPECT_NE(logged.find("24bit.wav"), std::string::npos) << logged;
}

TEST_F(AudioTest, FromSamplesChecksItsArgumentsAndReversesWholeFrames) {
    struct Case {
        std::vector<int16_t> samples;
        int channels;
        int frequency; // (Hz)
        const char* errorPart;
    };
    // Every entry breaks one rule. Three values with 3 channels do divide evenly, for example, so
    // the channel count itself has to be what is refused.
    const std::vector<Case> cases = {
        {{1, 2}, 0, kRate, "0 channels"},
        {{1, 2, 3}, 3, kRate, "3 channels"},
        {{1, 2}, 1, 0, "frequency 0"},
        {{1, 2}, 1, -44100, "frequency -44100"},
        {{}, 1, kRate, "no samples"},
        {{1, 2, 3}, 2, kRate, "do not divide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorPart);
        std::string error;
        EXPECT_FALSE(AudioClip::FromSamples("bad", c.samples, c.channels, c.frequency, &error));
        EXPECT_NE(error.find("'bad'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }

    auto stereo = AudioClip::FromSamples("pairs", {1, 2, 3, 4, 5, 6}, 2, 10);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->samples(), 3);
    // 3 frames at 10 Hz.
    EXPECT_DOUBLE_EQ(stereo->length(), 0.3);
    // Frames change order but the values inside a frame do not, so left and right stay on their
    // own sides when a clip plays backwards.
    EXPECT_EQ(stereo->reversedData(), (std::vector<int16_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(stereo->data(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
}

// --- Voices, in both modes -------------------------------------------------------------

TEST_F(AudioTest, VoicePlaysForTheClipLengthAndLoopsUntilStopped) {
    // Both modes have to agree on the behaviour; exact positions are checked in silent mode, where
    // no mixer thread is running.
    for (Mode mode : {Mode::Device, Mode::Silent}) {
        SCOPED_TRACE(ModeName(mode));
        Enter(mode);
        auto clip = Tone(0.1);
        AudioVoice once;
        once.setClip(clip);
        AudioVoice looping;
        looping.setClip(clip);
        looping.setLoop(true);
        EXPECT_FALSE(once.isPlaying());

        once.Play();
        looping.Play();
        EXPECT_TRUE(once.isPlaying());
        WaitFor(mode, 0.05, [&] { return once.timeSamples() > 0; });
        EXPECT_TRUE(once.isPlaying());
        EXPECT_GT(once.timeSamples(), 0);
        EXPECT_LT(once.timeSamples(), clip->samples());
        if (mode == Mode::Silent) {
            EXPECT_EQ(once.timeSamples(), 1102); // 0.05 s at 22050 Hz
            EXPECT_NEAR(once.time(), 0.05, 1e-4);
        }

        // The one-shot has about 0.05 s left, so this wait outlasts it. Once finished it reports
        // position 0, not the end of the clip.
        WaitFor(mode, 0.2, [&] { return !once.isPlaying(); });
        EXPECT_FALSE(once.isPlaying());
        EXPECT_EQ(once.timeSamples(), 0);
        EXPECT_TRUE(looping.isPlaying());
        if (mode == Mode::Silent) {
            // 0.25 s is 5512.5 samples; less two full rounds of 2205 that leaves 1102.5, read as
            // 1102.
            EXPECT_EQ(looping.timeSamples(), 1102) << "0.25 s into a 0.1 s loop";
        }

        looping.Stop();
        EXPECT_FALSE(looping.isPlaying());
        EXPECT_EQ(looping.timeSamples(), 0);

        // A finished voice plays again from the start.
        once.Play();
        EXPECT_TRUE(once.isPlaying());
        once.Stop();
    }
}

TEST_F(AudioTest, NegativePitchPlaysBackwardsFromTheLastSample) {
    for (Mode mode : {Mode::Device, Mode::Silent}) {
        SCOPED_TRACE(ModeName(mode));
        Enter(mode);
        auto clip = Tone(0.2);
        const int last = clip->samples() - 1;
        // The mixer may run one update between two calls.
        const int slack = mode == Mode::Device ? 1500 : 0;

        AudioVoice voice;
        voice.setClip(clip);
        voice.setPitch(-1.0f);
        // The clip has 4410 frames, so the last one is 4409. The position is set before Play and
        // has to survive it.
        voice.setTimeSamples(last);
        EXPECT_EQ(voice.timeSamples(), last);
        voice.Play();
        ASSERT_TRUE(voice.isPlaying());
        EXPECT_LE(voice.timeSamples(), last);
        EXPECT_GE(voice.timeSamples(), last - slack);

        // 500 frames take about 23 ms, so the 0.05 s wait covers them with room to spare.
        WaitFor(mode, 0.05, [&] { return voice.timeSamples() < last - 500; });
        EXPECT_TRUE(voice.isPlaying());
        EXPECT_LT(voice.timeSamples(), last - 500);
        EXPECT_GT(voice.timeSamples(), 0);
        if (mode == Mode::Silent) {
            // 4409 - 1102 = 3307.
            EXPECT_EQ(voice.timeSamples(), last - 1102);
        }

        // Turning the pitch round keeps the place in the clip.
        int before = voice.timeSamples();
        voice.setPitch(1.0f);
        // Playing backwards uses reversed data, so a change of direction has to convert the
        // position. One frame of rounding is allowed, plus what the mixer may have played
        // meanwhile.
        EXPECT_NEAR(voice.timeSamples(), before, slack + 1);
        WaitFor(mode, 0.02, [&] { return voice.timeSamples() > before; });
        EXPECT_GT(voice.timeSamples(), before);

        voice.setPitch(-2.0f);
        // At double speed 0.25 s covers 11025 frames, more than the whole clip, so the voice
        // reaches the front and ends wherever it was.
        WaitFor(mode, 0.25, [&] { return !voice.isPlaying(); });
        EXPECT_FALSE(voice.isPlaying());
    }
}

TEST_F(AudioTest, ListenerPauseHoldsOnlyVoicesThatDoNotIgnoreIt) {
    for (Mode mode : {Mode::Device, Mode::Silent}) {
        SCOPED_TRACE(ModeName(mode));
        Enter(mode);
        auto clip = Tone(0.5);
        AudioVoice normal;
        AudioVoice ignoring;
        AudioVoice late;
        AudioVoice userPaused;
        // Four voices for four cases: held by the pause, exempt from it, started during it, and
        // paused by its own call. They loop so that none of them ends during the waits.
        for (AudioVoice* v : {&normal, &ignoring, &late, &userPaused}) {
            v->setClip(clip);
            v->setLoop(true);
        }
        ignoring.setIgnoreListenerPause(true);
        normal.Play();
        ignoring.Play();
        userPaused.Play();
        Wait(mode, 0.03);

        AudioDevice::SetListenerPaused(true);
        EXPECT_TRUE(AudioDevice::ListenerPaused());
        EXPECT_TRUE(normal.isHeld());
        // Held is not the same as stopped: to its owner the voice is still playing.
        EXPECT_TRUE(normal.isPlaying());
        EXPECT_FALSE(ignoring.isHeld());
        userPaused.Pause();
        late.Play(); // started during the pause: waits for it to end
        EXPECT_TRUE(late.isHeld());

        // Positions are taken after the pause has begun, so the held voices must show exactly
        // these values later.
        int normalAt = normal.timeSamples();
        int ignoringAt = ignoring.timeSamples();
        int userAt = userPaused.timeSamples();
        // 0.1 s is 2205 frames, comfortably past the 1000 asked for, while the 11025-frame clip is
        // long enough that a normal wait does not wrap round.
        WaitFor(mode, 0.1, [&] { return ignoring.timeSamples() > ignoringAt + 1000; });
        EXPECT_EQ(normal.timeSamples(), normalAt);
        EXPECT_EQ(late.timeSamples(), 0);
        EXPECT_GT(ignoring.timeSamples(), ignoringAt + 1000);

        AudioDevice::SetListenerPaused(false);
        EXPECT_FALSE(normal.isHeld());
        EXPECT_TRUE(userPaused.isPaused()) << "the listener does not undo Pause()";
        WaitFor(mode, 0.1, [&] { return normal.timeSamples() > normalAt + 1000 && late.timeSamples() > 1000; });
        EXPECT_GT(normal.timeSamples(), normalAt + 1000);
        EXPECT_GT(late.timeSamples(), 1000);
        // Two kinds of pause are kept apart, so lifting the listener's leaves this voice where its
        // own Pause() put it.
        EXPECT_EQ(userPaused.timeSamples(), userAt);

        // Changing the flag during a pause takes effect at once.
        AudioDevice::SetListenerPaused(true);
        // The flags are swapped in the middle of a pause: one voice is let go and the other is
        // caught, without a new Play or another pause call.
        normal.setIgnoreListenerPause(true);
        ignoring.setIgnoreListenerPause(false);
        EXPECT_FALSE(normal.isHeld());
        EXPECT_TRUE(ignoring.isHeld());
        AudioDevice::SetListenerPaused(false);
    }
}

TEST_F(AudioTest, PauseKeepsThePlaceAndUnPauseGoesOn) {
    for (Mode mode : {Mode::Device, Mode::Silent}) {
        SCOPED_TRACE(ModeName(mode));
        Enter(mode);
        auto clip = Tone(0.3);
        AudioVoice voice;
        voice.setClip(clip);
        voice.Play();
        WaitFor(mode, 0.05, [&] { return voice.timeSamples() > 0; });
        voice.Pause();
        EXPECT_FALSE(voice.isPlaying());
        EXPECT_TRUE(voice.isPaused());
        // Read after Pause, so the mixer cannot move on between the reading and the later
        // comparison.
        int at = voice.timeSamples();
        EXPECT_GT(at, 0);
        Wait(mode, 0.4); // longer than the clip: a paused voice does not run out
        EXPECT_EQ(voice.timeSamples(), at);

        voice.UnPause();
        EXPECT_TRUE(voice.isPlaying());
        WaitFor(mode, 0.05, [&] { return voice.timeSamples() > at; });
        EXPECT_GT(voice.timeSamples(), at);
        // About 0.25 s of the 0.3 s clip is left at most, so this wait lets it run to its end.
        WaitFor(mode, 0.4, [&] { return !voice.isPlaying(); });
        EXPECT_FALSE(voice.isPlaying());
    }
}

// --- The device ------------------------------------------------------------------------

TEST_F(AudioTest, VoicesCarryOnSilentWhenTheDeviceClosesAndBackWhenItOpens) {
    // Opens directly and not through Enter, because the test itself moves one playing voice from
    // the device to silent mode and back.
    ASSERT_TRUE(AudioDevice::Open(true));
    EXPECT_TRUE(AudioDevice::Open(true)) << "opening twice is harmless";
    auto clip = Tone(0.5);
    AudioVoice voice;
    voice.setClip(clip);
    voice.setLoop(true);
    voice.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_TRUE(voice.isPlaying());
    // With the device closed nothing moves the voice until Update is called, so the next check can
    // be exact.
    int at = voice.timeSamples();
    EXPECT_GT(at, 0);
    AudioDevice::Update(0.1);
    // The clip is 11025 samples long and loops: from 10000, adding 2205 gives 12205, which wraps
    // to 1180.
    EXPECT_EQ(voice.timeSamples(), (at + 2205) % clip->samples());

    ASSERT_TRUE(AudioDevice::Open(true));
    EXPECT_TRUE(voice.isPlaying());
    at = voice.timeSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Checked as different and not as greater, since the loop may have wrapped in the meantime.
    EXPECT_NE(voice.timeSamples(), at) << "back on the device, it moves without Update";

    AudioDevice::Close();
    // A second Close in a row must do no harm.
    AudioDevice::Close();
    voice.setLoop(false);
    // One second is longer than the 0.5 s clip, so with looping off the voice has to end, wherever
    // it stood.
    AudioDevice::Update(1.0);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioTest, ShippedSoundsAndManyVoicesPlayWithoutOpenAlErrors) {
    ASSERT_TRUE(AudioDevice::Open(true));
    AudioDevice::SetListener(Vector3(1, 2, 3), Vector3(0, 0, 1), Vector3(0, 1, 0));
    AudioDevice::SetMasterVolume(0.5f);
    // Capture begins after the device is open and set up, so what it collects comes from loading
    // clips and playing voices.
    Log::StartCapture();
    for (const char* name : {"Click", "carcolor", "complete", "Crack", "Splash", "engine", "wing"}) {
        auto clip = AudioClip::LoadWav(std::string(TW_SOURCE_DIR) + "/assets/sounds/" + name + ".wav");
        ASSERT_TRUE(clip) << name;
        // The negative pitch also sends the reversed form of each sound through OpenAL.
        for (float pitch : {1.0f, -1.0f}) {
            AudioVoice voice;
            voice.setClip(clip);
            voice.setPitch(pitch);
            voice.setMinDistance(10.0f);
            voice.setSpatial(true);
            voice.setPosition(Vector3(5, 0, -5));
            voice.Play();
            EXPECT_TRUE(voice.isPlaying()) << name;
        }
    }
    // More voices than OpenAL has sources, one after another: each must give its source back.
    auto clip = Tone(0.05);
    // Each voice is destroyed at the end of its round while still playing, and its source has to
    // be free for a later one. A leak would show up as an OpenAL message in the log.
    for (int i = 0; i < 400; ++i) {
        AudioVoice voice;
        voice.setClip(clip);
        voice.Play();
    }
    std::string logged = Log::StopCapture();
    EXPECT_EQ(logged.find("OpenAL"), std::string::npos) << logged;
}

TEST_F(AudioTest, BadSettingsAreRefusedWithAReason) {
    // Silent mode is enough here, and it makes the final Update check exact.
    AudioDevice::OpenSilent();
    auto clip = Tone(0.1);
    AudioVoice voice;

    Log::StartCapture();
    voice.Play();
    EXPECT_FALSE(voice.isPlaying());
    std::string logged = Log::StopCapture();
    EXPECT_NE(logged.find("without a clip"), std::string::npos) << logged;

    voice.setClip(clip);
    Log::StartCapture();
    // Every call up to the end of the capture passes something unusable, and each must log the
    // name of its field. The listener is refused for a forward vector of length zero, which gives
    // no direction.
    voice.setPitch(NAN);
    voice.setVolume(INFINITY);
    voice.setMinDistance(-1.0f);
    voice.setPosition(Vector3(NAN, 0, 0));
    AudioDevice::SetMasterVolume(NAN);
    AudioDevice::Update(NAN);
    AudioDevice::SetListener(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
    logged = Log::StopCapture();
    for (const char* field : {"pitch", "volume", "minDistance", "position.x", "master volume", "delta", "listener"}) {
        EXPECT_NE(logged.find(field), std::string::npos) << field << " in: " << logged;
    }
    // A refused value leaves the old one in place, here the defaults.
    EXPECT_EQ(voice.pitch(), 1.0f);
    EXPECT_EQ(voice.volume(), 1.0f);
    EXPECT_EQ(voice.minDistance(), 1.0f);
    EXPECT_EQ(voice.position().x, 0.0f);
    EXPECT_EQ(AudioDevice::MasterVolume(), 1.0f);

    // Finite volumes outside 0..1 are clamped without being refused, unlike NaN or infinity above.
    voice.setVolume(2.0f);
    EXPECT_EQ(voice.volume(), 1.0f);
    voice.setVolume(-1.0f);
    EXPECT_EQ(voice.volume(), 0.0f);
    voice.setTimeSamples(-5);
    EXPECT_EQ(voice.timeSamples(), 0);
    // Positions are clamped too: far past the end becomes the last frame, 2204 for this 2205-frame
    // clip.
    voice.setTimeSamples(1 << 30);
    EXPECT_EQ(voice.timeSamples(), clip->samples() - 1);
    voice.Play();
    // 0.01 s is about 220 frames, while only the last one is left to play.
    AudioDevice::Update(0.01);
    EXPECT_FALSE(voice.isPlaying()) << "started on its last frame, so it ends at once";
}

} // namespace
} // namespace tw
