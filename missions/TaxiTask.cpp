/*
 * Runs the taxi loop as a two-state machine driven by SetWaypoint. Start collects the stops and
 * makes the first call; after that TaxiTaskHelper calls it whenever a passenger has boarded or
 * left. Each call picks a new stop, books the time since the previous call, swaps the passenger
 * and flips `inside`. `inside` is true while a passenger waits, so a call that finds it true ends
 * a pick-up and one that finds it false ends a trip and pays the fare. Update only keeps the arrow
 * over the player.
 */
#include "missions/TaxiTask.h"

#include <climits>
#include <cmath>

#include "core/AssetManager.h"
#include "core/GameManager.h"
#include "core/Money.h"
#include "core/NavigationManager.h"
#include "core/Utility.h"
#include "missions/TaxiTaskHelper.h"
#include "missions/TaxiUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

using namespace tw;

TW_COMPONENT(TaxiTask, Behaviour)

std::string TaxiTask::totime(float i) {
    if (!std::isfinite(i) || i < 0) i = 0;
    // The clamp keeps the conversion in range. Fractions are cut and minutes do not roll over into
    // hours: 125.9 s reads 02:05 and 3700 s reads 61:40.
    long long whole = i >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<long long>(i);
    return Utility::Padded(whole / 60, 2) + ":" + Utility::Padded(whole % 60, 2);
}

int TaxiTask::Fare(float wtime, float gtime) {
    float total = wtime + gtime;
    // In single precision, as the fare table was tuned.
    float earned = ((FareBase / 2 - total) + FareBase / 2) * 0.1f;
    // Written as a negation so that NaN pays 0 too. Times of 60 s and 90 s leave 1000 - 150 = 850,
    // which pays 85; from 1000 s in total the fare is 0.
    if (!(earned > 0)) return 0;
    return earned >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(earned);
}

void TaxiTask::Start() {
    poses.clear();
    if (taxiposes) {
        for (Transform* stop : taxiposes->children()) poses.push_back(stop->position());
    }
    bool hasPassenger = false;
    for (const Ref<GameObject>& c : characters) hasPassenger = hasPassenger || static_cast<bool>(c);
    std::string problem;
    if (poses.empty()) problem = "field \"taxiposes\" has no stops";
    else if (!hasPassenger) problem = "field \"characters\" has no passenger templates";
    else if (!waypoint) problem = "field \"waypoint\" names no stop marker";
    if (!problem.empty()) {
        Log::Error("TaxiTask \"" + gameObject()->path() + "\": " + problem + "; the taxi mission does nothing");
        return;
    }
    // Must be set before the call below, since SetWaypoint returns at once while it is false.
    ready_ = true;
    SetWaypoint();
    if (GameObject* p = GameManager::GetPlayer()) player = &p->transform();
    TaxiTaskHelper* helper = waypoint->gameObject()->GetComponentInChildren<TaxiTaskHelper>(true);
    if (helper) {
        helper->task = this;
    } else {
        Log::Error("TaxiTask \"" + gameObject()->path() + "\": the stop marker \"" + waypoint->gameObject()->path() +
                   "\" has no TaxiTaskHelper; no passenger can board");
    }
}

void TaxiTask::Update() {
    if (!ready_ || !arrow) return;
    // The player may not exist yet when Start runs, so the search is repeated here.
    if (!player) {
        if (GameObject* p = GameManager::GetPlayer()) player = &p->transform();
        if (!player) return;
    }
    arrow->setPosition(player->position() + upup);
    arrow->LookAt(lpos);
}

Vector3 TaxiTask::GetRandomPos() {
    // Uniform among the stops far enough away: the same choice as drawing again until one is,
    // but it always ends.
    std::vector<size_t> far;
    // Once `lpos` is one of the stops, its distance to itself is 0, so the same stop is not
    // eligible twice running.
    for (size_t i = 0; i < poses.size(); ++i) {
        if (Vector3::Distance(poses[i], lpos) >= MinHop) far.push_back(i);
    }
    // Needs at least one stop, which Start checks before setting `ready_`. In the fallback, equal
    // distances keep the earlier stop.
    size_t pick = 0;
    if (!far.empty()) {
        pick = far[static_cast<size_t>(Random::Range(0, static_cast<int>(far.size())))];
    } else {
        Log::Warning("TaxiTask \"" + gameObject()->path() + "\": no stop is " + FormatFloat(MinHop) +
                     " m from the last one; the farthest is taken");
        for (size_t i = 1; i < poses.size(); ++i) {
            if (Vector3::Distance(poses[i], lpos) > Vector3::Distance(poses[pick], lpos)) pick = i;
        }
    }
    lpos = poses[pick];
    return lpos;
}

void TaxiTask::SetWaypoint() {
    if (!ready_) return;
    Vector3 next = GetRandomPos();
    if (!debug) waypoint->setPosition(next);
    float now = Time::time();
    // The first call has no earlier stop to measure from, so it books no time and pays nothing.
    if (currtime != -1) {
        if (inside) {
            wtime = now - currtime;
        } else {
            gtime = now - currtime;
            GameManager::TogglePause();
            int earned = Fare(wtime, gtime);
            if (ui) {
                if (ui->stex) ui->stex->text = totime(wtime);
                if (ui->etex) ui->etex->text = totime(gtime);
                if (ui->money) ui->money->text = std::to_string(earned);
            }
            if (earned > 0) Money::AddMoney(earned);
            NavigationManager::SetActive("taxicomplete", true);
            AssetManager::playSound("complete", Vector3::zero(), true);
        }
    }
    currtime = now;
    debug = false;
    // `inside` still holds the old state here. After boarding, the passenger is only hidden,
    // because TaxiTaskHelper shows the same object again at the destination.
    if (inside) {
        if (adam) adam->SetActive(false);
    } else {
        if (adam) Destroy(adam.get());
        // Empty template slots are left out of the draw; Start made sure that at least one is
        // filled.
        std::vector<GameObject*> molds;
        for (const Ref<GameObject>& c : characters) {
            if (c) molds.push_back(c.get());
        }
        GameObject* mold = molds[static_cast<size_t>(Random::Range(0, static_cast<int>(molds.size())))];
        // Parented to the marker, which has already moved, so a zero local position puts the
        // passenger at the new stop.
        adam = Instantiate(*mold, waypoint.get());
        adam->transform().setLocalPosition(Vector3::zero());
    }
    inside = !inside;
}
