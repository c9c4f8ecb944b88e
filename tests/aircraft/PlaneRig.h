#pragma once
// Aeroplanes built in code for the aircraft tests: a box fuselage and wing on a rigid body with a
// Flylay, and a pilot that sends fixed inputs every physics step.
#include "aircraft/Flylay.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace planerig {

constexpr float Dt = 0.02f; // (s) one fixed step per frame

// Sends the same five inputs to the Flylay on its object every physics step.
class FixedPilot : public tw::Behaviour {
public:
    float roll = 0, pitch = 0, yaw = 0, throttle = 0;
    bool airBrakes = false;
    void FixedUpdate() override {
        if (auto* plane = GetComponent<Flylay>()) plane->Move(roll, pitch, yaw, throttle, airBrakes);
    }
};

inline tw::GameObject* Ground(float y = 0) {
    tw::GameObject* g = tw::GameObject::Create("Ground");
    g->transform().setPosition({0, y - 0.5f, 0});
    g->AddComponent<tw::BoxCollider>()->size = {4000, 1, 4000};
    return g;
}

// A 250 kg aeroplane with the flight model's defaults at `position`: fuselage 7 m long, wing 10 m wide, centre of mass on the wing.
inline tw::GameObject* Plane(const tw::Vector3& position, bool gravity = true, float drag = 0.05f,
                             float angularDrag = 0.6f) {
    tw::GameObject* root = tw::GameObject::Create("Plane");
    root->transform().setPosition(position);
    auto* fuselage = root->AddComponent<tw::BoxCollider>();
    fuselage->size = {1.1f, 1.1f, 7};
    tw::GameObject* wing = tw::GameObject::Create("Wing");
    wing->transform().SetParent(&root->transform(), false);
    wing->AddComponent<tw::BoxCollider>()->size = {10, 0.16f, 1.7f};
    auto* rb = root->AddComponent<tw::Rigidbody>();
    rb->mass = 250;
    rb->drag = drag;
    rb->angularDrag = angularDrag;
    rb->useGravity = gravity;
    root->AddComponent<Flylay>();
    return root;
}

// The airfield's aeroplane: 400 kg, 10 kN of thrust at full throttle, little angular drag.
inline tw::GameObject* Trainer(const tw::Vector3& position, bool gravity = true) {
    tw::GameObject* root = Plane(position, gravity, 0.05f, 0.05f);
    root->GetComponent<tw::Rigidbody>()->mass = 400;
    root->GetComponent<Flylay>()->m_MaxEnginePower = 20;
    return root;
}

inline Flylay& FlightOf(tw::GameObject* go) { return *go->GetComponent<Flylay>(); }
inline tw::Rigidbody& BodyOf(tw::GameObject* go) { return *go->GetComponent<tw::Rigidbody>(); }

} // namespace planerig
