/*
 * Fires a group of weapons one at a time and keeps a lock on something ahead of the vehicle. While
 * no target is held, physics steps cast a ray; a hit goes through setTarget to the weapons, which
 * give it to the missiles they launch. The immediate pass draws the marker and drops a lock it
 * cannot place on the screen, so the next physics step searches again. turn_ gates both the fire
 * buttons and the marker, and it is checked on waking, on enabling and after a scene load.
 */
#include "weapons/FuzeController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/ui/LocalizationTable.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/ImmediatePass.h"
#include "weapons/LockMarker.h"
#include "weapons/Weapon.h"

using namespace tw;

TW_COMPONENT(FuzeController, Behaviour)

void FuzeController::Reflect(FieldList<FuzeController>& f) {
    f.Field("weapones", &FuzeController::weapones)
        .Field("currfuze", &FuzeController::currfuze)
        .Field("lockedTexture", &FuzeController::lockedTexture)
        .Field("lockedTextureSize", &FuzeController::lockedTextureSize)
        .Field("_target", &FuzeController::target_)
        .Field("layermask", &FuzeController::layermask)
        .Field("fireButton", &FuzeController::fireButton)
        .Field("fireKey", &FuzeController::fireKey);
}

// Clearing first keeps a second call from listing a weapon twice. currfuze is left as it was and
// may now lie past the end, which Fire puts right before it indexes.
void FuzeController::Collect() {
    weapones.clear();
    for (Weapon* w : gameObject()->GetComponentsInChildren<Weapon>(false)) weapones.emplace_back(w);
}

void FuzeController::RegisterEvents() {
    GameGUI::RegisterP("firefuze", [this](const Args& a) { Fire(a); }, this);
    GameGUI::Register("firecool", [this] { return Value(CoolText(coolDown())); }, this);
}

void FuzeController::Awake() {
    Collect();
    const int bot = Layers::NameToLayer("Bot");
    // An unknown layer gives a negative index, which must not be shifted by; the mask then stays 0
    // and FixedUpdate casts no ray. Layer 8, for instance, would give 1 << 8 = 256.
    layermask = bot < 0 ? 0 : 1 << bot;
    turn_.Watch();
    turn_.Check();
}

// A vehicle carried into a new scene finds the registry emptied by that scene's game manager.
void FuzeController::OnSceneLoaded(const Scene&) { turn_.Check(); }

void FuzeController::OnEnable() {
    turn_.Check();
    ImmediatePass::Add(this, [this] {
        LockMarker m;
        // inPlay comes first because LockPass can clear the lock: a vehicle out of play neither
        // draws nor loses its target here.
        if (turn_.inPlay() && LockPass(m)) m.Draw();
    });
}

void FuzeController::OnDisable() {
    ImmediatePass::Remove(this);
    turn_.Leave();
}

void FuzeController::OnDestroy() { turn_.Unwatch(); }

void FuzeController::setTarget(Transform* t) {
    target_ = t;
    if (!t) return;
    for (const Ref<Weapon>& w : weapones) {
        if (w) w->target = t->gameObject();
    }
}

void FuzeController::Fire(const Args&) {
    // A destroyed weapon is passed over by collecting the weapons again, once: a second gap in the
    // same call means the list holds nothing that can fire.
    bool collected = false;
    while (!weapones.empty()) {
        // With three weapons currfuze goes 0, 1, 2 and stands at 3 after the third shot; the next
        // call wraps it to 0. The same test covers a list that has shrunk.
        if (currfuze >= static_cast<int>(weapones.size()) || currfuze < 0) currfuze = 0;
        if (Weapon* w = weapones[static_cast<size_t>(currfuze)].get()) {
            w->Fire();
            // Weapon::Fire reports nothing back, so the turn passes on even if this weapon was
            // still cooling down.
            ++currfuze;
            return;
        }
        if (collected) return;
        Collect();
        collected = true;
    }
}

float FuzeController::coolDown() const {
    float most = 0;
    for (const Ref<Weapon>& w : weapones) {
        if (w) most = std::max(most, w->coolDown());
    }
    return most;
}

std::string FuzeController::CoolText(float seconds) {
    // The words come from the language table; the scene shows them every frame, so no asker.
    auto word = [](const char* key) { return tw::LocalizationTable::Get(nullptr, key).value_or(key); };
    // Written as a negated comparison so that NaN also reads as ready.
    if (!(seconds > 0)) return word("READY");
    // Up to the next tenth: a weapon not yet ready never reads 0.0. to_chars keeps the point
    // whatever the locale.
    const float tenths = std::ceil(seconds * 10) / 10;
    char num[32];
    // 2.34 s becomes ceil(23.4) / 10 = 2.4. to_chars writes no terminating zero, hence the string
    // built from the two pointers.
    auto end = std::to_chars(num, num + sizeof num, tenths, std::chars_format::fixed, 1).ptr;
    return word("RELOAD") + " " + std::string(num, end);
}

void FuzeController::Update() {
    const bool pressed = (!fireButton.empty() && CrossInput::GetButtonDown(fireButton)) ||
                         (!fireKey.empty() && Input::GetButtonDown(fireKey));
    if (pressed && turn_.inPlay()) Fire();
}

void FuzeController::FixedUpdate() {
    // A held lock is kept without a new ray, even if something else comes between.
    if (target_ || layermask == 0) return;
    RaycastHit h;
    if (Physics::Raycast(transform()->position(), transform()->forward(), h, LockRange, layermask)) {
        hit = h;
        if (GameObject* g = Weapon::HitObject(h)) setTarget(&g->transform());
    }
}

bool FuzeController::LockPass(LockMarker& out) {
    if (!target_ || lockedTexture.empty()) return false;
    const Vector3 at = target_->position();
    const float d = Vector3::Distance(transform()->position(), at);
    // At 500 m the scale is 500 / 2000 * 0.9 + 0.1 = 0.325, so a 128 px image is drawn 41.6 px
    // wide.
    if (LockMarker::Place(*transform(), at, LockMarker::Scale(d, MarkerRange), lockedTextureSize, out)) return true;
    setTarget(nullptr);
    return false;
}
