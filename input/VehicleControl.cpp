/*
 * Update caches what Wanted finds in the player's object tree and makes the control's active state
 * follow it.
 */
#include "input/VehicleControl.h"

#include <functional>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"

using namespace tw;

void VehicleControl::Reflect(FieldList<VehicleControl>& f) {
    f.Field("control", &VehicleControl::control).Field("needs", &VehicleControl::needs);
}

bool VehicleControl::Wanted() const {
    GameManager* gm = GameManager::instance.get();
    GameObject* player = gm ? gm->player.get() : nullptr;
    if (!player) return false;
    // A std::function because the search calls itself by name for the children; it stops at the
    // first match. With needs empty nothing matches, so the control is hidden.
    std::function<bool(GameObject&)> has = [&](GameObject& go) {
        for (const std::string& type : needs) {
            if (go.GetComponent(type)) return true;
        }
        for (int i = 0; i < go.transform().childCount(); ++i) {
            if (has(*go.transform().GetChild(i)->gameObject())) return true;
        }
        return false;
    };
    return has(*player);
}

void VehicleControl::Update() {
    if (!control) return;
    // Until the scene has placed its player the panel stays as the scene drew it.
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->player) return;
    const int64_t frame = Time::frameCount();
    // The last test covers a frame counter that went backwards. With the last walk at frame 100,
    // the same player is walked again at 115.
    if (gm->player->instanceId() != seenPlayer_ || frame - seenFrame_ >= kRecheckFrames || frame < seenFrame_) {
        seenPlayer_ = gm->player->instanceId();
        seenFrame_ = frame;
        want_ = Wanted();
    }
    if (control->activeSelf() != want_) control->SetActive(want_);
}

TW_COMPONENT(VehicleControl, Behaviour)
