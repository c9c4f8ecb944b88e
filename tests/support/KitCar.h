#pragma once
// Kit cars built in code for the driving-kit and car-input tests: a 1,300 kg body on four wheel
// colliders with drawn wheels, and a flat strip of ground.
#include <string>

#include "platform/drive/VehicleController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace kitcar {
using namespace tw;

constexpr float Dt = 0.02f; // (s) one fixed step per frame

inline void Frames(int n) { Engine::Get().RunFrames(n, Dt); }

// A strip of 200 m tiles from z = -length/2 to +length/2 (m): ray tests on one huge box are coarse.
inline void Ground(float length = 400) {
    constexpr float Tile = 200; // (m)
    for (float z = -length / 2; z < length / 2; z += Tile) {
        GameObject* g = GameObject::Create("Ground");
        g->transform().setPosition({0, -0.5f, z + Tile / 2});
        g->AddComponent<BoxCollider>()->size = {Tile, 1, Tile};
    }
}

// A 1,300 kg hatchback in code: wheels at (±0.75, 0.41, +1.25 / -1.3), radius 0.31 m, 0.2 m travel.
// `drive` picks the driven wheels: 'F' front, 'R' rear, 'A' all.
inline VehicleController* Car(const Vector3& position, char drive = 'F', bool gravity = true) {
    GameObject* root = GameObject::Create("Car");
    root->transform().setPosition(position);
    GameObject* body = GameObject::Create("Body");
    body->transform().SetParent(&root->transform(), false);
    body->transform().setLocalPosition({0, 0.65f, 0});
    body->AddComponent<BoxCollider>()->size = {1.7f, 0.6f, 3.9f};
    auto* rb = root->AddComponent<Rigidbody>();
    rb->mass = 1300;
    rb->useGravity = gravity;
    rb->centerOfMass = {0, 0.45f, 0.2f};
    auto* car = root->AddComponent<VehicleController>();
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        bool front = i < 2;
        GameObject* visual = GameObject::Create(names[i]);
        visual->transform().SetParent(&root->transform(), false);
        GameObject* wc = GameObject::Create(std::string(names[i]) + "Collider");
        wc->transform().SetParent(&root->transform(), false);
        wc->transform().setLocalPosition({i % 2 ? 0.75f : -0.75f, 0.41f, front ? 1.25f : -1.3f});
        auto* collider = wc->AddComponent<WheelCollider>();
        collider->radius = 0.31f;
        collider->suspensionDistance = 0.2f;
        collider->suspensionSpring = {32000, 3000, 0.5f};
        VehicleController::Wheel w;
        w.collider = collider;
        w.visual = &visual->transform();
        w.steer = front;
        w.drive = drive == 'A' || (drive == 'F') == front;
        car->wheels.push_back(w);
    }
    return car;
}

inline WheelCollider& W(VehicleController& car, int i) { return *car.wheels[static_cast<size_t>(i)].collider; }
inline Rigidbody& Body(VehicleController& car) { return *car.GetComponent<Rigidbody>(); }

} // namespace kitcar
