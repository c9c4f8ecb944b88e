/*
 * Steps through a list of cars and replaces the player's car with a copy of the selected one. Next
 * and Prev only move `index`; Changed then swaps at once or starts a travel, which Update advances
 * frame by frame. The travel takes `movablepart` out, swaps the car at the far end and brings the
 * part back. `position` runs from 0 to 1, and the sign of `duration` gives the direction.
 */
#include "ui/Selector.h"

#include <cmath>
#include <string>

#include "core/GameData.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(Selector, Behaviour)

void Selector::Reflect(FieldList<Selector>& f) {
    f.Field("type", &Selector::type)
        .Field("movablepart", &Selector::movablepart)
        .Field("atranslate", &Selector::atranslate)
        .Field("curve", &Selector::curve)
        .Field("duration", &Selector::duration)
        .Field("position", &Selector::position)
        .Field("objs", &Selector::objs)
        .Field("StartPos", &Selector::StartPos)
        .Field("index", &Selector::index)
        .Field("currindex", &Selector::currindex);
}

void Selector::Awake() {
    GameGUI::RegisterP("selectornext", [this](const Args& a) { Next(a); }, this);
    GameGUI::RegisterP("selectorprev", [this](const Args& a) { Prev(a); }, this);
}

void Selector::Start() {
    // The rest position, from which Animate measures the whole travel.
    if (movablepart) movablepos = movablepart->transform().position();
    current = GameManager::GetPlayer();
    if (current) GameData::currentCar = current->name;
    std::string where = "Selector on \"" + gameObject()->path() + "\": ";
    if (type == SelectorType::Animation && duration == 0) {
        Log::Error(where + "duration is 0; cars are swapped without the travel");
    }
    if (type == SelectorType::Animation && movablepart && curve.length() == 0) {
        Log::Error(where + "curve has no keys; movablepart stays where it is");
    }
    if (!StartPos) Log::Error(where + "StartPos is not set; cars are placed at the selector");
    for (size_t i = 0; i < objs.size(); ++i) {
        if (!objs[i]) Log::Error(where + "objs[" + std::to_string(i) + "] is not set");
    }
}

void Selector::Update() {
    if (animating) Animate();
}

void Selector::Next(const Args&) {
    ++index;
    // Wraps around: with three entries, 2 goes on to 0. With an empty list index becomes 0 here,
    // or -1 from Prev at 0, and ChangeCar turns both away.
    if (index >= static_cast<int>(objs.size())) index = 0;
    Changed();
}

void Selector::Prev(const Args&) {
    --index;
    if (index < 0) index = static_cast<int>(objs.size()) - 1;
    Changed();
}

// The test for 0 also keeps Animate from dividing by a zero duration.
bool Selector::Travels() const { return type == SelectorType::Animation && duration != 0; }

void Selector::Changed() {
    if (!Travels()) {
        ChangeCar();
        return;
    }
    // A request on the way back sends the part out again; the new car is swapped at the far end.
    duration = std::abs(duration);
    animating = true;
}

void Selector::Animate() {
    // The curve's result is clamped, so a curve that goes beyond 0..1 cannot carry the part past
    // either end.
    float f = Mathf::Clamp01(curve.Evaluate(position));
    Vector3 p = Vector3::Lerp(movablepos, movablepos + atranslate, f);
    if (GameObject* part = movablepart.get()) {
        if (Rigidbody* rb = part->GetComponent<Rigidbody>()) {
            rb->MovePosition(p);
        } else {
            part->transform().setPosition(p);
        }
    }
    // Each end turns the travel only when it is heading there, so an overshoot never flips it
    // back and forth at the far end.
    if (position >= 1 && duration > 0) {
        duration = -duration;
        // Requests made on the way out have only moved `index`, so just the last car selected is
        // created.
        ChangeCar();
    } else if (position <= 0 && duration < 0) {
        position = 0;
        duration = -duration;
        animating = false;
        // Leaves before the step below, which would move `position` off 0 now that `duration` is
        // positive again.
        return;
    }
    // With duration 2 and a frame of 0.5 seconds, position grows by 0.25; with -2 it falls by
    // 0.25.
    position = Mathf::Clamp01(position + Time::deltaTime() / duration);
}

void Selector::ChangeCar() {
    // Next followed by Prev before the far end brings `index` back to `currindex`, so the present
    // car is kept although the part still travels.
    if (index == currindex || index < 0 || index >= static_cast<int>(objs.size())) return;
    GameObject* mold = objs[static_cast<size_t>(index)].get();
    if (!mold) {
        Log::Error("Selector on \"" + gameObject()->path() + "\": objs[" + std::to_string(index) +
                   "] is not set; nothing shown");
        return;
    }
    // Reached only with a usable entry, so an unset one leaves the present car in place.
    if (current) Destroy(current.get());
    currindex = index;
    // Position and rotation come from the marker, not from the old car, so each new car starts at
    // the same place.
    const Transform& at = StartPos ? *StartPos : *transform();
    GameObject* car = Instantiate(*mold, at.position(), at.rotation());
    car->tag = "Player";
    // Makes the copy active even if the object it was made from is kept inactive.
    car->SetActive(true);
    current = car;
    GameData::currentCar = car->name;
    GameGUI::Call("setwings", Args{true});
    CrossInput::SetAxis("Throttle", 0.1f);
    GameManager::SetPlayer(car, false);
}
