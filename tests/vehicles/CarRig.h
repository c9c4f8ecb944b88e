/*
 * Builds a ground slab and a complete car directly in the engine's scene, so a test needs no scene
 * file. Car makes the root with its body box and centre of mass first, then adds each visible
 * wheel together with its collider to the car's wheel list. The accessors at the end index that
 * list and look up the root's Rigidbody, so they need a car built this way and depend on its wheel
 * order.
 */
#pragma once
// Cars built in code for the vehicle tests: a box body on four wheel colliders with visible wheels.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicles/SimpleLand.h"

namespace carrig {

constexpr float Dt = 0.02f; // (s) one fixed step per frame

inline tw::GameObject* Ground(float y = 0) {
    tw::GameObject* g = tw::GameObject::Create("Ground");
    // The slab is 1 m thick, so its centre lies 0.5 m below y and its top face is exactly at y.
    g->transform().setPosition({0, y - 0.5f, 0});
    g->AddComponent<tw::BoxCollider>()->size = {400, 1, 400};
    return g;
}

// A car of type T at `position`; its wheels at (±0.85, 0.35, ±1.3), the front ones steering.
template <class T>
T* Car(const tw::Vector3& position, bool gravity = true) {
    tw::GameObject* root = tw::GameObject::Create("Car");
    root->transform().setPosition(position);
    tw::GameObject* body = tw::GameObject::Create("Body");
    body->transform().SetParent(&root->transform(), false);
    body->transform().setLocalPosition({0, 0.6f, 0});
    body->AddComponent<tw::BoxCollider>()->size = {1.8f, 0.5f, 4};
    tw::GameObject* com = tw::GameObject::Create("com");
    com->transform().SetParent(&root->transform(), false);
    com->transform().setLocalPosition({0, 0.3f, 0});
    tw::GameObject* colliders = tw::GameObject::Create("Colliders");
    colliders->transform().SetParent(&root->transform(), false);
    auto* rb = root->AddComponent<tw::Rigidbody>();
    rb->mass = 900;
    rb->useGravity = gravity;
    T* car = root->AddComponent<T>();
    car->com = &com->transform();
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        // Gives the order front left, front right, rear left, rear right; index 2, for example, is
        // (-0.85, -1.3).
        float x = i % 2 ? 0.85f : -0.85f, z = i < 2 ? 1.3f : -1.3f;
        tw::GameObject* visible = tw::GameObject::Create(names[i]);
        visible->transform().SetParent(&root->transform(), false);
        visible->transform().setLocalPosition({x, 0.35f, z});
        tw::GameObject* wc = tw::GameObject::Create(names[i]);
        wc->transform().SetParent(&colliders->transform(), false);
        // Half the 0.25 m suspension distance above the visible wheel: 0.475 - 0.125 = 0.35.
        wc->transform().setLocalPosition({x, 0.475f, z});
        auto* collider = wc->AddComponent<tw::WheelCollider>();
        collider->radius = 0.35f;
        collider->suspensionDistance = 0.25f;
        SimpleLand::Wheel w;
        w.transform = &visible->transform();
        w.collider = collider;
        w.Steer = i < 2;
        car->wheels.push_back(w);
    }
    return car;
}

// Front and Rear return the left wheel of their axle, index 0 and 2.
inline tw::WheelCollider& Front(SimpleLand& car) { return *car.wheels[0].collider; }
inline tw::WheelCollider& Rear(SimpleLand& car) { return *car.wheels[2].collider; }
inline tw::Rigidbody& Body(SimpleLand& car) { return *car.GetComponent<tw::Rigidbody>(); }

} // namespace carrig
