#pragma once
// Aircraft built in code for the aircraft tests: a body with one box collider and the flight
// component beside it, high above an empty world unless a test lays ground.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace aircraftrig {

constexpr float Dt = 0.02f; // (s) one fixed step per frame
constexpr float G = 9.81f;  // (m/s²)

inline void Fresh() {
    tw::Engine::Reset();
    GameGUI::Clear();
    CrossInput::axisn = {};
    CrossInput::axis.clear();
}

inline void Frames(int n) { tw::Engine::Get().RunFrames(n, Dt); }

// A craft of type T, `mass` kg, in a 2 x 1 x 3 m box; without a rigid body when `body` is false.
template <class T>
T* Craft(const tw::Vector3& position, float mass = 500, bool body = true) {
    tw::GameObject* root = tw::GameObject::Create("Craft");
    root->transform().setPosition(position);
    root->AddComponent<tw::BoxCollider>()->size = {2, 1, 3};
    if (body) {
        auto* rb = root->AddComponent<tw::Rigidbody>();
        rb->mass = mass;
        rb->angularDrag = 0.5f;
    }
    return root->AddComponent<T>();
}

inline tw::Rigidbody& Body(tw::Component& c) { return *c.GetComponent<tw::Rigidbody>(); }

// How many lines of `log` hold `text`.
inline int Count(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

} // namespace aircraftrig
