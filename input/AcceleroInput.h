#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

// Tilt steering with calibration: the way the player holds the device when calibrating
// becomes neutral, and tilts away from it steer (both "Horizontal" axes) and drive the named
// "Vertical" and "Pitch".
class AcceleroInput : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<AcceleroInput>& f);

    // Below this a reading has no usable direction: no sensor, or the device in free fall.
    static constexpr float kMinReading = 0.05f; // (g)

    float xcal = 0;                                           // (g) raw x at the last calibarate call
    float ycal = 0;                                           // (g) raw y at the last calibarate call
    tw::Matrix4x4 calibrationMatrix = tw::Matrix4x4::identity(); // maps the neutral direction onto (0, 0, -1)
    tw::Vector3 wantedDeadzone;                               // (g) the reading at the last calibration
    bool vert = true;                                         // also write "Vertical"
    tw::Vector3 val;                                          // (g) calibrated reading of this frame

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Takes the current holding position as neutral.
    void calibrateAccelerometer();
    // The calibrated vector for a raw acceleration (g).
    tw::Vector3 getAccelerometer(const tw::Vector3& accelerator) const;
    // Notes the raw x and y of the current reading; nothing else.
    void calibarate(const tw::Value& obj);
    // Kept for the scenes' switch; tilt is chosen through the stored settings instead.
    void setaccelo(const tw::Value&) {}

private:
    bool warnedBadReading_ = false; // a reading that is not a number was reported
};
