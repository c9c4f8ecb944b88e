/*
 * Reduces repeated in-play checks to single join and leave calls: in_ holds the last outcome, and
 * only a change of it runs those callbacks.
 */
#include "vehicles/PlayTurn.h"

#include <utility>

#include "core/GameGUI.h"
#include "core/GameManager.h"

PlayTurn::PlayTurn(tw::Behaviour& part, std::function<void()> enroll, std::function<void()> join,
                   std::function<void()> leave)
    : part_(part), enroll_(std::move(enroll)), join_(std::move(join)), leave_(std::move(leave)) {}

void PlayTurn::Watch() {
    GameManager::PlayerChanged.Subscribe([this](tw::GameObject*) { Check(); }, &part_);
}

void PlayTurn::Unwatch() { GameManager::PlayerChanged.Unsubscribe(&part_); }

void PlayTurn::Check() {
    if (!GameManager::InPlay(part_)) {
        Leave();
        return;
    }
    enroll_();
    if (in_) return;
    in_ = true;
    if (join_) join_();
}

void PlayTurn::Leave() {
    if (!in_) return;
    // Cleared before leave_ runs, so a callback that leads back here returns at once.
    in_ = false;
    GameGUI::Forget(part_);
    if (leave_) leave_();
}
