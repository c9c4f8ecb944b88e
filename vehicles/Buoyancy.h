#pragma once
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class Collider;
class ParticleSystem;
class Rigidbody;
} // namespace tw
class Breakable;
class WaterLevel;

// Floats a rigid body on the scene's water. The collider is sampled into points in the object's
// space once; every fixed step each point under water pushes up with √(submersion) of its share of
// the displaced weight, and the motion of those points is damped.
//
// Several buoyant parts of one body share it: each carries the body's mass times its sampled
// volume (points kept times cell volume) over the sampled volume of all the body's buoyant parts.
// A part that comes to ride on another body (it was released, or its parent broke loose) is
// sampled again on that body.
class Buoyancy : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Buoyancy>& f);

    // Tunables.
    float density = 500;       // (kg/m³) of the body; with its mass gives the displaced volume
    int slicesPerAxis = 2;     // sampling points per axis of the collider's bounds
    bool isConcave = false;    // sample a concave mesh collider by inside tests
    int voxelsLimit = 16;      // the points are merged down to at most this many
    float waterlevel = 35;     // (m) base water height; the scene's water replaces it
    tw::Ref<tw::ParticleSystem> splash; // splash effect; the game manager's when none is set
    bool ups = false;          // apply only the vertical part of each point force
    bool nosound = false;      // never play splash sounds
    float denscale = 1;        // multiplier of the buoyant part of every point force
    tw::Vector3 wdrag = tw::Vector3::one(); // per world axis multiplier of every point force

    static constexpr float DAMPFER = 0.1f;          // (1/s) damping of point velocities, per kg of body
    static constexpr float WATER_DENSITY = 1000;    // (kg/m³)
    static constexpr float SplashDamping = 0.3f;    // (m/s²) damping of a point that splashes: 3 m/s
    static constexpr float BreakDamping = 0.9f;     // (m/s²) damping of a point that breaks its part: 9 m/s
    static constexpr float MinThickness = 0.002f;   // (m) thinner bounds hold nothing to sample

    // Run-time state of the last start step and physics step.
    tw::Ref<tw::Rigidbody> rigid;     // the body that receives the forces
    float voxelHalfHeight = 0;        // (m) half the edge of one sampling cell
    tw::Vector3 localArchimedesForce; // (N) one point's buoyant force at full submersion, this part's share
    std::vector<tw::Vector3> voxels;  // (m) sampling points in the object's space
    bool isMeshCollider = false;
    std::vector<std::pair<tw::Vector3, tw::Vector3>> forces; // (m, N) last step's points and forces
    tw::Ref<Breakable> bk;            // the breakable part on this object
    tw::Ref<WaterLevel> wat;          // the scene's water; forces stop while there is none
    tw::Ref<WaterLevel> level;        // the water found by the start step
    float ek = 0;                     // (m) the last wave offset
    float lplay = 0;                  // (s) game time of this object's last break splash sound
    static inline float pplay = 0;    // (s) game time of the last impact splash sound of any object

    // The water height (m) at world (x, z).
    float GetWaterLevel(float x, float z);
    // Runs the start step again (a part that broke loose has a new body). Inside this component's
    // own physics step it waits until the step's point loop is over.
    void Resample();

    // This part's share (0..1) of its body's mass.
    float MassShare();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void StartStep();
    // Removes this component for content it cannot float.
    void Refuse(const std::string& why);
    void Sample(tw::Collider& collider, bool concave);
    void Merge();

    bool dry_ = false;       // the start step found no water: sampled once a scene brings some
    bool stepping_ = false;  // inside the point loop
    bool resample_ = false;  // a start step is owed once the loop ends
    float displaced_ = 0;    // (m³) the body's volume under water when fully submerged, at sampling
    float sampledVolume_ = 0; // (m³) of this part's kept points
    float share_ = 1;        // of the body's mass, as of shareRound_
    int shareRound_ = -1;
    // Bumped whenever a part is sampled, comes or goes, so shares are worked out again.
    static inline int round_ = 0;
};
