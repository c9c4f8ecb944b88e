#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <iterator>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace tw {
namespace {
std::unique_ptr<PhysicsWorld>& Instance() {
    static std::unique_ptr<PhysicsWorld> world;
    return world;
}

constexpr int KindCollider = PhysicsWorld::KindCollider;
constexpr int KindBody = PhysicsWorld::KindBody;

// Bullet's default of 10 lets stacks of nine or ten boxes creep until they topple.
constexpr int SolverIterations = 16;
// Resting proxies beyond twice the count at the last rebuild of their tree, before it is rebuilt.
constexpr int MinRestingRebuild = 64;

float Friction(const Collider* c) { return c->Friction(); }

bool Ours(const btCollisionObject* o) {
    return o->getUserIndex2() == KindCollider || o->getUserIndex2() == KindBody;
}

// Surfaces of two objects of ours that touch, averaged; Bullet's product for any other world's.
btScalar CombinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!Ours(o0) || !Ours(o1)) return std::clamp(o0->getFriction() * o1->getFriction(), -10.0f, 10.0f);
    return std::max(0.0f, (o0->getFriction() + o1->getFriction()) * 0.5f);
}

btScalar CombinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!Ours(o0) || !Ours(o1)) return o0->getRestitution() * o1->getRestitution();
    return std::clamp((o0->getRestitution() + o1->getRestitution()) * 0.5f, 0.0f, 1.0f);
}

// A compound's children may differ in surface: the two colliders that touch, averaged.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    PhysicsWorld* world = PhysicsWorld::Existing();
    if (!world) return false;
    const Collider* a = world->ColliderOf(w0->getCollisionObject(), index0);
    const Collider* b = world->ColliderOf(w1->getCollisionObject(), index1);
    if (!a || !b) return false;
    cp.m_combinedFriction = std::max(0.0f, (Friction(a) + Friction(b)) * 0.5f);
    cp.m_combinedRestitution = std::clamp((a->material.bounciness + b->material.bounciness) * 0.5f, 0.0f, 1.0f);
    return true;
}

struct Filter : btOverlapFilterCallback {
    PhysicsWorld* world;
    explicit Filter(PhysicsWorld* w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!world->LayersCollide(o0->getUserIndex(), o1->getUserIndex())) return false;
        // Static colliders and triggers never meet one another: something must move. A body never
        // meets its own triggers. Two triggers meet when one rides on a body (a carried load
        // entering a zone).
        const Rigidbody* b0 = world->BodyOf(o0);
        const Rigidbody* b1 = world->BodyOf(o1);
        return b0 != b1 && world->BodiesCollide(b0, b1);
    }
};

// Bullet looks for kinematic bodies among all its objects each step, the level's hundreds of
// static colliders too; ours are all among the world's bodies.
struct Dynamics : btDiscreteDynamicsWorld {
    PhysicsWorld* owner;
    Dynamics(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
             PhysicsWorld* ours)
        : btDiscreteDynamicsWorld(d, b, s, c), owner(ours) {}
    void saveKinematicState(btScalar dt) override { owner->SaveKinematicStates(dt); }
};

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

} // namespace

PhysicsWorld& PhysicsWorld::Get() {
    auto& w = Instance();
    Engine& engine = Engine::Get();
    if (!engine.physicsStep) {
        // A new engine: its scenes are new, so is the world (unless live bodies still use this one).
        if (w && w->colliders_.empty() && w->bodies_.empty()) w.reset();
        engine.physicsStep = [] {
            if (PhysicsWorld* world = Existing()) world->Step(Time::fixedDeltaTime());
        };
    }
    if (!w) {
        w.reset(new PhysicsWorld());
        Transform::SetWriteObserver(&PhysicsWorld::OnTransformWritten);
    }
    return *w;
}

PhysicsWorld* PhysicsWorld::Existing() { return Instance().get(); }

void PhysicsWorld::Reset() { Instance().reset(); }

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // Bullet re-balances the whole tree of resting proxies for a hundred steps whenever one proxy
    // comes to rest, by 1% of them a step: in a level of thousands of static colliders, half its
    // steps. One pass a step instead; the tree is built whole when many join at once (Step).
    broadphase->m_fupdates = 0;
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), this);
    world_->setGravity(btVector3(0, 0, 0)); // applied by us, before drag
    world_->getSolverInfo().m_numIterations = SolverIterations;
    // Only moving objects' bounds are found again each step: a static collider's are set where it
    // is placed or moved, and a level's hundreds of them cost a third of its step otherwise.
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    gContactAddedCallback = &CombineMaterials;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive the world: they keep their Bullet objects, out of any world.
    for (Collider* c : colliders_) {
        if (c->object_) RemoveObject(c->object_.get());
        c->world_ = nullptr;
        c->placePending_ = false;
        c->body_ = nullptr;
        c->childIndex_ = -1;
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->body_) world_->removeRigidBody(rb->body_.get());
        rb->world_ = nullptr;
        rb->colliders_.clear();
        rb->triggers_.clear();
    }
    world_.reset();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !(ignore_[static_cast<size_t>(a)] & (1u << b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(a, b); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    auto set = [&](int x, int y) {
        if (ignore) {
            ignore_[static_cast<size_t>(x)] |= 1u << y;
        } else {
            ignore_[static_cast<size_t>(x)] &= ~(1u << y);
        }
    };
    set(a, b);
    set(b, a);
    RefreshLayers(a, b);
}

bool PhysicsWorld::BodiesCollide(const Rigidbody* a, const Rigidbody* b) const {
    if (!a || !b) return true;
    for (const auto& [x, y] : ignoredBodies_) {
        if ((x.get() == a && y.get() == b) || (x.get() == b && y.get() == a)) return false;
    }
    return true;
}

void PhysicsWorld::IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
    std::erase_if(ignoredBodies_, [&](const auto& p) {
        return !p.first || !p.second || (p.first.get() == &a && p.second.get() == &b) ||
               (p.first.get() == &b && p.second.get() == &a);
    });
    if (ignore && &a != &b) ignoredBodies_.emplace_back(&a, &b);
    // Re-added, the two lose a pair they may have already and find the allowed ones again.
    for (Rigidbody* rb : {&a, &b}) {
        if (rb->world_ == this && rb->body_) AddObject(rb->body_.get(), rb->layer_, true);
    }
}

void PhysicsWorld::RefreshLayers(int a, int b) {
    // Re-adding an object drops its pairs (and their contacts) and finds the allowed ones again.
    for (Collider* c : colliders_) {
        if (c->object_ && (c->layer_ == a || c->layer_ == b)) AddObject(c->object_.get(), c->layer_, false);
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->body_ && (rb->layer_ == a || rb->layer_ == b)) AddObject(rb->body_.get(), rb->layer_, true);
    }
}

void PhysicsWorld::AddObject(btCollisionObject* object, int layer, bool body) {
    RemoveObject(object);
    object->setUserIndex(layer);
    // Other objects carry their collider's surface themselves.
    int flags = object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (body && static_cast<Rigidbody*>(object->getUserPointer())->compound_) {
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    object->setCollisionFlags(flags);
    if (body) {
        world_->addRigidBody(static_cast<btRigidBody*>(object), 1, -1);
    } else if (object->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) {
        // Only in the broadphase: Bullet walks its object list several times a step (bounds, islands),
        // and a level's thousands of static colliders would be most of that list.
        btVector3 min, max;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
        object->setBroadphaseHandle(broadphase_->createProxy(min, max, object->getCollisionShape()->getShapeType(),
                                                             object, 1, -1, dispatcher_.get()));
        world_->updateSingleAabb(object); // with the contact margin, as Bullet's own pass would
        WakeStatic(object);
    } else {
        world_->addCollisionObject(object, 1, -1);
        WakeStatic(object);
    }
}

void PhysicsWorld::WakeStatic(btCollisionObject* object) {
    if (!object->isStaticObject() || object->getActivationState() == DISABLE_DEACTIVATION) return;
    object->setActivationState(ACTIVE_TAG);
    wokenStatics_.push_back(object);
}

void PhysicsWorld::RemoveObject(btCollisionObject* object) {
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy) return;
    if (object->getWorldArrayIndex() >= 0) {
        world_->removeCollisionObject(object);
        return;
    }
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    broadphase_->destroyProxy(proxy, dispatcher_.get());
    object->setBroadphaseHandle(nullptr);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex2() == KindCollider) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex2() == KindBody) {
        auto* rb = static_cast<Rigidbody*>(object->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(rb->colliders_.size())) {
            return rb->colliders_[static_cast<size_t>(childIndex)];
        }
        return rb->colliders_.size() == 1 ? rb->colliders_[0] : nullptr;
    }
    return nullptr;
}

Collider* PhysicsWorld::SoleCollider(const btCollisionObject* object) const {
    if (object->getUserIndex2() == KindCollider) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex2() != KindBody) return nullptr;
    const auto& colliders = static_cast<Rigidbody*>(object->getUserPointer())->colliders_;
    return colliders.size() == 1 ? colliders[0] : nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* object) const {
    if (!object) return nullptr;
    if (object->getUserIndex2() == KindBody) return static_cast<Rigidbody*>(object->getUserPointer());
    if (object->getUserIndex2() == KindCollider) return static_cast<Collider*>(object->getUserPointer())->body_;
    return nullptr;
}

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->ownerCheck_ = true;
    ++c->gameObject()->physicsComponents_;
    c->shapeless_ = !c->hasShape();
    int count = 0;
    c->keyFields_ = c->KeyFields(count);
    c->keyCount_ = c->keyFields_ ? static_cast<uint8_t>(count) : 0;
    c->registration_ = ++registrations_;
    colliders_.push_back(c);
    dirtyColliders_.push_back(c);
    ScanNext(c);
    if (auto* w = dynamic_cast<WheelCollider*>(c)) wheels_.push_back(w);
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c->world_ != this) return;
    DetachCollider(c);
    DropPairsOf(c);
    std::erase(colliders_, c);
    std::erase(dirtyColliders_, c);
    std::erase(wheels_, c);
    std::erase(handed_, c);
    if (c->scanPending_) std::erase(scanPending_, c);
    c->scanPending_ = false;
    if (c->placePending_) std::erase(placePending_, c);
    c->placePending_ = false;
    c->world_ = nullptr;
    --c->gameObject()->physicsComponents_;
}

void PhysicsWorld::Register(Rigidbody* rb) {
    if (rb->world_ == this) return;
    rb->world_ = this;
    ++rb->gameObject()->physicsComponents_;
    rb->depth_ = Depth(rb->transform());
    rb->compoundDirty_ = true;
    rb->appliedMass_ = -1;
    bodies_.push_back(rb);
    bodiesOn_[rb->gameObject()].push_back(rb);
    bodiesSorted_ = false;
    ChildrenChanged(rb);
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    if (rb->world_ != this) return;
    // Its colliders go to the next body up, or become static.
    std::vector<Collider*> moving = rb->colliders_;
    moving.insert(moving.end(), rb->triggers_.begin(), rb->triggers_.end());
    for (Collider* c : colliders_) {
        if (c->body_ == rb) moving.push_back(c);
    }
    for (Collider* c : moving) {
        DetachCollider(c);
        c->ownerCheck_ = true;
        dirtyColliders_.push_back(c);
        ScanNext(c);
    }
    if (rb->body_) {
        RemoveObject(rb->body_.get());
        rb->storedVelocity_ = FromBt(rb->body_->getLinearVelocity());
        rb->storedAngularVelocity_ = FromBt(rb->body_->getAngularVelocity());
    }
    rb->colliders_.clear();
    rb->triggers_.clear();
    std::erase(bodies_, rb);
    auto on = bodiesOn_.find(rb->gameObject());
    if (on != bodiesOn_.end()) {
        std::erase(on->second, rb);
        if (on->second.empty()) bodiesOn_.erase(on);
    }
    rb->world_ = nullptr;
    --rb->gameObject()->physicsComponents_;
}

void PhysicsWorld::ChildrenChanged(Rigidbody* rb) {
    GameObject* go = rb->gameObject();
    if (!go || !go->alive()) return;
    for (Collider* c : go->GetComponentsInChildren<Collider>(true)) {
        if (c->world_ == this) {
            c->ownerCheck_ = true;
            dirtyColliders_.push_back(c);
            ScanNext(c);
        }
    }
}

void PhysicsWorld::DetachCollider(Collider* c) {
    Rigidbody* rb = c->body_;
    if (rb) {
        if (c->childIndex_ >= 0) {
            std::erase(rb->colliders_, c);
            // The shape is about to go: take it out of the body now, rebuild it properly later.
            if (rb->compound_ && c->shape_) {
                rb->compound_->removeChildShape(c->shape_.get());
            } else {
                rb->LetGoOfShape();
            }
            rb->compoundDirty_ = true;
        }
        std::erase(rb->triggers_, c);
        DropPairsOf(c);
    }
    if (c->object_) {
        RemoveObject(c->object_.get());
        std::erase(wokenStatics_, c->object_.get());
        std::erase(steppedStatics_, c->object_.get());
        c->object_.reset();
        DropPairsOf(c);
    }
    c->body_ = nullptr;
    c->childIndex_ = -1;
    c->listensGeneration_ = 0; // its body's object listened too
}

void PhysicsWorld::DropPairsOf(const Collider* c) {
    // While hooks run, the pairs they are called for stay where they are.
    if (delivering_) {
        dropLater_.push_back(c);
        return;
    }
    std::erase_if(pairs_, [c](const PairState& p) { return p.a == c || p.b == c; });
}

void PhysicsWorld::AttachCollider(Collider* c) {
    // The nearest object up the tree with a registered body; of several on it, the last.
    Rigidbody* owner = nullptr;
    for (Transform* t = c->transform(); t && !owner; t = t->parent()) {
        auto on = bodiesOn_.find(t->gameObject());
        if (on == bodiesOn_.end()) continue;
        if (on->second.size() == 1) {
            owner = on->second.front();
            break;
        }
        for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>()) {
            if (rb->world_ == this) owner = rb;
        }
    }
    bool trigger = c->isTrigger;
    bool attached = c->body_ || c->object_;
    if (attached && owner == c->body_ && trigger == c->trigger_) return;
    DetachCollider(c);
    c->trigger_ = trigger;
    c->body_ = owner;
    if (!c->hasShape()) return;
    if (owner && !trigger) {
        c->childIndex_ = static_cast<int>(owner->colliders_.size());
        owner->colliders_.push_back(c);
        owner->compoundDirty_ = true;
        return;
    }
    if (owner) owner->triggers_.push_back(c);
    c->BuildIfNeeded(false);
    c->object_ = std::make_unique<btCollisionObject>();
    c->appliedSurface_ = false;
    c->object_->setCollisionShape(c->shape_.get());
    c->object_->setUserPointer(c);
    c->object_->setUserIndex2(KindCollider);
    c->ApplySurface();
    if (trigger) {
        // Always awake, so a body sleeping inside keeps its pair (and its stay reports).
        c->object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        c->object_->setActivationState(DISABLE_DEACTIVATION);
    } else {
        c->object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    c->PlaceObject();
    c->layer_ = c->gameObject()->layer();
    AddObject(c->object_.get(), c->layer_, false);
}

// ---- keeping Bullet in step with the scene ----

void PhysicsWorld::OnTransformWritten(Transform& t) {
    if (PhysicsWorld* w = Existing()) w->TransformWritten(t);
}

void PhysicsWorld::TransformWritten(Transform& t) {
    if (writingPoses_ || (colliders_.empty() && bodies_.empty())) return;
    // Called for every write of every moving object: no allocation, one look at each component.
    std::vector<Transform*>& stack = writtenStack_;
    stack.assign(1, &t);
    while (!stack.empty()) {
        Transform* cur = stack.back();
        stack.pop_back();
        for (Transform* child : cur->children()) stack.push_back(child);
        GameObject* go = cur->gameObject();
        if (!go->alive() || go->physicsComponents_ == 0) continue;
        const auto& components = go->components();
        for (const auto& comp : components) {
            if (!comp->alive()) continue;
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->world_ == this) {
                rb->depth_ = Depth(cur);
                bodiesSorted_ = false;
                rb->ReadPoseFromTransform();
            }
        }
        for (const auto& comp : components) {
            if (!comp->alive()) continue;
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || c->world_ != this) continue;
            // Already queued while its check is pending.
            if (!c->ownerCheck_) dirtyColliders_.push_back(c);
            c->ownerCheck_ = true;
            c->poseWritten_ = true;
            ScanNext(c);
            if (c->object_) {
                // Placed once before the next step or query, however often it moves until then.
                if (!c->placePending_) placePending_.push_back(c);
                c->placePending_ = true;
            } else if (c->body_ && c->body_->gameObject() != go) {
                c->body_->childPosesDirty_ = true;
            }
        }
    }
}

void PhysicsWorld::SyncStructure() {
    for (Collider* c : placePending_) {
        c->placePending_ = false;
        if (!c->object_) continue;
        c->PlaceObject();
        world_->updateSingleAabb(c->object_.get());
        WakeStatic(c->object_.get());
    }
    placePending_.clear();
    while (!dirtyColliders_.empty()) {
        std::vector<Collider*> dirty;
        dirty.swap(dirtyColliders_);
        // By creation, not by address: the attach order is a compound's child order, which its
        // inertia sums and contacts follow, and addresses differ from run to run.
        std::sort(dirty.begin(), dirty.end(), [](const Collider* a, const Collider* b) { return a->instanceId() < b->instanceId(); });
        dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
        for (Collider* c : dirty) {
            if (c->world_ != this || !c->ownerCheck_) continue;
            c->ownerCheck_ = false;
            AttachCollider(c);
        }
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->compoundDirty_) {
            rb->RebuildCompound();
        } else if (rb->childPosesDirty_) {
            rb->UpdateChildPoses();
        }
    }
}

void PhysicsWorld::ScanCollider(Collider* c, bool layersMoved) {
    if (c->trigger_ != c->isTrigger) {
        c->ownerCheck_ = true;
        dirtyColliders_.push_back(c);
    }
    if (c->shapeless_) return;
    // Only a transform write changes the scale; any field may change the rest.
    bool outdated = c->poseWritten_ ? c->ShapeOutdated() : !c->shape_ || c->KeyChanged();
    c->poseWritten_ = false;
    if (outdated) {
        if (c->object_) {
            RemoveObject(c->object_.get()); // before its old shape goes
            c->BuildIfNeeded(false);
            c->object_->setCollisionShape(c->shape_.get());
            c->PlaceObject();
            AddObject(c->object_.get(), c->layer_, false);
        } else if (c->body_) {
            c->body_->compoundDirty_ = true;
        }
    }
    if (c->object_) {
        c->ApplySurface();
        if (layersMoved && c->gameObject()->layer() != c->layer_) {
            c->layer_ = c->gameObject()->layer();
            AddObject(c->object_.get(), c->layer_, false);
        }
    }
}

void PhysicsWorld::VerifyUnscanned() {
    // A write through a pointer that was never handed out would go unseen: a few of the unread
    // colliders are compared each step, so such a write is reported and still applied.
    constexpr size_t PerStep = 4;
    for (size_t n = 0; n < PerStep && !colliders_.empty(); ++n) {
        if (verifyNext_ >= colliders_.size()) verifyNext_ = 0;
        Collider* c = colliders_[verifyNext_++];
        if (c->handedOut()) continue;
        bool surface = c->object_ && (!c->appliedSurface_ || c->Friction() != c->appliedFriction_ ||
                                      c->material.bounciness != c->appliedBounciness_);
        bool shape = !c->shapeless_ && (!c->shape_ || c->KeyChanged());
        if (c->trigger_ == c->isTrigger && !surface && !shape) continue;
        Log::Error(c->gameObject()->path() + ": " + c->typeName() +
                   " changed without being handed out by a lookup; read back a step late");
        c->HandOut();
    }
}

void PhysicsWorld::ScanNext(Collider* c) {
    if (c->scanPending_) return;
    c->scanPending_ = true;
    scanPending_.push_back(c);
}

void PhysicsWorld::SyncAll() {
    const bool layersMoved = layersGeneration_ != GameObject::layersGeneration();
    layersGeneration_ = GameObject::layersGeneration();
    const bool whole = layersMoved || handOuts_ != Component::handOuts();
    if (whole) {
        // Every collider, as it may have been handed out or moved to another layer. A level's
        // hundreds lie all over memory: each is fetched a few ahead of its turn, so the waits overlap.
        constexpr size_t Ahead = 8;
        constexpr size_t ColliderLines = 3; // (64-byte lines) from isTrigger to a box's size, not the vtable
        handOuts_ = Component::handOuts();
        handed_.clear();
        for (Collider* c : scanPending_) c->scanPending_ = false;
        scanPending_.clear();
        for (size_t i = 0; i < colliders_.size(); ++i) {
            if (i + Ahead < colliders_.size()) {
                const char* next = reinterpret_cast<const char*>(&colliders_[i + Ahead]->isTrigger);
                for (size_t line = 0; line < ColliderLines; ++line) __builtin_prefetch(next + 64 * line);
            }
            Collider* c = colliders_[i];
            if (c->handedOut()) handed_.push_back(c);
            ScanCollider(c, layersMoved);
        }
    } else {
        // The handed-out ones and the queued ones, in registration order as a whole scan would go.
        auto byRegistration = [](const Collider* a, const Collider* b) { return a->registration_ < b->registration_; };
        std::sort(scanPending_.begin(), scanPending_.end(), byRegistration);
        scanNow_.clear();
        std::set_union(handed_.begin(), handed_.end(), scanPending_.begin(), scanPending_.end(),
                       std::back_inserter(scanNow_), byRegistration);
        for (Collider* c : scanPending_) c->scanPending_ = false;
        scanPending_.clear();
        for (Collider* c : scanNow_) ScanCollider(c, false);
    }
    SyncStructure();
    if (!whole) VerifyUnscanned(); // once every collider is attached and built
    for (Rigidbody* rb : bodies_) {
        rb->ApplyFields();
        if (rb->body_ && !rb->compound_ && rb->colliders_.size() == 1) {
            rb->body_->setFriction(Friction(rb->colliders_[0]));
            rb->body_->setRestitution(rb->colliders_[0]->material.bounciness);
        }
        if (rb->body_ && layersMoved && rb->gameObject()->layer() != rb->layer_) {
            rb->layer_ = rb->gameObject()->layer();
            AddObject(rb->body_.get(), rb->layer_, true);
        }
    }
}

// ---- the step ----

void PhysicsWorld::SaveKinematicStates(float dt) {
    for (Rigidbody* rb : bodies_) {
        btRigidBody* body = rb->body_.get();
        if (body && body->getBroadphaseHandle() && body->getActivationState() != ISLAND_SLEEPING &&
            body->isKinematicObject()) {
            body->saveKinematicState(dt);
        }
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    SyncAll();
    if (!bodiesSorted_) {
        std::stable_sort(bodies_.begin(), bodies_.end(),
                         [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
        bodiesSorted_ = true;
    }

    // Wheels push their bodies before the bodies integrate; grouped per body in the order the
    // wheels joined, not by address, so every run steps them alike.
    std::vector<std::pair<Rigidbody*, std::vector<WheelCollider*>>> wheels;
    for (WheelCollider* w : wheels_) {
        if (!w->body_ || !w->isActiveAndEnabled()) continue;
        auto group = std::find_if(wheels.begin(), wheels.end(), [&](const auto& g) { return g.first == w->body_; });
        if (group == wheels.end()) group = wheels.insert(wheels.end(), {w->body_, {}});
        group->second.push_back(w);
    }
    for (auto& [rb, list] : wheels) {
        WheelCollider::ComputeSprungMasses(*rb, list);
        for (WheelCollider* w : list) w->Simulate(dt);
    }

    for (Rigidbody* rb : bodies_) rb->BeforeStep(dt, gravity);
    world_->stepSimulation(dt, 0, dt);
    btDbvt& resting = static_cast<btDbvtBroadphase*>(broadphase_.get())->m_sets[1];
    if (resting.m_leaves > 2 * builtRestingLeaves_ + MinRestingRebuild) {
        resting.optimizeTopDown();
        builtRestingLeaves_ = resting.m_leaves;
    }

    writingPoses_ = true;
    for (Rigidbody* rb : bodies_) rb->AfterStep();
    writingPoses_ = false;
    for (Rigidbody* rb : bodies_) {
        for (Collider* c : rb->triggers_) {
            if (!c->object_) continue;
            c->PlaceObject();
            world_->updateSingleAabb(c->object_.get());
        }
    }
    // Static colliders sleep, so sleeping bodies on them cost nothing; one that was added or moved
    // stays awake for a step, so the bodies resting on it find their contacts with it anew (those
    // that hooks wake, for the next step).
    std::swap(wokenStatics_, steppedStatics_);
    Contacts();
    for (btCollisionObject* o : steppedStatics_) o->setActivationState(ISLAND_SLEEPING);
    steppedStatics_.clear();
}

} // namespace tw
