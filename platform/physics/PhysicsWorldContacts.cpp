// Contacts after each step: the touching points of Bullet's manifolds, grouped by collider pair,
// and the enter, stay and exit hooks they call.
#include <algorithm>
#include <array>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tw {
namespace {
// Points further apart than this are in Bullet's manifold but not touching, unless the solver
// pushed through them this step (a fast body caught just before it reaches the surface).
constexpr float TouchDistance = 0.005f; // (m)

bool Listens(const Component& c, bool trigger) {
    return trigger ? c.type().triggerHooks : c.type().collisionHooks;
}

// Bit 0: a component of `go` takes collision hooks; bit 1: trigger hooks. The object keeps the
// counts as components come and go, so nothing is scanned per contact.
unsigned Listeners(const GameObject* go) {
    if (!go || !go->alive() || !go->activeInHierarchy()) return 0;
    return (go->collisionListeners() > 0 ? 1u : 0u) | (go->triggerListeners() > 0 ? 2u : 0u);
}

// Calls `hook` on the components of `go` that take contact (or trigger) hooks, as they were
// when the call began: hooks may add or remove components.
template <class Hook>
void Send(GameObject* go, bool trigger, Hook hook) {
    if (!go || !go->alive() || !go->activeInHierarchy()) return;
    int listeners = trigger ? go->triggerListeners() : go->collisionListeners();
    if (listeners == 0) return;
    std::array<Component*, 8> few; // most objects have fewer listeners than this
    std::vector<Component*> many;
    size_t n = 0;
    for (const auto& c : go->components()) {
        if (static_cast<int>(n + many.size()) == listeners) break; // the rest take no such hook
        if (!Listens(*c, trigger)) continue;
        if (n < few.size()) {
            few[n++] = c.get();
        } else {
            many.push_back(c.get());
        }
    }
    auto call = [&](Component* c) {
        if (c->alive()) hook(*c);
    };
    for (size_t i = 0; i < n; ++i) call(few[i]);
    for (Component* c : many) call(c);
}
} // namespace

void PhysicsWorld::Contacts() {
    // Every touching point of the step, grouped by collider pair; manifold order within a pair.
    std::swap(pairs_, lastPairs_);
    std::swap(points_, lastPoints_);
    pairs_.clear();
    points_.clear();
    btDispatcher* d = world_->getDispatcher();
    auto velocityOf = [this](const btCollisionObject* o) {
        Rigidbody* rb = BodyOf(o);
        return rb && rb->body_ ? rb->preStepVelocity_ : Vector3::zero();
    };
    bool merged = true; // each pair's points are one run of points_
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        size_t firstPair = pairs_.size();
        // Objects with one collider need no lookup per point.
        Collider* one0 = SoleCollider(o0);
        Collider* one1 = SoleCollider(o1);
        // A pair that nobody listens to is followed without its points, so a listener that comes
        // later still sees stay, not enter.
        bool quiet = false;
        if (one0 && one1 && one0 != one1) {
            bool trigger = one0->isTrigger || one1->isTrigger;
            quiet = !Listened(one0, trigger) && !Listened(one1, trigger);
        }
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > TouchDistance && !(pt.getAppliedImpulse() > 0)) continue;
            Collider* a = one0 ? one0 : ColliderOf(o0, pt.m_index0);
            Collider* b = one1 ? one1 : ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            bool swapped = a->instanceId() > b->instanceId();
            if (swapped) std::swap(a, b);
            PairKey key{a->instanceId(), b->instanceId()};
            // Points of one pair are usually together in one manifold; a compound's children interleave.
            auto found = std::find_if(pairs_.begin() + static_cast<std::ptrdiff_t>(firstPair), pairs_.end(),
                                      [&key](const PairState& p) { return p.key == key; });
            if (found == pairs_.end()) {
                PairState p;
                p.key = key;
                p.a = a;
                p.b = b;
                p.trigger = a->isTrigger || b->isTrigger;
                p.quiet = quiet;
                Vector3 va = velocityOf(o0), vb = velocityOf(o1);
                p.relativeVelocity = swapped ? va - vb : vb - va;
                p.first = static_cast<uint32_t>(points_.size());
                pairs_.push_back(p);
                found = pairs_.end() - 1;
            } else if (found + 1 != pairs_.end()) {
                merged = false;
            }
            if (quiet) break;
            Vector3 normal = FromBt(pt.m_normalWorldOnB); // from b toward a
            Vector3 pa = FromBt(pt.getPositionWorldOnA()), pb = FromBt(pt.getPositionWorldOnB());
            if (swapped) {
                normal = -normal;
                std::swap(pa, pb);
            }
            found->impulseOnA += normal * pt.getAppliedImpulse();
            ++found->count;
            points_.push_back({(pa + pb) * 0.5f, normal, pt.getDistance(), a, b});
        }
    }
    auto byKeyThenFirst = [](const PairState& x, const PairState& y) {
        return x.key != y.key ? x.key < y.key : x.first < y.first;
    };
    std::sort(pairs_.begin(), pairs_.end(), byKeyThenFirst);
    for (size_t i = 1; i < pairs_.size() && merged; ++i) merged = pairs_[i].key != pairs_[i - 1].key;
    if (!merged) MergePairs();
    // A pair whose objects both sleep is not refreshed by Bullet, yet it still touches.
    auto asleep = [](const Collider* c) {
        const btCollisionObject* o = c->object_ ? c->object_.get() : (c->body_ ? c->body_->body_.get() : nullptr);
        return o && !o->isActive();
    };
    auto byKey = [](const PairState& x, const PairState& y) { return x.key < y.key; };
    size_t fresh = pairs_.size();
    size_t f = 0;
    for (const PairState& old : lastPairs_) {
        while (f < fresh && pairs_[f].key < old.key) ++f;
        if (f < fresh && pairs_[f].key == old.key) continue;
        if (!asleep(old.a) || !asleep(old.b)) continue;
        PairState kept = old;
        kept.quiet = false; // asked again below
        kept.first = static_cast<uint32_t>(points_.size());
        points_.insert(points_.end(), lastPoints_.begin() + old.first, lastPoints_.begin() + old.first + old.count);
        pairs_.push_back(kept);
    }
    if (pairs_.size() != fresh) std::inplace_merge(pairs_.begin(), pairs_.begin() + static_cast<std::ptrdiff_t>(fresh), pairs_.end(), byKey);

    // Enters and stays first, then exits, each in the order of the colliders' ids. Hooks may drop
    // pairs: that waits until every hook has run, so both lists hold still meanwhile.
    delivering_ = true;
    // Until a listener comes (a hook may add one), quiet pairs are still quiet.
    const uint64_t generation = GameObject::listenersGeneration();
    size_t j = 0;
    for (const PairState& p : pairs_) {
        while (j < lastPairs_.size() && lastPairs_[j].key < p.key) ++j;
        if (p.quiet && GameObject::listenersGeneration() == generation) continue;
        bool stays = j < lastPairs_.size() && lastPairs_[j].key == p.key;
        Deliver(p, stays ? Phase::Stay : Phase::Enter, points_);
    }
    size_t k = 0;
    for (const PairState& old : lastPairs_) {
        while (k < pairs_.size() && pairs_[k].key < old.key) ++k;
        if (k < pairs_.size() && pairs_[k].key == old.key) continue;
        Deliver(old, Phase::Exit, lastPoints_);
    }
    delivering_ = false;
    for (const Collider* c : dropLater_) DropPairsOf(c);
    dropLater_.clear();
}

// The collider's object, then its body's object when that is another one.
std::array<GameObject*, 2> PhysicsWorld::Targets(const Collider* c) {
    std::array<GameObject*, 2> out{c->gameObject(), nullptr};
    if (c->body_ && c->body_->gameObject() != c->gameObject()) out[1] = c->body_->gameObject();
    return out;
}

bool PhysicsWorld::Listened(Collider* c, bool trigger) {
    // Kept on the collider, which is at hand, rather than asked of two objects each step.
    if (c->listensGeneration_ != GameObject::listenersGeneration()) {
        c->listensGeneration_ = GameObject::listenersGeneration();
        std::array<GameObject*, 2> t = Targets(c);
        c->listens_ = static_cast<uint8_t>(Listeners(t[0]) | Listeners(t[1]));
    }
    return c->listens_ & (trigger ? 2 : 1);
}

void PhysicsWorld::MergePairs() {
    // Rare: one pair's points came from several manifolds, or interleaved with another pair's.
    // Each run starts at its first point; the points between that are not its own are skipped.
    std::vector<ContactPoint> points;
    std::vector<PairState> pairs;
    points.reserve(points_.size());
    for (const PairState& p : pairs_) {
        if (!pairs.empty() && pairs.back().key == p.key) {
            pairs.back().impulseOnA += p.impulseOnA;
        } else {
            pairs.push_back(p);
            pairs.back().first = static_cast<uint32_t>(points.size());
            pairs.back().count = 0;
            pairs.back().impulseOnA = p.impulseOnA;
        }
        for (uint32_t i = p.first, got = 0; got < p.count; ++i) {
            if (points_[i].thisCollider != p.a || points_[i].otherCollider != p.b) continue;
            points.push_back(points_[i]);
            ++got;
        }
        pairs.back().count = static_cast<uint32_t>(points.size()) - pairs.back().first;
    }
    pairs_.swap(pairs);
    points_.swap(points);
}

void PhysicsWorld::Deliver(const PairState& p, Phase phase, const std::vector<ContactPoint>& points) {
    // Hooks may destroy either side: check before each call.
    if (!p.a->alive() || !p.b->alive()) return;
    bool trigger = p.trigger;
    if (!Listened(p.a, trigger) && !Listened(p.b, trigger)) return;
    std::array<GameObject*, 2> ta = Targets(p.a), tb = Targets(p.b);
    p.a->HandOut(); // the hooks may keep either side
    p.b->HandOut();
    if (trigger) {
        auto send = [this, phase](GameObject* go, Collider& other) {
            Send(go, true, [&](Component& comp) {
                if (!other.alive()) return;
                if (phase == Phase::Enter) comp.OnTriggerEnter(other);
                else if (phase == Phase::Stay) comp.OnTriggerStay(other);
                else comp.OnTriggerExit(other);
            });
        };
        for (GameObject* go : ta) send(go, *p.b);
        if (!p.a->alive() || !p.b->alive()) return;
        for (GameObject* go : tb) send(go, *p.a);
        return;
    }
    // Each side's view is made for the first component that takes it, in one buffer kept from
    // call to call (a hook's view is valid during the hook only).
    auto view = [this, &p, &points](bool fromA) -> const Collision& {
        Collision& c = view_;
        Collider* other = fromA ? p.b : p.a;
        c.collider = other;
        c.rigidbody = other->body_;
        c.gameObject = other->gameObject();
        c.transform = other->transform();
        c.impulse = fromA ? p.impulseOnA : -p.impulseOnA;
        c.relativeVelocity = fromA ? p.relativeVelocity : -p.relativeVelocity;
        c.contacts.clear();
        for (uint32_t i = p.first; i < p.first + p.count; ++i) {
            const ContactPoint& cp = points[i];
            c.contacts.push_back({cp.point, fromA ? cp.normal : -cp.normal, cp.separation, fromA ? p.a : p.b, other});
        }
        return c;
    };
    auto send = [this, phase, &view](const std::array<GameObject*, 2>& targets, bool fromA) {
        const Collision* c = nullptr;
        for (GameObject* go : targets) {
            Send(go, false, [&](Component& comp) {
                if (!c) c = &view(fromA);
                if (phase == Phase::Enter) comp.OnCollisionEnter(*c);
                else if (phase == Phase::Stay) comp.OnCollisionStay(*c);
                else comp.OnCollisionExit(*c);
            });
        }
    };
    send(ta, true);
    if (!p.a->alive() || !p.b->alive()) return;
    send(tb, false);
}

} // namespace tw
