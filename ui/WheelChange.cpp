#include "ui/WheelChange.h"

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/Money.h"
#include "core/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/settings/Settings.h"

using namespace tw;

TW_COMPONENT(WheelChange, Behaviour)

WheelChange* WheelChange::OfPlayer() {
    GameObject* player = GameManager::GetPlayer();
    return player ? player->GetComponentInChildren<WheelChange>(true) : nullptr;
}

void WheelChange::Awake() {
    RegisterBuy();
    // The most recently created vehicle holds the action; when it is not the player (a rival
    // created later), the player's changer takes it back as it becomes the player.
    GameManager::PlayerChanged.Subscribe(
        [this](GameObject* player) {
            if (player && player->GetComponentInChildren<WheelChange>(true) == this) RegisterBuy();
        },
        this);
}

void WheelChange::RegisterBuy() {
    GameGUI::RegisterP(
        "buywheel",
        [](const Args&) {
            if (WheelChange* w = OfPlayer()) {
                w->buywheel();
            } else {
                Log::Warning("buywheel: the player has no wheel changer; nothing bought");
            }
        },
        this);
}

void WheelChange::OnSceneLoaded(const Scene&) { RegisterBuy(); }

void WheelChange::OnDestroy() {
    WheelChange* player = OfPlayer();
    if (player && player != this) player->RegisterBuy();
}

void WheelChange::Start() { change(Settings::GetInt("pwh", 0)); }

std::string WheelChange::OwnerName() const {
    // The engine keeps a template's name on its copies; content made elsewhere may still carry a
    // copy mark, which must not make a bought wheel belong to one copy only.
    static const std::string mark = "(Clone)";
    std::string name = gameObject()->name;
    for (;;) {
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.size() < mark.size() || name.compare(name.size() - mark.size(), mark.size(), mark) != 0) break;
        name.erase(name.size() - mark.size());
    }
    return name;
}

std::string WheelChange::OwnershipKey(int n) const { return "mw" + OwnerName() + std::to_string(n); }

bool WheelChange::Owns(int n) const { return IsModel(n) && Settings::GetInt(OwnershipKey(n), 0) != 0; }

GameObject* WheelChange::mounted(size_t i) const { return i < mounted_.size() ? mounted_[i].get() : nullptr; }

void WheelChange::Remember(int n) {
    Settings::SetInt("pwh", n);
    if (!Settings::Save()) Log::Error("WheelChange: the chosen wheel could not be saved");
}

void WheelChange::ShowStock(Transform& mount, bool show) {
    // The stock mesh is the mount's own renderer, or, when the mount is a bare pivot, the
    // renderers below it (the tyre of the car templates).
    std::vector<MeshRenderer*> stock;
    if (MeshRenderer* own = mount.gameObject()->GetComponent<MeshRenderer>()) {
        stock.push_back(own);
    } else {
        stock = mount.gameObject()->GetComponentsInChildren<MeshRenderer>(true);
    }
    for (MeshRenderer* r : stock) r->setEnabled(show);
}

void WheelChange::change(int w) {
    int model = w;
    if (model != 0 && !IsModel(model)) {
        Log::Warning("WheelChange on \"" + gameObject()->path() + "\": wheel " + std::to_string(w) + " is not one of its " +
                     std::to_string(Molds.size()) + " wheel models; stock wheels");
        model = 0;
    } else if (model != 0 && !Molds[model - 1].mold) {
        Log::Error("WheelChange on \"" + gameObject()->path() + "\": Molds[" + std::to_string(model - 1) +
                   "].mold is not set; stock wheels");
        model = 0;
    }
    currentwheel = model;
    mounted_.resize(wheels.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
        const WheelF& f = wheels[i];
        Transform* mount = f.obj.get();
        if (!mount) {
            Log::Error("WheelChange on \"" + gameObject()->path() + "\": wheels[" + std::to_string(i) +
                       "].obj is not set; that mount is skipped");
            continue;
        }
        if (GameObject* old = mounted_[i].get()) Destroy(old);
        mounted_[i].reset();
        ShowStock(*mount, model == 0);
        if (model == 0) continue;
        GameObject* copy = Instantiate(*Molds[model - 1].mold, mount);
        Transform& t = copy->transform();
        if (f.scale != 0) t.setLocalScale(Vector3(f.scale, f.scale, f.scale));
        t.setLocalPosition(Vector3::zero());
        t.setLocalRotation(Quaternion::Euler(0, f.side ? 180 - f.rot : f.rot, 0));
        mounted_[i] = copy;
    }
    // A number this vehicle does not have is not a choice of the player's: "pwh" stays.
    if (model != w) return;
    if (model == 0) {
        Remember(0);
    } else if (Owns(model)) {
        Remember(model);
    }
}

void WheelChange::buywheel() {
    if (currentwheel == 0 || !IsModel(currentwheel) || Owns(currentwheel)) return;
    int price = Molds[currentwheel - 1].price;
    if (price < 0) {
        Log::Error("WheelChange on \"" + gameObject()->path() + "\": Molds[" + std::to_string(currentwheel - 1) +
                   "].price " + std::to_string(price) + " is below 0; not sold");
        return;
    }
    if (!Money::RemMoney(price, OwnershipKey(currentwheel))) {
        NavigationManager::SetActive("insufficent", true);
        return;
    }
    Remember(currentwheel);
}
