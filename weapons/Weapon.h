#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClipCodec.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/physics/RaycastHit.h"

namespace tw {
class AudioSource;
class Transform;
}

// One gun or launcher on a vehicle: ray-cast shots that damage and push, or launched projectiles
// armed with its damage, force and target; it animates its own recoil, slide and spinning barrels.
class Weapon : public tw::Behaviour {
public:
    enum class WeaponType { Pistol = 0, Rifle = 1, Shotgun = 2, GatlingGun = 3, GrenadeLauncher = 4, MissileLauncher = 5 };
    enum class AmmoType { Raycast = 0, Projectile = 1 };

    static void Reflect(tw::FieldList<Weapon>& f);

    // Tunables.
    WeaponType weaponType = WeaponType::Pistol;
    AmmoType ammoType = AmmoType::Raycast;
    tw::Ref<tw::GameObject> BulletMold;        // tracer per pellet, or the projectile itself
    tw::Ref<tw::Transform> BulletSpawnPoint;   // muzzle (optional; else this transform)
    tw::Ref<tw::GameObject> MuzzleFlashMold;   // flash per shot (optional)
    tw::Ref<tw::Transform> MovableModel;       // slide, bolt or barrels (optional); rests at its parent
    tw::Ref<tw::Transform> Head;               // aiming part: ray origin and direction; recoils. Required
    float errorLimit = 0.5f;                   // largest spread (hundredths of a unit per axis)
    int Damage = 50;                           // hit points per ray hit; handed to projectiles
    int Force = 10;                            // (N) push per ray hit; handed to projectiles
    int launchForce = 50;                      // (N·s) launch impulse of a projectile
    float recoilSpeed = 1;                     // (s) recoil timer end
    float recoilVertical = 0.1f;               // upward kick; half of it goes into the aim
    float sliderDis = 0.2f;                    // (m) slide kick along local -Z; 0 turns the slide off
    float sliderSpeed = 1;                     // (s) slide timer end
    float sliderTorque = 0;                    // (deg/frame) barrel spin per shot; 0 turns spinning off
    std::vector<std::shared_ptr<tw::AudioClip>> ShootingSounds; // one at random per shot
    float FireRate = 0.05f;                    // (s) between shots
    bool recoil = true;                        // recoil kick and recovery
    bool lockTarget = false;                   // search along the aim every frame; handed to missiles
    float lockDistance = 400;                  // (m) reach of the search; handed to missiles
    std::vector<std::string> enemyTags;        // tags that count as enemies

    // Run-time state.
    float disperse = 0;                        // current spread
    tw::Vector3 reloadOffset;                  // (m) local slide kick
    tw::Vector3 reloadOffsetWorld;             // (m) the kick in world space
    tw::Vector3 newDirCam;                     // kicked aim direction of Head
    tw::Vector3 newPosMovable;                 // (m) kicked position of MovableModel
    float initRecoilSpeed = 0.2f;              // (s) recoil timer; each shot resets it to KickTimer
    float initSliderSpeed = 0.49f;             // (s) slide timer; each shot resets it to KickTimer
    float currentTorque = 0;                   // (deg/frame) current spin
    float refVel = 0;                          // rate state of the spin's damping
    tw::RaycastHit hit;                        // last ray hit of a shot or the search
    int bulletsIn1Shot = 1;                    // pellets per shot; 10 for a shotgun
    tw::Ref<tw::AudioSource> audioSource;      // added before the first frame
    float FireTimeStamp = 0;                   // (s) game time after which the next shot is allowed
    bool automatic = false;                    // spread grows while firing
    tw::Ref<tw::GameObject> target;            // locked target

    static constexpr float KickTimer = 0.2f;   // (s) where a shot restarts the recoil and slide timers
    static constexpr int ShotgunPellets = 10;
    static constexpr float SpinDamping = 0.5f; // (s) smoothing time of the barrel spin

    // Fires one shot unless the rate limit refuses it.
    void Fire();
    // Seconds until the next shot is allowed (0 when ready).
    float coolDown() const;
    // The object a ray hit names: the body's object when the collider belongs to one.
    static tw::GameObject* HitObject(const tw::RaycastHit& h);

    void Awake() override;
    void Start() override;
    void Update() override;
    // Carried into a new scene: templates that went with the old one are found again in the
    // asset catalogue by name.
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    std::string bulletName_, flashName_; // names of the templates, kept for finding them again
    void FirePellet(const tw::Vector3& spawnPos, const tw::Quaternion& spawnRot);
    void Launch(const tw::Vector3& spawnPos, const tw::Quaternion& spawnRot);
};

namespace tw {
template <>
struct EnumNames<Weapon::WeaponType> {
    static constexpr std::array<const char*, 6> names{"Pistol", "Rifle", "Shotgun", "GatlingGun", "GrenadeLauncher",
                                                      "MissileLauncher"};
};
template <>
struct EnumNames<Weapon::AmmoType> {
    static constexpr std::array<const char*, 2> names{"Raycast", "Projectile"};
};
} // namespace tw
