#include "vehicles/KanatController.h"

#include <nlohmann/json.hpp>

#include "aircraft/Aircraft.h"
#include "core/GameGUI.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "vehicles/TransformingCar.h"

using namespace tw;

namespace {
constexpr size_t kStaged = 3; // a cover and two wings

// Plays a clip towards its start. A clip resting there already stays: played from its other end it
// would flash open and fire its opening events.
void Fold(Animation& a) {
    AnimationState* s = a.state();
    if (!s) return;
    s->speed = -1;
    if (!s->isPlaying() && s->normalizedTime() > 0) a.Play();
}

void Unfold(Animation& a) {
    AnimationState* s = a.state();
    if (!s) return;
    s->speed = 1;
    if (!s->isPlaying()) a.Play();
}

bool Playing(const Ref<Animation>& a) {
    AnimationState* s = a ? a->state() : nullptr;
    return s && s->isPlaying();
}
} // namespace

void KanatController::Reflect(FieldList<KanatController>& f) {
    f.Field("legacy", &KanatController::legacy)
        .Field("inverse", &KanatController::inverse)
        .Field("times", &KanatController::times)
        .Message("OpenWings", &KanatController::OpenWings)
        .Message("CloseWings", &KanatController::CloseWings);
}

TW_COMPONENT(KanatController, Behaviour)

void KanatController::Awake() {
    turn_.Watch();
    turn_.Check();
}

void KanatController::Collect() {
    if (collected_) return;
    collected_ = true;
    for (Animator* a : gameObject()->GetComponentsInChildren<Animator>(true)) anim.emplace_back(a);
    for (Animation* a : gameObject()->GetComponentsInChildren<Animation>(true)) anims.emplace_back(a);
}

void KanatController::Start() {
    Collect();
    // Every clip rests at its folded end, unless a request came first (the garage's selector opens
    // a car's wings as it shows it): resting them now would leave the cover shut under open wings.
    for (const Ref<Animation>& a : anims) {
        AnimationState* s = a && !asked_ ? a->state() : nullptr;
        if (!s) continue;
        s->setNormalizedTime(inverse ? 1.0f : 0.0f);
        s->speed = inverse ? 1.0f : -1.0f;
        a->Play();
    }
    turn_.Check();
}

void KanatController::OnEnable() { turn_.Check(); }
void KanatController::OnDisable() { turn_.Leave(); }
void KanatController::OnDestroy() { turn_.Unwatch(); }
void KanatController::OnSceneLoaded(const Scene&) {
    // The new scene's manager emptied the registry: a carried vehicle starts it on its wheels.
    bool fresh = !GameGUI::Holds("setwings", *this);
    turn_.Check();
    if (fresh && turn_.inPlay() && open_) SetWings(false);
}

void KanatController::RegisterEvents() {
    GameGUI::RegisterPAdd("setwings", [this](const Args& a) { setwings(a); }, this);
}

void KanatController::setwings(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) SetWings(*b);
}

void KanatController::SetWings(bool b) {
    Collect();
    asked_ = true;
    open_ = b;
    bool o = inverse ? !b : b;
    valx = o;
    for (const Ref<Animator>& a : anim) {
        if (a) a->SetBool("open", o);
    }
    // Only the latest request's second stage may run: an older one would unfold or fold the
    // wings out of turn while the first stage is still on its way.
    StopRoutine(opening_);
    StopRoutine(coco);
    if (anims.size() != kStaged) {
        for (const Ref<Animation>& a : anims) {
            if (!a) continue;
            if (o) {
                Unfold(*a);
            } else {
                Fold(*a);
            }
        }
        // By the request, not the clips' direction: opening inverse clips must not switch it off.
        SwitchKit(b);
        return;
    }
    for (const Ref<Animation>& a : anims) {
        if (!a || !a->state()) return;
    }
    AnimationState& cover = *anims[0]->state();
    if (o) {
        cover.speed = 1;
        if (!Playing(anims[0]) && !Playing(anims[1])) anims[0]->Play();
        opening_ = StartRoutine(Acsonra(cover.length() - cover.time()));
        return;
    }
    // The wings fold first; the cover follows once they are in (the time left playing backwards).
    float left = 0;
    for (size_t i = 1; i < kStaged; ++i) {
        AnimationState& wing = *anims[i]->state();
        wing.speed = -1;
        left = wing.time();
        if (!wing.isPlaying() && !Playing(anims[0]) && wing.normalizedTime() > 0) anims[i]->Play();
    }
    coco = StartRoutine(Acsonra2(left));
}

Routine KanatController::Acsonra(float wait) {
    co_await Wait{wait};
    if (!valx) co_return;
    for (size_t i = 1; i < anims.size(); ++i) {
        if (anims[i]) Unfold(*anims[i]);
    }
}

Routine KanatController::Acsonra2(float wait) {
    co_await Wait{wait};
    if (valx || !anims[0]) co_return;
    Fold(*anims[0]);
}

void KanatController::SwitchKit(bool on) {
    if (legacy) return;
    Aircraft* kit = gameObject()->GetComponentInParent<Aircraft>();
    if (!kit) return;
    if (on) {
        kit->EnableAircraft();
    } else {
        kit->DisableAirCraft();
    }
}

void KanatController::OpenWings(const Value&) {
    for (const Ref<Animator>& a : anim) {
        if (a) a->SetBool("open", true);
    }
    SwitchKit(true);
}

void KanatController::CloseWings(const Value&) {
    for (const Ref<Animator>& a : anim) {
        if (a) a->SetBool("open", false);
    }
    for (const Ref<Animation>& a : anims) {
        if (a) Fold(*a);
    }
    SwitchKit(false);
}

void KanatController::DumpState(nlohmann::json& object) const {
    nlohmann::json clips = nlohmann::json::array();
    for (const Ref<Animation>& a : anims) {
        AnimationState* s = a ? a->state() : nullptr;
        clips.push_back(NiceNumber(s ? s->normalizedTime() : 0.0f));
    }
    object["wings"] = {{"valx", valx}, {"clips", clips}};
}
