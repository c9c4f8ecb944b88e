#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// The input blackboard: controls write named axes, the four enumerated axes and named
// buttons; vehicles and cameras read them. The three stores are independent.
class CrossInput : public tw::Behaviour {
public:
    enum class Axis { Vertical = 0, Horizontal = 1, Pitch = 2, Yaw = 3 };

    struct Button {
        static constexpr int64_t never = -1; // frame of a button that was never pressed
        bool down = false;
        int64_t frame = never; // engine frame count at the last press
    };

    static tw::Ref<CrossInput> instance; // reserved: never set
    static std::unordered_map<std::string, float> axis;
    static std::unordered_map<std::string, Button> button;
    static std::array<float, 4> axisn;

    static void SetAxis(const std::string& v, float value);
    // The stored value plus the platform axis of the same name, so the keyboard, a pad and the
    // mouse reach "Pitch", "Mouse X" and the rest on a desktop. An absent name is added with 0.
    static float GetAxis(const std::string& v);
    static void SetAxis(Axis a, float val);
    // The stored value plus the platform axis of the same name.
    static float GetAxis(Axis a);
    static float horizontal() { return GetAxis(Axis::Horizontal); }
    static float vertical() { return GetAxis(Axis::Vertical); }
    // Steering from a touch or tilt control: the named "Horizontal" (the boat) and the enumerated
    // one (cars and aircraft), so every steering control the player picks steers what is driven.
    static void SetSteering(float value);
    // Empty for a name that is none of the four.
    static std::optional<Axis> GetAxisFromName(const std::string& name);
    static const char* NameOf(Axis a);

    static void SetButtonDown(const std::string& v);
    static void SetButtonUp(const std::string& v);
    // Readers add an absent name released.
    static bool GetButton(const std::string& v);
    // True only in the frame right after the press.
    static bool GetButtonDown(const std::string& v);

    void Start() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
};

namespace tw {
template <>
struct EnumNames<CrossInput::Axis> {
    static constexpr std::array<const char*, 4> names{"Vertical", "Horizontal", "Pitch", "Yaw"};
};
} // namespace tw
