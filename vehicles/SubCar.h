#pragma once
#include <string>

#include "vehicles/SimpleLand.h"

namespace tw {
class ParticleSystem;
}
class Buoyancy;
class WaterLevel;

// An amphibious car: its buoyancy floats it, the "Water" axis floods or blows its tanks like
// ballast (blowing uses air, which refills at the surface), and on "setwings" true its wheels swivel
// into paddles that push it through the water.
class SubCar : public SimpleLand {
public:
    static void Reflect(tw::FieldList<SubCar>& f);

    // Tunables.
    tw::Ref<tw::AudioSource> gears;         // motor of the wheel swivel
    tw::Ref<tw::AudioSource> charge;        // paddle motor
    float angle = 45;                       // (deg) paddle swivel
    bool savecolor = false;                 // paint the stored colours on creation
    tw::Ref<tw::ParticleSystem> splash;     // bubbles and spray

    // Run-time state.
    float watlev = 0;                       // (m) height of the water plane
    tw::Ref<Buoyancy> dens;                 // the buoyancy among the children
    tw::Ref<WaterLevel> water;              // the scene's water, when it has one
    int gear = 1;                           // drive direction, +1 or -1
    bool nos = false;                       // paddle boost
    float wheelangle = 0;                   // (deg) current swivel
    float twheelangle = 0;                  // (deg) target swivel, 0 or angle
    float wheelvel = 0;                     // (deg/s) swivel rate of the smoothing
    bool changing = false;                  // a swivel transition is running
    bool flying = false;                    // paddle mode
    float air = 1;                          // air supply, 0..1
    tw::Vector3 angular;                    // (rad/s) body angular velocity in the car's frame
    tw::Vector3 vectorel;                   // body velocity in the car's frame, normalised
    float throttle = 0;                     // drive command
    float depth = 0;                        // (m) above the water plane, negative under it
    bool ggg = true;                        // not used

    static constexpr float AirRefill = 0.3f;   // (1/s) at the surface
    static constexpr float AirUse = 0.15f;     // (1/s) per unit of "Water" while blowing
    static constexpr float Flood = 0.1f;       // (1/s) of denscale per unit of "Water"
    static constexpr float MinDenscale = 0.05f;

    // Handlers: element 0 is a bool; anything else is ignored.
    void setwings(const tw::Args& v);
    void reversegear(const tw::Args& v);
    void nitrobut(const tw::Args& v);
    // The depth readout: whole metres, signed, three digits ("005", "-003").
    static std::string DepthText(float depth);
    // One frame of the ballast for the "Water" axis w at `depth` (m); true when water comes in.
    bool Ballast(float w, float dt);

    void Awake() override;
    void Start() override;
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
    // The scene's water and this car's buoyancy, looked up again (a load may have replaced them).
    void FindWater();
    float Denscale() const;
    // One particle from `splash` at `at`, moving along `dir`.
    void Puff(const tw::Vector3& at, const tw::Vector3& dir);
    bool RestoresPaint() const override { return savecolor; }
};
