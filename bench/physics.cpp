// One fixed physics step of 10, 100 and 1,000 boxes, through our layer and through bare Bullet with
// the same bodies; prints how many times slower our layer is. Then what one wheel's ray costs.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f;
constexpr int Restart = 100; // colliding runs start over every this many steps, so they keep colliding

// Where box i starts. Resting: one layer on the ground, apart. Colliding: pairs, the upper one
// dropped off-centre onto the lower, so they hit, topple and hit their neighbours.
Vector3 Start(int i, int n, bool colliding) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(colliding ? (n + 1) / 2 : n))));
    int cell = colliding ? i / 2 : i;
    float x = static_cast<float>(cell % side) * 1.6f, z = static_cast<float>(cell / side) * 1.6f;
    if (colliding && i % 2 == 1) return {x + 0.4f, 1.8f, z + 0.2f};
    return {x, 0.5f, z};
}

struct OurScene {
    std::vector<Rigidbody*> bodies;
    OurScene(int n, bool colliding) {
        Engine::Reset();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::Create("Box");
            go->transform().setPosition(Start(i, n, colliding));
            go->AddComponent<BoxCollider>();
            bodies.push_back(go->AddComponent<Rigidbody>());
        }
        PhysicsWorld::Get().Step(Dt);
    }
    void Place(int n, bool colliding) {
        for (int i = 0; i < n; ++i) {
            bodies[static_cast<size_t>(i)]->transform()->SetPositionAndRotation(Start(i, n, colliding), Quaternion::identity());
            bodies[static_cast<size_t>(i)]->setVelocity(Vector3::zero());
            bodies[static_cast<size_t>(i)]->setAngularVelocity(Vector3::zero());
        }
    }
    void Step() { PhysicsWorld::Get().Step(Dt); }
};

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(500, 0.5f, 500)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::unique_ptr<btCollisionObject> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    BareScene(int n, bool colliding) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < n; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.1f, 0.1f);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        Place(n, colliding);
        world.stepSimulation(Dt, 0, Dt);
    }
    void Place(int n, bool colliding) {
        for (int i = 0; i < n; ++i) {
            Vector3 p = Start(i, n, colliding);
            btRigidBody& b = *bodies[static_cast<size_t>(i)];
            b.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.activate(true);
        }
    }
    void Step() { world.stepSimulation(Dt, 0, Dt); }
};

template <class Scene>
void Run(benchmark::State& state, bool colliding) {
    int n = static_cast<int>(state.range(0));
    Scene scene(n, colliding);
    if (!colliding) {
        for (int i = 0; i < 200; ++i) scene.Step(); // settled, as resting bodies are in a game
    }
    int steps = 0;
    for (auto _ : state) {
        if (colliding && ++steps % Restart == 0) {
            state.PauseTiming();
            scene.Place(n, colliding);
            state.ResumeTiming();
        }
        scene.Step();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void OursResting(benchmark::State& s) { Run<OurScene>(s, false); }
void BulletResting(benchmark::State& s) { Run<BareScene>(s, false); }
void OursColliding(benchmark::State& s) { Run<OurScene>(s, true); }
void BulletColliding(benchmark::State& s) { Run<BareScene>(s, true); }

BENCHMARK(OursResting)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletResting)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursColliding)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletColliding)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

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

// Keeps every run's time per step so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perStep; // (ns) by run name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations > 0) perStep[r.benchmark_name()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nour layer / bare Bullet, one fixed step:\n");
    for (const char* kind : {"Resting", "Colliding"}) {
        for (int n : {10, 100, 1000}) {
            std::string ours = std::string("Ours") + kind + "/" + std::to_string(n);
            std::string bare = std::string("Bullet") + kind + "/" + std::to_string(n);
            if (reporter.perStep.count(ours) && reporter.perStep.count(bare) && reporter.perStep[bare] > 0) {
                std::printf("  %-9s %5d bodies: %.2fx\n", kind, n, reporter.perStep[ours] / reporter.perStep[bare]);
            }
        }
    }
    const std::string sub = "BareRay/SubSimplex";
    for (const char* other : {"BareRay/Gjk", "BareRay/Exact"}) {
        if (reporter.perStep.count(sub) && reporter.perStep.count(other) && reporter.perStep[sub] > 0) {
            std::printf("%s / Bullet's default ray onto the 600 m ground: %.2fx\n", other,
                        reporter.perStep[other] / reporter.perStep[sub]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
