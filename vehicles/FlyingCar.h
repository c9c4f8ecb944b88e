#pragma once
#include "vehicles/SimpleLand.h"

// A car whose four wheels tilt out into lift fans on "setwings" true and back on false.
class FlyingCar : public SimpleLand {
public:
    static void Reflect(tw::FieldList<FlyingCar>& f);

    // Tunables.
    tw::Ref<tw::AudioSource> gears;  // motor of the wheel tilting
    tw::Ref<tw::AudioSource> charge; // turbine while flying
    float angle = 45;                // (deg) wheel tilt in flight
    bool savecolor = false;          // paint the stored colours on creation

    // Run-time state.
    int gear = 1;                    // thrust direction, +1 or -1
    float wheelangle = 0;            // (deg) current base tilt
    float twheelangle = 0;           // (deg) target base tilt, 0 or angle
    float wheelvel = 0;              // (deg/s) tilt rate of the smoothing
    bool changing = false;           // a tilt transition is running
    bool flying = false;             // flight mode
    float smoothv = 0;               // the "Pitch" axis of this frame
    tw::Vector3 angular;             // (rad/s) body angular velocity in the car's frame
    tw::Vector3 vectorel;            // body velocity in the car's frame (m/s), unit once the step is done
    float throttle = 0;              // thrust and drive command, -0.3..1
    bool ggg = true;                 // not used

    // Handlers of "setwings" and "reversegear": element 0 is a bool; anything else is ignored.
    void setwings(const tw::Args& v);
    void reversegear(const tw::Args& v);
    // Thrust command for pedal v, in flight or on the ground, while the body sinks or not.
    static float Throttle(float v, bool flying, bool sinking);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void UpdateWheel(Wheel& w) override;
    void OnSceneLoaded(const tw::Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

protected:
    void RegisterEvents() override;
    void JoinPlay() override;
    void LeavePlay() override;

private:
    void SetWings(bool b);
    bool RestoresPaint() const override { return savecolor; }
};
