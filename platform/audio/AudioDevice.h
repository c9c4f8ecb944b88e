#pragma once
#include "platform/math/Vector.h"

namespace tw {

class AudioClip;
class AudioVoice;

// The process-wide OpenAL output and listener. Without an open device (before Open, after
// Close, or when none could be opened) everything runs silent: voices keep their state and
// a play clock advanced by Update, so game logic behaves the same with or without sound.
// Use from the game thread only.
class AudioDevice {
public:
    // Opens the default output. headless selects OpenAL Soft's null driver (ALSOFT_DRIVERS,
    // unless the environment already sets it). Returns false, after one warning, when no
    // device could be opened; the process then runs silent. True at once if already open.
    static bool Open(bool headless);
    // Closes any device and runs silent on purpose (no warning).
    static void OpenSilent();
    // Voices carry on silent from where they were; their clips' buffers are released.
    static void Close();
    static bool IsOpen();

    // Engine axes (left-handed, +Z forward); OpenAL's right-handed space is handled here.
    static void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up);
    // Holds every playing voice that does not ignore the listener pause; false resumes them.
    static void SetListenerPaused(bool paused);
    static bool ListenerPaused();
    // Clamped to [0, 1].
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // Once a frame, in unscaled time: advances silent voices and settles ended ones.
    static void Update(double unscaledDeltaSeconds); // (s)

private:
    friend class AudioClip;
    friend class AudioVoice;

    static void AddVoice(AudioVoice* voice);
    static void RemoveVoice(AudioVoice* voice);
    static void AddClipWithBuffers(AudioClip* clip);
    static void RemoveClipWithBuffers(AudioClip* clip);
    // Logs the pending OpenAL error, once per operation and error; true when there was one.
    static bool CheckError(const char* operation);
    static void ApplyListener();
};

} // namespace tw
