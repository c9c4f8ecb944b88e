#include "vehicles/Nitro.h"

#include "core/GameGUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(Nitro, Behaviour)

void Nitro::Set(bool val) {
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
    if (v.empty() || !v[0].is<bool>()) return;
    Set(v[0].AsBool());
}

void Nitro::RegisterEvents() {
    // The adding form would run the boost twice if the entry we joined is still there.
    std::shared_ptr<GUIVal> entry = registered_.lock();
    if (entry && entry == GameGUI::GetVal("nitro")) return;
    GameGUI::RegisterPAdd("nitro", [this](const Args& a) { changenitro(a); }, this);
    registered_ = GameGUI::GetVal("nitro");
}

void Nitro::Awake() {
    Set(false);
    RegisterEvents();
}

void Nitro::OnSceneLoaded(const Scene&) { RegisterEvents(); }

void Nitro::Start() { rigid = gameObject()->GetComponentInParent<Rigidbody>(); }

void Nitro::FixedUpdate() {
    if (!nitro || !rigid) return;
    rigid->AddForce(rigid->transform()->forward() * force * rigid->effectiveMass() * Time::fixedDeltaTime() * 75);
}
