#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "vehicles/PlayTurn.h"

namespace tw {
class Rigidbody;
}

// What the helicopter, the balloon and the saucer share: the rigid body beside them, and their turn
// as the vehicle in play. While in play an aircraft holds its named actions, reads the stick and
// shows its panel of on-screen controls; parked, it reads no input and answers nothing.
class FlightBody : public tw::Behaviour {
public:
    // Tunables.
    std::string panel; // key of the screen with the aircraft's controls, shown in place of "carinput"; none when empty

    // Run-time state.
    tw::Ref<tw::Rigidbody> rigidbody; // on the same object, found before the first frame

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    // A carried aircraft: the new scene's manager emptied the registry.
    void OnSceneLoaded(const tw::Scene& scene) override;

protected:
    // Levelling vector of stiffness s: the body's up, turned ahead about its spin ω (rad/s) by
    // |ω| · 57.29578 · 30 / s degrees, crossed with world up. Zero when that angle is undefined (s = 0).
    static tw::Vector3 Levelling(const tw::Vector3& up, const tw::Vector3& omega, float s);
    // Registers the aircraft's named actions; runs again on every check while in play.
    virtual void RegisterEvents() {}
    // The body to push, or nothing; its absence is logged once.
    tw::Rigidbody* Body();
    // The stick as this aircraft reads it: 0 while it is parked.
    float Horizontal() const;
    float Vertical() const;
    float Named(const std::string& axis) const;
    bool inPlay() const { return turn_.inPlay(); }

private:
    void Join();
    void Leave();

    PlayTurn turn_{*this, [this] { RegisterEvents(); }, [this] { Join(); }, [this] { Leave(); }};
    bool panelDue_ = false; // settle in the next frame, once the scene's player and screens are known
    bool hidCarInput_ = false; // closed "carinput" for the panel; it comes back when the aircraft leaves play
    bool saidMissing_ = false;
};
