// What one wheel's ray costs on a 600 m ground box, and whether it finds the ground.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f; // (s)

// One ray 0.6 m straight down from 0.35 m above a 600 m ground box, as a wheel casts it, at spots
// spread over the ground: Bullet's default convex ray, its GJK ray, the exact ray every query of ours
// uses, and Physics::Raycast itself (its filtering and sorting included). "hit" is the share of rays
// that found the ground: all of them should.
struct RayGround {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape shape{btVector3(300, 0.5f, 300)};
    btCollisionObject ground;
    RayGround() {
        ground.setCollisionShape(&shape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground);
    }
};

Vector3 RaySpot(int i) { return {static_cast<float>(i % 97) * 3.1f - 150, 0.35f, static_cast<float>(i % 89) * 3.3f - 145}; }

// `exact`: through ExactRayTest (the box cut by its slabs), else Bullet's rayTest with `flags`.
void BareRay(benchmark::State& state, unsigned flags, bool exact) {
    RayGround scene;
    int i = 0, hits = 0;
    for (auto _ : state) {
        Vector3 p = RaySpot(i++);
        btVector3 from(p.x, p.y, p.z), to(p.x, p.y - 0.6f, p.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = flags;
        if (exact) {
            ExactRayTest(scene.world, from, to, cb);
        } else {
            scene.world.rayTest(from, to, cb);
        }
        hits += cb.hasHit();
    }
    state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BareRay, SubSimplex, static_cast<unsigned>(btTriangleRaycastCallback::kF_FilterBackfaces), false);
BENCHMARK_CAPTURE(BareRay, Gjk, RayFlags, false);
BENCHMARK_CAPTURE(BareRay, Exact, RayFlags, true);

void OursRay(benchmark::State& state) {
    Engine::Reset();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {600, 1, 600};
    PhysicsWorld::Get().Step(Dt);
    int i = 0, hits = 0;
    for (auto _ : state) hits += Physics::Raycast(RaySpot(i++), {0, -1, 0}, 0.6f);
    state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OursRay);

} // namespace

BENCHMARK_MAIN();
