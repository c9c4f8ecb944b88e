/*
 * Shoots either instant ray-cast pellets or launched projectiles, and animates the weapon
 * afterwards. Fire checks the rate, hands over to FirePellet or Launch, then only sets the
 * starting values of recoil, slide and spin; Update plays these out over the following frames.
 * Update also looks for a target along the aiming part, which Launch copies into a guided missile.
 * Start must have run before the first shot, since it sets the pellet count and creates the sound
 * source.
 */
#include "weapons/Weapon.h"

#include "core/AssetManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Value.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "damage/Health.h"
#include "weapons/Explosive.h"
#include "weapons/GenericBullet.h"
#include "weapons/MissileGuidance.h"

using namespace tw;

TW_COMPONENT(Weapon, Behaviour)

void Weapon::Reflect(FieldList<Weapon>& f) {
    f.Field("weaponType", &Weapon::weaponType)
        .Field("ammoType", &Weapon::ammoType)
        .Field("BulletMold", &Weapon::BulletMold)
        .Field("BulletSpawnPoint", &Weapon::BulletSpawnPoint)
        .Field("MuzzleFlashMold", &Weapon::MuzzleFlashMold)
        .Field("MovableModel", &Weapon::MovableModel)
        .Field("Head", &Weapon::Head)
        .Field("disperse", &Weapon::disperse)
        .Field("errorLimit", &Weapon::errorLimit)
        .Field("Damage", &Weapon::Damage)
        .Field("Force", &Weapon::Force)
        .Field("launchForce", &Weapon::launchForce)
        .Field("reloadOffset", &Weapon::reloadOffset)
        .Field("reloadOffsetWorld", &Weapon::reloadOffsetWorld)
        .Field("newDirCam", &Weapon::newDirCam)
        .Field("newPosMovable", &Weapon::newPosMovable)
        .Field("recoilSpeed", &Weapon::recoilSpeed)
        .Field("initRecoilSpeed", &Weapon::initRecoilSpeed)
        .Field("recoilVertical", &Weapon::recoilVertical)
        .Field("sliderDis", &Weapon::sliderDis)
        .Field("sliderSpeed", &Weapon::sliderSpeed)
        .Field("sliderTorque", &Weapon::sliderTorque)
        .Field("initSliderSpeed", &Weapon::initSliderSpeed)
        .Field("currentTorque", &Weapon::currentTorque)
        .Field("refVel", &Weapon::refVel)
        .Field("bulletsIn1Shot", &Weapon::bulletsIn1Shot)
        .Field("ShootingSounds", &Weapon::ShootingSounds)
        .Field("FireTimeStamp", &Weapon::FireTimeStamp)
        .Field("automatic", &Weapon::automatic)
        .Field("FireRate", &Weapon::FireRate)
        .Field("recoil", &Weapon::recoil)
        .Field("lockTarget", &Weapon::lockTarget)
        .Field("lockDistance", &Weapon::lockDistance)
        .Field("enemyTags", &Weapon::enemyTags)
        .Field("target", &Weapon::target);
}

// Prefers the object that carries the rigid body, so a hit on any collider of a vehicle resolves
// to the vehicle itself. Damage, locking and the launcher control all rely on this one rule.
GameObject* Weapon::HitObject(const RaycastHit& h) {
    if (!h.collider || !h.collider->alive()) return nullptr;
    if (Rigidbody* rb = h.collider->attachedRigidbody()) return rb->gameObject();
    return h.collider->gameObject();
}

// FireTimeStamp is when the next shot is due, not when the last one fell: a shot at 10 s with a
// FireRate of 0.5 sets 10.5, and at 10.2 s this gives 0.3.
float Weapon::coolDown() const { return std::max(0.0f, FireTimeStamp - Time::time()); }

// The names are noted while the templates still exist, because OnSceneLoaded can look up a lost
// one only by name.
void Weapon::Awake() {
    if (BulletMold) bulletName_ = BulletMold->name;
    if (MuzzleFlashMold) flashName_ = MuzzleFlashMold->name;
}

void Weapon::OnSceneLoaded(const Scene&) {
    auto again = [](Ref<GameObject>& mold, const std::string& name) {
        // A template still present is kept, and one that was never set has no name to look up, so
        // it stays unset.
        if (mold || name.empty()) return;
        auto it = AssetManager::dic.find(name);
        if (it != AssetManager::dic.end()) mold = it->second.mold;
    };
    again(BulletMold, bulletName_);
    again(MuzzleFlashMold, flashName_);
}

void Weapon::Start() {
    // Replaces any pellet count loaded with the weapon; the type alone decides.
    bulletsIn1Shot = weaponType == WeaponType::Shotgun ? ShotgunPellets : 1;
    audioSource = gameObject()->AddComponent<AudioSource>();
    // Only ever switches the flag on, so another type that was set to automatic stays so.
    if (weaponType == WeaponType::Rifle || weaponType == WeaponType::GatlingGun) automatic = true;
}

void Weapon::Update() {
    if (lockTarget && Head) {
        if (!target) {
            RaycastHit h;
            // Only the one hit the ray reports is compared with the tags, so an object in the way
            // prevents a lock.
            if (Physics::Raycast(Head->position(), Head->forward(), h, lockDistance)) {
                hit = h;
                GameObject* seen = HitObject(h);
                for (const std::string& tag : enemyTags) {
                    if (seen && seen->CompareTag(tag)) {
                        target = seen;
                        Log::Info("Target Name: " + seen->name);
                        break;
                    }
                }
            }
        }
        // Comes after the search so that a press also drops a target found in this same frame. The
        // search may lock on again from the next frame.
        if (Input::GetButtonDown("Fire2")) target.reset();
    }
    const float dt = Time::deltaTime();
    if (recoil && Head && recoilSpeed > initRecoilSpeed) {
        const Vector3 rest = transform()->root()->forward();
        newDirCam = Head->forward() + Vector3(0, 0.5f * recoilVertical, 0);
        // The timer sets the share of the way back to the vehicle's forward: 0.1 of a recoilSpeed
        // of 0.4 blends a quarter. The kick is added anew each frame, so early frames climb and
        // later ones settle.
        Head->setForward(Vector3::Lerp(newDirCam, rest, initRecoilSpeed / recoilSpeed));
        initRecoilSpeed += dt;
    }
    // The resting place is the parent's position, so a part without a parent cannot slide.
    if (sliderDis > 0 && MovableModel && MovableModel->parent() && initSliderSpeed < sliderSpeed) {
        const Vector3 rest = MovableModel->parent()->position();
        // The offset is local to the weapon and is turned into world space each frame, so the
        // slide stays in line while the vehicle turns.
        reloadOffsetWorld = transform()->TransformDirection(reloadOffset);
        newPosMovable = MovableModel->position() + reloadOffsetWorld;
        MovableModel->setPosition(Vector3::Lerp(newPosMovable, rest, initSliderSpeed / sliderSpeed));
        initSliderSpeed += dt;
    }
    if (currentTorque > 0 && MovableModel) {
        MovableModel->Rotate(Vector3(0, 0, currentTorque));
        // refVel carries the damping speed from one frame to the next and must not be reset
        // between calls.
        currentTorque = Mathf::SmoothDamp(currentTorque, 0, refVel, SpinDamping, Mathf::Infinity, dt);
    }
}

void Weapon::Fire() {
    // Without its aiming part a weapon cannot shoot at all, so it does not even use up its rate.
    if (!Head) return;
    const float now = Time::time();
    if (!(now > FireTimeStamp)) return;
    // FireRate is a pause in seconds, not shots per second: 0.1 allows at most ten shots a second.
    // It is used up even if there turns out to be no projectile template.
    FireTimeStamp = now + FireRate;
    // A shotgun has its full spread from the first shot, whereas automatic weapons widen theirs
    // shot by shot further down.
    if (weaponType == WeaponType::Shotgun) disperse = errorLimit;
    Transform* spawn = BulletSpawnPoint ? BulletSpawnPoint.get() : transform();
    const Vector3 spawnPos = spawn->position();
    const Quaternion spawnRot = spawn->rotation();
    // Pellets do their damage at once, without needing a template. In either case the flash,
    // movement and sound below still follow.
    if (ammoType == AmmoType::Raycast) {
        for (int i = 0; i < bulletsIn1Shot; ++i) FirePellet(spawnPos, spawnRot);
    } else if (BulletMold) {
        Launch(spawnPos, spawnRot);
    }
    if (MuzzleFlashMold) Instantiate(*MuzzleFlashMold, spawnPos, spawnRot, transform());
    if (MovableModel) {
        if (sliderDis > 0) {
            // Restarting the timer is what sets Update's slide going again; a shot during a slide
            // starts it over.
            initSliderSpeed = KickTimer;
            reloadOffset = Vector3(0, 0, -sliderDis);
            reloadOffsetWorld = transform()->TransformDirection(reloadOffset);
            newPosMovable = MovableModel->position() + reloadOffsetWorld;
        }
        if (sliderTorque > 0) currentTorque = sliderTorque;
    }
    // Runs after the shot, so the wider spread counts from the next one: a 0.02 s frame adds 25 *
    // 0.02 = 0.5, up to errorLimit.
    if (automatic) disperse = Mathf::Clamp(disperse + 25 * Time::deltaTime(), 0.0f, errorLimit);
    if (recoil) {
        initRecoilSpeed = KickTimer;
        newDirCam = Head->forward() + Vector3(0, 0.5f * recoilVertical, 0);
    }
    if (!ShootingSounds.empty()) {
        const std::shared_ptr<AudioClip>& clip =
            ShootingSounds[static_cast<size_t>(Random::Range(0, static_cast<int>(ShootingSounds.size())))];
        // Leaves the whole method, so anything that must happen on every shot belongs above this
        // block.
        if (!clip) return;
        // A source plays one clip at a time: a shot over a sounding one gets a one-shot of its own.
        if (audioSource && !audioSource->isPlaying()) {
            audioSource->setClip(clip);
            audioSource->Play();
        } else {
            AssetManager::PlayClip(clip, spawnPos, 1);
        }
    }
}

void Weapon::FirePellet(const Vector3& spawnPos, const Quaternion& spawnRot) {
    // Each pellet draws its own offset. A disperse of 5 shifts each axis by up to 0.05 against a
    // forward of length 1, roughly three degrees.
    const Vector3 offset = Vector3(Random::Range(-disperse, disperse), Random::Range(-disperse, disperse),
                                   Random::Range(-disperse, disperse)) / 100;
    const Vector3 dir = Head->forward() + offset;
    RaycastHit h;
    // The ray starts at the aiming part, while the tracer below appears at the spawn point; what
    // is hit depends on the aim alone.
    if (Physics::Raycast(Head->position(), dir, h)) {
        hit = h;
        GameObject* struck = HitObject(h);
        Log::Info("Bullet has hit : " + (struck ? struck->name : std::string()) + " at " + FormatFloat(h.distance) + "m");
        if (struck) {
            if (Health* health = struck->GetComponent<Health>()) health->ReduceHealth(Damage);
        }
        if (Rigidbody* rb = h.collider ? h.collider->attachedRigidbody() : nullptr) {
            // The damage above may already have destroyed the body, so it is checked again before
            // the push. The push follows the weapon's forward, not the pellet's scattered
            // direction.
            if (rb->alive()) rb->AddForceAtPosition(transform()->forward() * static_cast<float>(Force), h.point, ForceMode::Force);
        }
        if (BulletMold) {
            GameObject* b = Instantiate(*BulletMold, spawnPos, spawnRot);
            // Has to happen before the tracer's Start, which reads the hit to place the hole.
            if (GenericBullet* g = b->GetComponent<GenericBullet>()) g->SetTarget(h);
            b->transform().SetParent(transform(), true);
        }
        return;
    }
    // Without this, a miss would leave the previous shot's hit in place for whoever reads it.
    hit = RaycastHit{};
    Log::Info("Bullet has hit : Nothing");
    if (BulletMold) Instantiate(*BulletMold, spawnPos, spawnRot, transform());
}

void Weapon::Launch(const Vector3& spawnPos, const Quaternion& spawnRot) {
    GameObject* p = Instantiate(*BulletMold, spawnPos, spawnRot);
    if (Rigidbody* rb = p->GetComponent<Rigidbody>()) {
        // Launched from inside or beside the vehicle's own shape, it must neither bounce off nor
        // push the vehicle; only this one pair is left out, every layer keeps its collisions.
        if (Rigidbody* own = gameObject()->GetComponentInParent<Rigidbody>()) Physics::IgnoreCollision(*rb, *own);
        rb->AddForce(p->transform().forward() * static_cast<float>(launchForce), ForceMode::Impulse);
    } else {
        // Only the launch impulse is lost here; blast and guidance settings are still handed over
        // below.
        Log::Warning("Weapon on " + gameObject()->path() + ": the projectile \"" + p->name + "\" has no Rigidbody");
    }
    if (Explosive* x = p->GetComponent<Explosive>()) {
        x->damage = Damage;
        x->force = Force;
        // The root stands for the whole vehicle, so a contact fuze ignores its other parts too and
        // not just this weapon.
        x->shooter = transform()->root()->gameObject();
    }
    if (MissileGuidance* m = p->GetComponent<MissileGuidance>()) {
        // May be empty; with lockTarget set, the missile then searches by the tags handed over
        // here.
        m->target = target;
        m->owner = transform();
        m->enemyTags = enemyTags;
        m->lockTarget = lockTarget;
        m->lockDistance = lockDistance;
    }
}
