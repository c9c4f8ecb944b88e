/*
 * Explosive goes off by timer or collision: Detonate hurts and pushes what lies within the blast
 * radius, spawns the effect and destroys the object. If the effect carries an Explode, Detonate
 * hands it the velocity and damage, and Explode::Start uses them for the pieces it scatters. A
 * piece with an Explosive of its own receives that damage in turn.
 */
#include "weapons/Explosive.h"

#include <unordered_set>

#include "damage/Health.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(Explosive, Behaviour)
TW_COMPONENT(Explode, Behaviour)

void Explosive::Start() {
    // Does not depend on the detonation mode: a collision-based charge with the timer on goes off
    // at whichever comes first.
    if (enableTimer) Invoke([this] { Detonate(); }, lifeTime);
    if (!ignorelayercol) return;
    const int player = Layers::NameToLayer("Player");
    const int own = gameObject()->layer();
    if (player < 0) return;
    // The switch is global and outlives this object: on the world's own layer it would let the
    // player drive through the ground and every wall, and on the player's layer through itself.
    if (own == Layers::Default || own == player) return;
    Physics::IgnoreLayerCollision(player, own, true);
}

bool Explosive::BelongsTo(const Collider& c, const GameObject& root) {
    const Transform* t = c.transform();
    return t && (t == &root.transform() || t->IsChildOf(&root.transform()));
}

void Explosive::OnCollisionEnter(const Collision& collision) {
    if (detonation != Detonation::CollisionBased || !collision.gameObject) return;
    // Bombs that touch each other do not go off by that contact.
    if (collision.gameObject->CompareTag("Bomb")) return;
    // Keeps a shot from going off against any part of the object that fired it.
    if (shooter && collision.collider && BelongsTo(*collision.collider, *shooter)) return;
    Detonate();
}

void Explosive::Detonate() {
    if (detonated_ || !alive()) return;
    // Set before any damage is dealt, so a call that comes back here during the blast returns at
    // once.
    detonated_ = true;
    CancelInvoke();
    const Vector3 here = transform()->position();
    if (!isvisual) {
        // A body of several colliders is one target: one hit, one push, one death.
        std::unordered_set<const Object*> hurt, pushed;
        for (Collider* c : Physics::OverlapSphere(here, blastRadius, Layers::AllLayers)) {
            if (!c || !c->alive() || !c->gameObject()) continue;
            GameObject* go = c->gameObject();
            Rigidbody* rb = c->attachedRigidbody();
            Health* h = go->GetComponent<Health>();
            // Health on the collider's own object comes first, so a part with its own takes the
            // hit itself; otherwise the body's is used.
            if (!h && rb) h = rb->gameObject()->GetComponent<Health>();
            // insert reports true only the first time: three colliders sharing one Health at
            // damage 50 cost it 50, not 150.
            if (h && h->alive() && hurt.insert(h).second) {
                h->ReduceHealth(damage);
            }
            // Tagged bombs can be hurt above but are not pushed.
            if (rb && !go->CompareTag("Bomb") && pushed.insert(rb).second) {
                rb->AddExplosionForce(static_cast<float>(force), here, blastRadius, 1, ForceMode::Impulse);
            }
        }
    }
    // Stands outside the isvisual test, so a purely visual charge still shows its effect.
    if (Effect) {
        GameObject* fx = Instantiate(*Effect, here, Quaternion::identity());
        if (Explode* e = fx->GetComponent<Explode>()) {
            Rigidbody* rb = GetComponent<Rigidbody>();
            e->speed = rb ? rb->velocity() : Vector3::zero();
            e->damage = damage;
        }
    }
    Destroy(gameObject());
}

void Explode::Start() {
    const Vector3 here = transform()->position();
    if (BlastPiece && amount > 0) {
        for (int i = 0; i < amount; ++i) {
            // One size serves all three axes, so pieces keep their proportions; a scale of 3 gives
            // sizes from 1 to 3.
            const float size = Random::Range(scale / 3, scale);
            // Whole metres in [-2, 1] on each axis.
            const Vector3 offset(static_cast<float>(Random::Range(-2, 2)), static_cast<float>(Random::Range(-2, 2)),
                                 static_cast<float>(Random::Range(-2, 2)));
            GameObject* piece = Instantiate(*BlastPiece, here + offset, Quaternion::identity());
            piece->transform().setLocalScale(Vector3(size, size, size));
            // Pieces carry on with half the velocity the charge had when it went off.
            if (Rigidbody* rb = piece->GetComponent<Rigidbody>()) rb->setVelocity(speed / 2);
            if (Explosive* x = piece->GetComponent<Explosive>()) x->damage = damage;
            pieces.emplace_back(piece);
            if (autoDestroyPieces) Destroy(piece, PieceLife);
        }
    }
    for (const Ref<GameObject>& p : pieces) {
        // Entries whose object is gone are skipped.
        if (!p) continue;
        if (Rigidbody* rb = p->GetComponent<Rigidbody>()) {
            // Pushes outward from the centre, on top of the velocity set above; as an impulse it
            // moves heavy pieces less.
            rb->AddExplosionForce(force, here, PieceBlastRadius, 0, ForceMode::Impulse);
        }
    }
    Destroy(gameObject(), lifetime);
}
