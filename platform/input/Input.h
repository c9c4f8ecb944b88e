#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/math/Vector.h"

namespace tw {

// Device input as the game reads it: keys by name, the platform's axes for
// keyboard and game pad, and tilt. Windows and scripts write it.
class Input {
public:
    // Keys by name: "escape" is the device's back key.
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key); // pressed in this frame
    static bool GetKeyUp(const std::string& key);   // released in this frame
    static void SetKey(const std::string& key, bool down);

    // "Vertical", "Horizontal", "Pitch", "Yaw"; 0 where nothing drives them.
    static float GetAxis(const std::string& name);
    static void SetAxis(const std::string& name, float value);

    // Buttons by name ("Fire2", "Fire3", "Jump"), as keys: held, pressed and released this frame.
    static bool GetButton(const std::string& button);
    static bool GetButtonDown(const std::string& button);
    static bool GetButtonUp(const std::string& button);
    static void SetButton(const std::string& button, bool down);

    // Device tilt in g: a device lying flat, face up, reads (0, 0, -1); no sensor reads zero.
    static Vector3 acceleration();
    static void SetAcceleration(const Vector3& g);

    static void Reset();

    // Every key or button ever written: held, and the frames it last went down and up (-1 never).
    using PressVisitor = std::function<void(const std::string& name, bool down, int64_t pressedFrame, int64_t releasedFrame)>;
    static void ForEachKey(const PressVisitor& visit);
    static void ForEachButton(const PressVisitor& visit);
    // Every axis ever written, with its value.
    static void ForEachAxis(const std::function<void(const std::string& name, float value)>& visit);
};

} // namespace tw
