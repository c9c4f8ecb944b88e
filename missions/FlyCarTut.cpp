/*
 * Moves the player through three overlay hints. Start stops early when the tutorial is done, lacks
 * its hints or does not suit the car; otherwise it hooks into "setwings", whose report swaps the
 * first hint for the second. Update then polls the axes for the last two steps, and the active
 * state of the hints is the only record of progress.
 */
#include "missions/FlyCarTut.h"

#include <string>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

using namespace tw;

TW_COMPONENT(FlyCarTut, Behaviour)

void FlyCarTut::Start() {
    if (Settings::GetInt("tutdone", 0) == 1) {
        Destroy(gameObject());
        return;
    }
    if (transform()->childCount() < 3) {
        Log::Error("FlyCarTut on \"" + gameObject()->path() + "\": needs its three hints as children, has " +
                   std::to_string(transform()->childCount()));
        setEnabled(false);
        return;
    }
    // Only a car that answers "setwings" can follow the hints; for any other the overlay stays
    // hidden (and not done, so it shows once a flying car is driven).
    if (!GameGUI::GetVal("setwings")) {
        gameObject()->SetActive(false);
        return;
    }
    GameGUI::RegisterPAdd("setwings", [this](const Args& o) { setwing(o); }, this);
    c2 = transform()->GetChild(1)->gameObject();
    c3 = transform()->GetChild(2)->gameObject();
}

void FlyCarTut::setwing(const Args& o) {
    // Folding the wings, or a report that arrives once the first hint is hidden, changes nothing,
    // so toggling the wings cannot bring the second hint back.
    if (!alive() || !o[0].AsBool()) return;
    GameObject* first = transform()->GetChild(0)->gameObject();
    if (!first->activeSelf()) return;
    first->SetActive(false);
    if (c2) c2->SetActive(true);
}

void FlyCarTut::Update() {
    if (c2 && c2->activeSelf()) {
        if (CrossInput::GetAxis(CrossInput::Axis::Vertical) > 0.5f) {
            c2->SetActive(false);
            if (c3) c3->SetActive(true);
        }
    } else if (c3 && c3->activeSelf()) {
        if (CrossInput::GetAxis(CrossInput::Axis::Pitch) < -0.35f) {
            c3->SetActive(false);
            // Destroying the overlay alone would not last beyond this scene; this flag is what
            // makes a later Start remove it.
            Settings::SetInt("tutdone", 1);
            if (!Settings::Save()) Log::Error("FlyCarTut: saving \"tutdone\" failed");
            Destroy(gameObject());
        }
    }
}
