/*
 * Flashes lens flares in turn and loops a siren, with one toggle for both. Start gathers the
 * flares, spaces their phases and makes the sound source; sirenswitch then flips On, and Update
 * animates the brightness while it holds. The engine hooks pass to turn_, which keeps the action
 * registered while the car is in play.
 */
#include "vehicles/PoliceLights.h"

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/LensFlare.h"

using namespace tw;

void PoliceLights::Reflect(FieldList<PoliceLights>& f) {
    f.Field("siren", &PoliceLights::siren)
        .Field("flares", &PoliceLights::flares)
        .Field("On", &PoliceLights::On)
        .Field("curve", &PoliceLights::curve)
        .Field("scale", &PoliceLights::scale)
        .Field("val", &PoliceLights::val);
}

TW_COMPONENT(PoliceLights, Behaviour)

void PoliceLights::RegisterEvents() {
    GameGUI::RegisterP("siren", [this](const Args& a) {
        if (GameManager::InPlay(*this)) sirenswitch(a);
    }, this);
}

void PoliceLights::Awake() {
    turn_.Watch();
    turn_.Check();
}

void PoliceLights::OnEnable() { turn_.Check(); }

void PoliceLights::OnDisable() { turn_.Leave(); }

void PoliceLights::OnDestroy() { turn_.Unwatch(); }

void PoliceLights::OnSceneLoaded(const Scene&) { turn_.Check(); }

void PoliceLights::Start() {
    flares.clear();
    for (LensFlare* f : gameObject()->GetComponentsInChildren<LensFlare>(true)) flares.push_back(f);
    // No flares: nothing to phase, and 1 / 0 would poison the brightness.
    if (!flares.empty()) scale = 1.0f / static_cast<float>(flares.size());
    ShowFlares(false);
    // Without a clip no source is made, and the toggle drives the flares alone.
    if (siren) {
        source = gameObject()->AddComponent<AudioSource>();
        source->setPlayOnAwake(false);
        source->setClip(siren);
        source->setLoop(true);
        if (On) source->Play();
    }
    turn_.Check();
}

void PoliceLights::Update() {
    if (!On) return;
    for (size_t i = 0; i < flares.size(); ++i) {
        // PingPong repeats every 2 units, so each flare cycles 1.5 times a second. Four flares
        // give a scale of 0.25 and offsets of 0, 0.5, 1 and 1.5, spread evenly over the cycle.
        if (flares[i]) flares[i]->brightness = Mathf::PingPong(Time::time() * 3 + 2 * static_cast<float>(i) * scale, 1);
    }
}

// The arguments are ignored: each call flips the state.
void PoliceLights::sirenswitch(const Args&) {
    On = !On;
    if (source) {
        if (On) {
            source->Play();
        } else {
            source->Stop();
        }
    }
    ShowFlares(On);
}

void PoliceLights::ShowFlares(bool on) {
    for (const Ref<LensFlare>& f : flares) {
        if (f) f->gameObject()->SetActive(on);
    }
}
