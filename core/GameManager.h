#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Value.h"
#include "platform/particles/ParticleSystem.h"

namespace tw {
template <class C>
class FieldList;
}

// The scene's game manager: holds the player vehicle, the level to play and the pause state.
class GameManager : public tw::Behaviour {
public:
    using OnPlayerChanged = std::function<void(tw::GameObject* Player)>;

    // Subscribers carry their owner: one whose owner is gone is skipped.
    class PlayerChangedEvent {
    public:
        void Subscribe(OnPlayerChanged fn, const tw::Object* owner);
        // Drops every callback of `owner`.
        void Unsubscribe(const tw::Object* owner);
        void Invoke(tw::GameObject* Player);

    private:
        struct Subscriber {
            OnPlayerChanged fn;
            std::shared_ptr<tw::Handle> owner;
        };
        std::vector<Subscriber> subscribers_;
    };

    static void Reflect(tw::FieldList<GameManager>& f);

    static tw::Ref<GameManager> instance;
    tw::Ref<tw::GameObject> player;
    std::vector<tw::Ref<tw::GameObject>> disableOnPause;
    static PlayerChangedEvent PlayerChanged;
    // Told of a player that fell below fallLimit, just before it is put back.
    static PlayerChangedEvent PlayerFell;
    bool paused = false;
    int starter = 0; // scene index the back key loads during play
    static int level; // level to play, -1 when none was chosen
    tw::Ref<tw::ParticleSystem> splash; // shared water splash effect
    bool fadetime = false;
    float fallLimit = -200; // (m) world height under every ground; a player below it has left the world

    // Nothing when the scene has no manager.
    static tw::GameObject* GetPlayer();
    static void SetPlayer(tw::GameObject* g, bool destroyold);
    // Whether `c` belongs to the vehicle in play: it is active and enabled, and it sits on the
    // player's object or under it, or no player is set (a car just created in the garage, a scene
    // still to place its player).
    static bool InPlay(const tw::Component& c);
    // Puts `g` on the level's start point "baspos"; false when the scene has none.
    static bool MoveToStart(tw::GameObject& g);
    // Toggles pause; the argument array is ignored.
    void pause(const tw::Args& obj = {});
    // Toggles the pause of the current manager, if there is one.
    static void TogglePause();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ApplyStoredGraphics();
    // Puts a player that fell below fallLimit back at "baspos", else where it was first seen, at rest.
    void CatchFall();

    tw::Ref<tw::GameObject> seen_; // the player whose start is remembered
    tw::Vector3 start_;            // (m) where seen_ was first seen
    tw::Quaternion startRotation_;
};
