/*
 * Steers a missile from launch to blast, or splits it on the way. The launcher fills in target,
 * owner and tags right after creation; Start then stamps the time from which the guidance delay
 * counts. Update sets speed and heading each frame, while FixedUpdate watches the distance and
 * hands the blast to the Explosive on the same object. A carrier passes its own settings on to its
 * sub-missiles, which then fly by this same code.
 */
#include "weapons/MissileGuidance.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/ImmediatePass.h"
#include "weapons/Explosive.h"
#include "weapons/LockMarker.h"

using namespace tw;

TW_COMPONENT(MissileGuidance, Behaviour)

void MissileGuidance::Reflect(FieldList<MissileGuidance>& f) {
    f.Field("target", &MissileGuidance::target)
        .Field("owner", &MissileGuidance::owner)
        .Field("enemyTags", &MissileGuidance::enemyTags)
        .Field("activateTime", &MissileGuidance::activateTime)
        .Field("maxAngle", &MissileGuidance::maxAngle)
        .Field("speed", &MissileGuidance::speed)
        .Field("maxSpeed", &MissileGuidance::maxSpeed)
        .Field("speedFactor", &MissileGuidance::speedFactor)
        .Field("safeDistance", &MissileGuidance::safeDistance)
        .Field("MIRV", &MissileGuidance::MIRV)
        .Field("retargetTime", &MissileGuidance::retargetTime)
        .Field("subMissile", &MissileGuidance::subMissile)
        .Field("missilePositions", &MissileGuidance::missilePositions)
        .Field("detachEffect", &MissileGuidance::detachEffect)
        .Field("amount", &MissileGuidance::amount)
        .Field("launchForce", &MissileGuidance::launchForce)
        .Field("lockedTexture", &MissileGuidance::lockedTexture)
        .Field("lockedTextureSize", &MissileGuidance::lockedTextureSize)
        .Field("lockTarget", &MissileGuidance::lockTarget)
        .Field("lockDistance", &MissileGuidance::lockDistance)
        .Field("startTime", &MissileGuidance::startTime)
        .Field("targets", &MissileGuidance::targets);
}

void MissileGuidance::Start() {
    startTime = Time::time();
    // A carrier without a sub-missile template is never split and flies on as an ordinary missile.
    if (MIRV && subMissile) Invoke([this] { MIRVActivate(); }, retargetTime);
}

void MissileGuidance::OnEnable() {
    ImmediatePass::Add(this, [this] {
        LockMarker m;
        if (Marker(m)) m.Draw();
    });
}

void MissileGuidance::OnDisable() { ImmediatePass::Remove(this); }

void MissileGuidance::Update() {
    // Until the delay has passed the missile coasts on its launch impulse, and the search by tag
    // waits as well.
    if (!(Time::time() > startTime + activateTime)) return;
    Transform* t = transform();
    const float step = Time::fixedDeltaTime();
    // The velocity is replaced, not added to, so the missile flies where its nose points and any
    // sideways drift is dropped.
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->setVelocity(t->forward() * speed * step);
    // The test comes before the addition, so speed may end up to one increment above maxSpeed: 750
    // * 0.02 = 15 with the default factor and a 0.02 s step.
    if (speed < maxSpeed) speed += speedFactor * step;
    if (target) {
        const Quaternion aim = Quaternion::LookRotation(target->transform().position() - t->position(), Vector3::up());
        // The share is of the turn still left, so turning eases off as the nose comes round: a
        // maxAngle of 10 over a 0.02 s frame takes 10 * 0.02 = 0.2, a fifth of it.
        t->setRotation(Quaternion::Slerp(t->rotation(), aim, maxAngle * Time::deltaTime()));
    } else if (lockTarget) {
        // The order of enemyTags is the priority: the first tag that finds an object wins, and
        // steering towards it begins on the next frame.
        for (const std::string& tag : enemyTags) {
            if (GameObject* g = GameObject::FindWithTag(tag)) {
                target = g;
                break;
            }
        }
    }
}

void MissileGuidance::FixedUpdate() {
    if (!target) return;
    if (Vector3::Distance(transform()->position(), target->transform().position()) >= safeDistance) return;
    if (Explosive* x = GetComponent<Explosive>()) x->Detonate();
}

void MissileGuidance::MIRVActivate() {
    if (!alive()) return;
    for (const std::string& tag : enemyTags) {
        for (GameObject* g : GameObject::FindGameObjectsWithTag(tag)) {
            // This leaves only the inner loop; for later tags the same test stops at their first
            // object, so the total stays within amount.
            if (static_cast<int>(targets.size()) >= amount) break;
            targets.emplace_back(g);
        }
    }
    std::vector<GameObject*> live;
    for (const Ref<GameObject>& g : targets) {
        // Targets may have been destroyed since they were listed. Dropping them here lets the
        // sharing below count only those still present.
        if (g) live.push_back(g.get());
    }
    const Vector3 here = transform()->position();
    const Explosive* own = GetComponent<Explosive>();
    for (size_t k = 0; k < missilePositions.size(); ++k) {
        const Transform* at = missilePositions[k].get();
        if (!at) continue;
        GameObject* sub = Instantiate(*subMissile, at->position(), at->rotation());
        if (Rigidbody* rb = sub->GetComponent<Rigidbody>()) {
            rb->AddForce(sub->transform().forward() * launchForce, ForceMode::Impulse);
            // Pushes each sub-missile away from the carrier's centre so that they fan out: one
            // placed 0.5 m off gets 5 N·s.
            rb->AddForce((sub->transform().position() - here) * SplitSpread, ForceMode::Impulse);
        }
        Explosive* x = sub->GetComponent<Explosive>();
        // A carrier without an Explosive leaves the sub-missile with the values of its template.
        if (x && own) {
            x->damage = own->damage;
            x->force = own->force;
            x->shooter = own->shooter;
        }
        if (MissileGuidance* m = sub->GetComponent<MissileGuidance>()) {
            // Targets are dealt out in turn: three targets over five positions give 0, 1, 2, 0, 1.
            // The empty check also prevents a remainder by zero.
            m->target = live.empty() ? nullptr : live[k % live.size()];
            m->owner = owner;
            m->enemyTags = enemyTags;
            m->lockTarget = lockTarget;
            m->lockDistance = lockDistance;
        }
    }
    if (detachEffect) Instantiate(*detachEffect, here, Quaternion::identity());
    // The carrier goes without Detonate, so the split itself causes no blast. It comes last
    // because the loop still reads the carrier's own components.
    Destroy(gameObject());
}

bool MissileGuidance::Marker(LockMarker& out) const {
    // Without an owner there is nothing to see the target from, and a lock distance of zero or
    // less gives no marker size; both are skipped.
    if (!target || lockedTexture.empty() || !owner || !(lockDistance > 0)) return false;
    // Measured from the launching weapon and not from the missile, so the marker's size does not
    // change as the missile closes in.
    const float d = Vector3::Distance(owner->position(), target->transform().position());
    return LockMarker::Place(*owner, target->transform().position(), LockMarker::Scale(d, lockDistance),
                             lockedTextureSize, out);
}
