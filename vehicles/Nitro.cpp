/*
 * Pushes the parent body forward while the boost is on and keeps the child effects in step with
 * it. Set changes both together; the action reaches it only in play, and leaving play calls it
 * with false through turn_.
 */
#include "vehicles/Nitro.h"

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(Nitro, Behaviour)

void Nitro::Set(bool val) {
    // Inactive children are searched too: Set(false) deactivates them, and a later Set(true) must
    // still find the systems among them.
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        if (val) {
            ps->Play();
        } else {
            ps->Stop();
        }
        std::vector<Transform*> children = ps->transform()->children(); // activation hooks may reparent
        for (Transform* child : children) child->gameObject()->SetActive(val);
    }
    nitro = val;
}

void Nitro::changenitro(const Args& v) {
    if (v.empty() || !v[0].is<bool>() || !GameManager::InPlay(*this)) return;
    Set(v[0].AsBool());
}

void Nitro::RegisterEvents() {
    GameGUI::RegisterPAdd("nitro", [this](const Args& a) { changenitro(a); }, this);
}

void Nitro::Awake() {
    Set(false);
    turn_.Watch();
    turn_.Check();
}

void Nitro::OnEnable() { turn_.Check(); }

void Nitro::OnDisable() { turn_.Leave(); }

void Nitro::OnDestroy() { turn_.Unwatch(); }

void Nitro::OnSceneLoaded(const Scene&) { turn_.Check(); }

void Nitro::Start() {
    // Until this is found, FixedUpdate applies no force even with the boost on.
    rigid = gameObject()->GetComponentInParent<Rigidbody>();
    turn_.Check();
}

void Nitro::FixedUpdate() {
    if (!nitro || !rigid) return;
    rigid->AddForce(rigid->transform()->forward() * force * rigid->effectiveMass() * Time::fixedDeltaTime() * 75);
}
