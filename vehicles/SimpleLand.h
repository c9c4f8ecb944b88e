#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/WheelCollider.h"
#include "vehicles/PlayTurn.h"

namespace tw {
class AudioClip;
class AudioSource;
class Rigidbody;
}
class Nitro;

// The player's car: a rigid body on wheel colliders driven by the virtual axes, and the base of
// the cars that fly, rotor or swim.
class SimpleLand : public tw::Behaviour {
public:
    struct Wheel {
        tw::Ref<tw::Transform> transform;       // the visible wheel, a direct child of the car
        tw::Ref<tw::WheelCollider> collider;    // the physical wheel
        tw::Ref<tw::Transform> axle;            // optional visible axle swinging with the suspension
        float axlerot = 0;                      // axle swing factor; the sign gives the swing direction
        bool Steer = false;                     // steered; the others are driven and braked
        tw::WheelHit hit;                       // copy of the last ground hit
        bool nopos = false;                     // the visible wheel follows the height only
        int lastskid = 0;                       // -1 once the wheel has left the ground
        float ang = 0;                          // (deg) smoothed camber; the flying car keeps its spin here
        float pressure = 0;                     // smoothed tyre load, 0..1
        float skid = 0;                         // smoothed skid intensity
        float force = 0;                        // thrust factor of the flying car's fans
        float wat = 0;                          // kept for the swimming car

        static void Reflect(tw::FieldList<Wheel>& f) {
            f.Field("transform", &Wheel::transform)
                .Field("collider", &Wheel::collider)
                .Field("axle", &Wheel::axle)
                .Field("axlerot", &Wheel::axlerot)
                .Field("Steer", &Wheel::Steer)
                .Field("nopos", &Wheel::nopos);
        }
    };

    static void Reflect(tw::FieldList<SimpleLand>& f);

    // Tunables.
    bool stabilize = false;               // roll stabiliser on (needs com)
    float Torque = 300;                   // (N·m) drive torque per driven wheel at full pedal
    tw::Ref<tw::Transform> com;           // centre-of-mass marker, a child of the car
    std::vector<Wheel> wheels;
    tw::Ref<tw::AudioSource> skid;        // looping tyre squeal
    float Damage = 1;                     // no operation changes it
    float MaxDamage = 1000;               // damage scale
    tw::Ref<tw::AudioSource> engine;      // looping engine sound
    std::shared_ptr<tw::AudioClip> shiftgear; // gear-change sound
    bool esp = false;                     // speed-sensitive steering limit
    float forr = 3;                       // stabiliser gain

    // Run-time state.
    float speed = 0;                      // (km/h) signed, along the car's forward axis
    tw::Ref<Nitro> nitro;                 // found among the children on creation
    tw::Ref<tw::Rigidbody> rigidbody;     // found before the first frame
    int playermask = ~0;                  // every layer but "Player"
    float lshift = 0;                     // (s) game time of the last gear-change sound
    int lgear = 1;                        // virtual gear, 1-based
    tw::Vector3 gfor{1, 0, 0};            // last stabilising direction (world)
    tw::Vector3 upup{0, 1, 0};            // smoothed desired up (world)
    tw::RaycastHit rhit;                  // last ground probe of the stabiliser
    float skidvol = 0;                    // loudest wheel skid of this frame
    tw::WheelHit hit;                     // scratch hit shared by all wheels

    // Speed as the readout shows it: whole km/h of the magnitude, then " kmh".
    std::string GetSpeed() const;
    float GetDamage() const { return Damage / MaxDamage; }

    // (deg) the steer angle of a steered wheel for steering input h, the signed speed (km/h)
    // and the sideways velocity (m/s, positive to the right) when there is no input.
    static float SteerAngle(float h, bool esp, float speed, float sideways);
    // Motor and brake torques (N·m) of a driven wheel for pedal v at the signed speed (km/h).
    struct DriveTorques {
        float motor = 0; // (N·m)
        float brake = 0; // (N·m)
    };
    static DriveTorques Drive(float v, float speed, float torque);
    // Virtual gear (1-based) and engine pitch at the signed speed (km/h).
    static int GearAt(float speed);
    static float EnginePitch(float speed);

    virtual void UpdateWheel(Wheel& w);
    void Stabilize();
    // One Wheel per wheel collider among the children, its visible wheel the direct child of the
    // same name.
    void AutoSelect();
    // Puts each wheel collider's object where its visible wheel is.
    void AdjustWheels();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const tw::Collision& c) override;
    // A carried car keeps its readout: the new scene's manager emptied the registry.
    void OnSceneLoaded(const tw::Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

protected:
    // The car's named actions; run again whenever the car is checked while in play.
    virtual void RegisterEvents();
    // As the car comes into play and goes out of it: its loops start again and stop.
    virtual void JoinPlay();
    virtual void LeavePlay();
    // Plays the gear-change click on the engine, so it travels with the car.
    void PlayShift();
    // Whether the car paints itself with its stored colours when created.
    virtual bool RestoresPaint() const { return true; }

    PlayTurn turn_{*this, [this] { RegisterEvents(); }, [this] { JoinPlay(); }, [this] { LeavePlay(); }};

private:
    bool engineWasPlaying_ = false; // when the car left play
};
