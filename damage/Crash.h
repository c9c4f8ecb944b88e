#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// On a compound body: contacts remove parts marked DestroyCollision and break off Breakable parts
// when the impact is hard.
class Crash : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Crash>& f) { f.Field("parts", &Crash::parts); }

    std::vector<tw::Ref<tw::GameObject>> parts; // released by Crashit()

    static constexpr float BreakImpulse = 5000; // (N·s) a contact must exceed it to break a part

    // Releases every entry of `parts` as a free body.
    void Crashit();
    // Detaches g and gives it a body if it has none.
    void CrashObj(tw::GameObject* g);

    void OnCollisionEnter(const tw::Collision& collision) override;
};
