#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collision.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace tw {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class WheelCollider;

// The one Bullet world of the game. Made on first use and plugged into Engine::physicsStep; made
// afresh after Engine::Reset() (the new engine has no physics step yet) or by Reset().
class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    // The world if one exists; never makes one (safe while the engine is torn down).
    static PhysicsWorld* Existing();
    // Drops the world: every registered component lets go of its Bullet objects.
    static void Reset();
    ~PhysicsWorld();

    btDiscreteDynamicsWorld& dynamics() { return *world_; }

    // One fixed step of dt (s): wheels, forces and drag, Bullet, poses back to transforms, contacts.
    void Step(float dt);
    // Brings Bullet up to date with added, removed and moved components (before queries).
    void SyncStructure();
    // For Bullet's step: the kinematic bodies' last poses, from our bodies rather than all objects.
    void SaveKinematicStates(float dt); // dt (s)

    Vector3 gravity{0, -9.81f, 0}; // (m/s²)
    bool queriesHitTriggers = true;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const;
    // Two bodies that never touch (a projectile and the vehicle that fired it); the pair lapses
    // when either body is destroyed.
    void IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore);
    bool BodiesCollide(const Rigidbody* a, const Rigidbody* b) const;

    // The collider behind a Bullet object (and compound child index), null for none.
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    Rigidbody* BodyOf(const btCollisionObject* object) const;
    // The one collider of an object that has exactly one, else null.
    Collider* SoleCollider(const btCollisionObject* object) const;

    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void ChildrenChanged(Rigidbody* rb); // its colliders must find their body again

    // Adds or re-adds an object so its pairs are found anew (layer and shape changes).
    void AddObject(btCollisionObject* object, int layer, bool body);
    void RemoveObject(btCollisionObject* object);

    size_t bodyCount() const { return bodies_.size(); }

    // User index 2 of our Bullet objects: what the user pointer is.
    static constexpr int KindCollider = 1;
    static constexpr int KindBody = 2;

private:
    PhysicsWorld();
    static void OnTransformWritten(Transform& t);
    void TransformWritten(Transform& t);
    void SyncAll();
    // Brings Bullet up to date with one collider's fields.
    void ScanCollider(Collider* c, bool layersMoved);
    // Queues a collider for the next step's scan, which otherwise reads only handed-out ones.
    void ScanNext(Collider* c);
    void VerifyUnscanned();
    void AttachCollider(Collider* c);
    void DetachCollider(Collider* c);
    void Contacts();
    void DropPairsOf(const Collider* c);
    void RefreshLayers(int a, int b);
    void WakeStatic(btCollisionObject* object);

    using PairKey = std::pair<uint64_t, uint64_t>; // the colliders' ids, lower first
    struct PairState {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool quiet = false;            // nobody listened when it was found: no points
        uint32_t first = 0, count = 0; // its contact points, seen from a, in the step's point list
        Vector3 impulseOnA;            // (N·s)
        Vector3 relativeVelocity;      // (m/s) b's minus a's
    };
    enum class Phase { Enter, Stay, Exit };
    void MergePairs();
    void Deliver(const PairState& p, Phase phase, const std::vector<ContactPoint>& points);
    // Whether the collider's object or its body's object has a component taking these hooks.
    bool Listened(Collider* c, bool trigger);
    static std::array<GameObject*, 2> Targets(const Collider* c);

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    // The registered bodies by the object they sit on: a collider finds its body without reading
    // every component of the objects above it (8,000 colliders on one object were quadratic).
    std::unordered_map<const GameObject*, std::vector<Rigidbody*>> bodiesOn_;
    std::vector<Collider*> dirtyColliders_;
    std::vector<Collider*> placePending_; // own objects moved by a transform write since the last sync
    std::vector<WheelCollider*> wheels_;           // registered wheels, in registration order
    // Only colliders game code was handed can have their fields written: those are read back
    // every step, the rest only when added, moved or reshaped (and a few each step, as a check).
    std::vector<Collider*> handed_;      // handed-out colliders, in registration order
    std::vector<Collider*> scanPending_; // the others to read at the next step
    std::vector<Collider*> scanNow_;     // this step's list, reused
    uint64_t handOuts_ = ~uint64_t{0};   // Component::handOuts() when handed_ was gathered
    uint64_t registrations_ = 0;
    size_t verifyNext_ = 0;              // where the check of unscanned colliders goes on
    std::vector<btCollisionObject*> wokenStatics_;   // awake until the end of the next step
    std::vector<btCollisionObject*> steppedStatics_; // awake until this step's contacts are found
    // The pairs touching after the last step, by key, and their points; the step before's are
    // kept beside them while its exits are delivered. All reused from step to step.
    std::vector<PairState> pairs_, lastPairs_;
    std::vector<ContactPoint> points_, lastPoints_;
    std::vector<std::pair<Ref<Rigidbody>, Ref<Rigidbody>>> ignoredBodies_; // few: live projectiles
    Collision view_; // what a collision hook is handed, refilled for each side
    bool delivering_ = false;                 // hooks are running
    std::vector<const Collider*> dropLater_;  // colliders whose pairs go once they have run
    std::array<uint32_t, 32> ignore_{}; // bit b of ignore_[a]: layers a and b do not collide
    uint64_t layersGeneration_ = 0; // GameObject::layersGeneration() when layers were last compared
    bool writingPoses_ = false;
    std::vector<Transform*> writtenStack_; // TransformWritten's walk, reused
    bool bodiesSorted_ = true;
    int builtRestingLeaves_ = 0; // resting proxies when their broadphase tree was last built whole

    friend class Physics;
    friend class Collider;
    friend class Rigidbody;
};

} // namespace tw
