#pragma once
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/physics/WheelCollider.h"

namespace tw {

class Rigidbody;
class Scene;

// A car on wheel colliders: engine over an rpm curve, automatic gearbox, open differential, brakes
// with a front/rear balance, anti-roll bars, air drag and a little downforce. Callers drive it with
// four inputs; the game plugs its hooks in through AddCreatedHook (the kit knows no game registry).
class VehicleController : public Behaviour {
public:
    struct Wheel {
        Ref<WheelCollider> collider;  // the physical wheel
        Ref<Transform> visual;        // optional drawn wheel, put on the collider's pose every frame
        bool steer = false;           // turned by the steering input
        bool drive = false;           // takes engine torque through the differential

        static void Reflect(FieldList<Wheel>& f) {
            f.Field("collider", &Wheel::collider)
                .Field("visual", &Wheel::visual)
                .Field("steer", &Wheel::steer)
                .Field("drive", &Wheel::drive);
        }
    };

    static void Reflect(FieldList<VehicleController>& f);

    // Tunables.
    std::vector<Wheel> wheels;
    Ref<Transform> com;                      // optional centre-of-mass marker, a child of the car
    Ref<Transform> cameraTarget;             // what the cameras follow; the car itself when unset
    float maxSteerAngle = 35;                // (deg) at a standstill, positive turns toward +X
    float steerFadeSpeed = 20;               // (m/s) the steering lock halves at this speed
    AnimationCurve torqueCurve = DefaultTorqueCurve(); // (N·m) at the crank over engine speed (rpm)
    float idleRpm = 900;                     // (rpm) engine speed with the car at rest
    float maxRpm = 6500;                     // (rpm) the limiter cuts torque from here
    std::vector<float> gearRatios{3.25f, 1.9f, 1.3f, 0.97f, 0.78f}; // forward gears, first first
    float reverseRatio = 3.15f;              // (positive) ratio of the reverse gear
    float finalDrive = 4.06f;                // ratio of the differential
    float drivetrainEfficiency = 0.9f;       // share of crank torque that reaches the wheels
    float shiftUpRpm = 6000;                 // (rpm) the box shifts up from here
    float shiftDownRpm = 2500;               // (rpm) and down below this
    float shiftTime = 0.3f;                  // (s) no drive while a shift lasts
    float frontTorqueShare = 0.5f;           // 0..1 of the drive to the front axle when both are driven
    float brakeTorque = 4000;                // (N·m) all wheels together at full brake
    float brakeBalance = 0.7f;               // 0..1 share of the brake torque on the front axle
    float handbrakeTorque = 2500;            // (N·m) per rear wheel at full handbrake
    float antiRollFront = 9000;              // (N/m) per metre of difference in left/right travel
    float antiRollRear = 6000;               // (N/m)
    float downforce = 0.3f;                  // (N per (m/s)²) of forward speed, along the car's down
    float airDrag = 0.42f;                   // (N per (m/s)²) against the velocity: ½·ρ·Cd·A

    // Run-time state.
    float flyrot = 0;                        // (deg) wheel fold: left visuals turn +, right − about forward

    // steer −1..1 (positive toward +X), throttle −1..1 (negative reverses), brake and handbrake 0..1.
    // Out-of-range values are clamped and non-finite ones read as 0.
    void SetInput(float steer, float throttle, float brake, float handbrake);
    float steerInput() const { return steer_; }
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float handbrakeInput() const { return handbrake_; }

    float speed() const;                     // (m/s) signed along the car's forward axis
    int gear() const { return gear_; }       // -1 reverse, 1.. forward
    float engineRpm() const { return rpm_; } // (rpm)
    Transform* GetCameraTarget() const;

    // Upright where it stands, heading kept: no velocity, and set so its wheels just reach the ground
    // below (lifted clear of it, never thrown); in the air it stays at its height.
    void ResetUpright();

    // Called with every controller on creation and, for a car carried over, after a scene load.
    using CreatedHook = std::function<void(VehicleController&)>;
    static void AddCreatedHook(CreatedHook hook);

    // (N·m) crank torque of a fresh controller: a 1.4 litre petrol engine, ~80 kW near 5,500 rpm.
    static AnimationCurve DefaultTorqueCurve();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnSceneLoaded(const Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

private:
    void RunHooks();
    void Shift(float dt, float roadRpm); // roadRpm: engine speed (rpm) the road speed gives in this gear
    void ApplyAntiRoll(bool front, float stiffness, float axleLine);
    float DrivenWheelRpm() const;   // (rpm) mean of the driven wheels, signed
    float DrivenWheelRadius() const; // (m) mean of the driven wheels
    float LocalZ(const Wheel& w) const; // (m) of its collider, along the car
    float AxleLine() const;             // (m) local z between the axles: wheels ahead of it are front
    bool IsLeft(const Wheel& w) const;

    Ref<Rigidbody> body_;
    float steer_ = 0, throttle_ = 0, brake_ = 0, handbrake_ = 0;
    int gear_ = 1;
    float rpm_ = 0;          // (rpm)
    float shiftLeft_ = 0;    // (s) of the shift under way
};

} // namespace tw
