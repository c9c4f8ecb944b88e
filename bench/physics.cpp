// One fixed physics step of 10, 100 and 1,000 boxes, through our layer and through bare Bullet with
// the same bodies and solver settings; prints how many times slower our layer is.
//
// Each case keeps both worlds alive and times them in turn, many rounds, which goes first
// alternating, so the machine's drift falls on both sides; the median ratio and its spread are
// printed. Arguments: a number of rounds (default 21), and words that pick cases by name
// ("resting/1000" that one, "listeners" every case with listeners).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f;            // (s)
constexpr int CollidingSteps = 100;    // a colliding round starts over, so its boxes keep colliding
constexpr int RestingSteps = 100;      // a resting round
constexpr int SettleSteps = 200;       // before resting rounds, as resting bodies are in a game
// Our materials average 0.6 and 0.6; Bullet multiplies, so each bare object gets the root.
const float BareFriction = std::sqrt(0.6f);
// Bullet's damping law (1 - d)^dt matched to our default angular drag of 0.05/s at this step.
const float BareAngularDamping = 1 - std::pow(1 + 0.05f * Dt, -1 / Dt);

// Where box i starts. Resting: one layer on the ground, apart. Colliding: pairs, the upper one
// dropped off-centre onto the lower, so they hit, topple and hit their neighbours.
Vector3 Start(int i, int n, bool colliding) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(colliding ? (n + 1) / 2 : n))));
    int cell = colliding ? i / 2 : i;
    float x = static_cast<float>(cell % side) * 1.6f, z = static_cast<float>(cell / side) * 1.6f;
    if (colliding && i % 2 == 1) return {x + 0.4f, 1.8f, z + 0.2f};
    return {x, 0.5f, z};
}

// A component that takes every contact hook, as a game's crash or sound behaviour would.
class Listener : public Behaviour {
public:
    int seen = 0;
    void OnCollisionEnter(const Collision& c) override { seen += c.contactCount(); }
    void OnCollisionStay(const Collision& c) override { seen += c.contactCount(); }
    void OnCollisionExit(const Collision&) override { ++seen; }
};

struct OurScene {
    std::vector<Rigidbody*> bodies;
    OurScene(int n, bool colliding, bool listeners) {
        Engine::Reset();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::Create("Box");
            go->transform().setPosition(Start(i, n, colliding));
            go->AddComponent<BoxCollider>();
            bodies.push_back(go->AddComponent<Rigidbody>());
            if (listeners) go->AddComponent<Listener>();
        }
        PhysicsWorld::Get().Step(Dt);
    }
    void Place(int n, bool colliding) {
        for (int i = 0; i < n; ++i) {
            Rigidbody* rb = bodies[static_cast<size_t>(i)];
            rb->transform()->SetPositionAndRotation(Start(i, n, colliding), Quaternion::identity());
            rb->setVelocity(Vector3::zero());
            rb->setAngularVelocity(Vector3::zero());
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
        world.getSolverInfo().m_numIterations = PhysicsWorld::Get().dynamics().getSolverInfo().m_numIterations;
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground->setFriction(BareFriction);
        world.addCollisionObject(ground.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < n; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            info.m_friction = BareFriction;
            info.m_angularDamping = BareAngularDamping;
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

// (s) per step over one round; colliding rounds start from the dropped pairs.
template <class Scene>
double Round(Scene& scene, int n, bool colliding) {
    int steps = colliding ? CollidingSteps : RestingSteps;
    if (colliding) scene.Place(n, colliding);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) scene.Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / steps;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Case {
    std::string name;
    int n;
    bool colliding, listeners;
};

void Measure(const Case& c, int rounds) {
    // The bare world reads our solver settings, so ours is made first.
    OurScene ours(c.n, c.colliding, c.listeners);
    BareScene bare(c.n, c.colliding);
    if (!c.colliding) {
        for (int i = 0; i < SettleSteps; ++i) {
            ours.Step();
            bare.Step();
        }
    }
    Round(ours, c.n, c.colliding); // warm both
    Round(bare, c.n, c.colliding);
    std::vector<double> ratios, oursTimes, bareTimes;
    for (int r = 0; r < rounds; ++r) {
        double a, b;
        if (r % 2 == 0) {
            a = Round(ours, c.n, c.colliding);
            b = Round(bare, c.n, c.colliding);
        } else {
            b = Round(bare, c.n, c.colliding);
            a = Round(ours, c.n, c.colliding);
        }
        oursTimes.push_back(a);
        bareTimes.push_back(b);
        ratios.push_back(a / b);
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    size_t q = sorted.size() / 4;
    std::printf("  %-28s ours %9.1f us  Bullet %9.1f us  ratio %.2fx  (middle half %.2f-%.2f, all %.2f-%.2f)\n",
                c.name.c_str(), Median(oursTimes) * 1e6, Median(bareTimes) * 1e6, Median(ratios), sorted[q],
                sorted[sorted.size() - 1 - q], sorted.front(), sorted.back());
    std::fflush(stdout);
}
} // namespace

TW_COMPONENT(Listener, Behaviour)

int main(int argc, char** argv) {
    int rounds = 21;
    std::vector<std::string> picks;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        long v = std::strtol(argv[i], &end, 10);
        if (end && *end == 0 && v > 0) {
            rounds = static_cast<int>(v);
        } else {
            picks.emplace_back(argv[i]);
        }
    }
    std::vector<Case> cases;
    for (bool listeners : {false, true}) {
        for (bool colliding : {false, true}) {
            for (int n : {10, 100, 1000}) {
                std::string name = std::string(colliding ? "colliding" : "resting") + "/" + std::to_string(n) +
                                   (listeners ? "/listeners" : "");
                cases.push_back({name, n, colliding, listeners});
            }
        }
    }
    std::printf("one %.2f s step, our layer / bare Bullet, median of %d interleaved rounds:\n", Dt, rounds);
    for (const Case& c : cases) {
        // A word that names a case picks that one; any other, the cases whose names hold it.
        bool picked = picks.empty() || std::any_of(picks.begin(), picks.end(), [&](const std::string& p) {
            bool exact = std::any_of(cases.begin(), cases.end(), [&](const Case& k) { return k.name == p; });
            return exact ? c.name == p : c.name.find(p) != std::string::npos;
        });
        if (picked) Measure(c, rounds);
    }
    return 0;
}
