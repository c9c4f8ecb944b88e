#pragma once
#include <functional>

namespace tw {
class Behaviour;
}

// Keeps a vehicle part's named actions with the vehicle in play (GameManager::InPlay). While the
// part is in play, every check registers its actions again (a load may have emptied the registry,
// a parked car may have taken a replacing name); as it leaves play (another vehicle became the
// player, or it was disabled) its actions are dropped and it falls silent.
class PlayTurn {
public:
    // `enroll` registers the part's actions and must be safe to run again; `join` and `leave` run
    // once per turn, as the part comes into play and goes out of it.
    PlayTurn(tw::Behaviour& part, std::function<void()> enroll, std::function<void()> join,
             std::function<void()> leave);

    // Follows player changes; from the part's creation hook.
    void Watch();
    void Unwatch();
    // Joins or leaves as the part's state says now.
    void Check();
    // Leaves play whatever the part's state says (it is being disabled).
    void Leave();
    bool inPlay() const { return in_; }

private:
    tw::Behaviour& part_;
    std::function<void()> enroll_, join_, leave_;
    bool in_ = false;
};
