#pragma once
#include <string>
#include <vector>

#include "aircraft/FlightBody.h"
#include "platform/math/AnimationCurve.h"

namespace tw {
class ParticleSystem;
class Transform;
}
class WindLevel;

// A hot-air balloon: lift from the envelope's heat above 20 °C, less with height; a burner
// ("thrust") heats it along a curve, a vent ("air") cools it fast; the wind of its height band
// pushes it, a levelling torque keeps the basket upright and the stick yaws and pitches it.
class Balloon : public FlightBody {
public:
    static void Reflect(tw::FieldList<Balloon>& f);

    // Tunables.
    tw::Ref<tw::Transform> firepar; // root of the burner flames
    float heat = 120;               // (°C) envelope temperature
    tw::AnimationCurve heating;     // (°C/s ÷ 5) burner heating rate by the deficit (120 - heat) / 120
    float cooling = 0.05f;          // (°C/s) 5 while the vent is open

    // Run-time state.
    std::vector<tw::Ref<tw::ParticleSystem>> particles; // at or below firepar, gathered before the first frame
    tw::Ref<WindLevel> level;       // the scene's wind table, found before the first frame
    float altitude = 0;             // (m) world y, refreshed every frame
    bool heatit = false;            // burner on

    // (m/s²) upward lift for the heat (°C) at height y (m).
    static float Lift(float heat, float y) { return (heat - 20) * 0.12f - 0.001f * y; }
    // The readouts: whole degrees then "C"; whole metres.
    std::string HeatText() const;
    std::string AltitudeText() const;

    // Handlers of "thrust" and "air": element 0 is a bool; anything else is ignored.
    void thrust(const tw::Args& v);
    void air(const tw::Args& v);
    // Burner on or off, with its flames.
    void SetBurner(bool on);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void DumpState(nlohmann::json& object) const override;

protected:
    void RegisterEvents() override;
};
