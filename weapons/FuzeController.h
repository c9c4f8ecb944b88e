#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"
#include "platform/physics/RaycastHit.h"
#include "vehicles/PlayTurn.h"

class Weapon;
struct LockMarker;

// The player's launcher control: fires the weapons below it in turn on "firefuze", locks what lies
// straight ahead on the "Bot" layer, hands that target to its weapons and marks it on the screen.
class FuzeController : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<FuzeController>& f);

    std::vector<tw::Ref<Weapon>> weapones;   // of this object and its active children, in hierarchy order
    int currfuze = 0;                        // index of the weapon that fires next
    std::string lockedTexture;               // marker image; no marker without it
    tw::Vector2 lockedTextureSize{128, 128}; // (px) of the marker image
    tw::RaycastHit hit;                      // last hit of the lock ray
    int layermask = 0;                       // lock ray: the "Bot" layer only
    std::string fireButton;                  // virtual button (an on-screen control) that fires, if any
    std::string fireKey;                     // device button (keyboard, pad) that fires, if any

    static constexpr float LockRange = 800;   // (m)
    static constexpr float MarkerRange = 1000; // (m) where the marker is smallest

    tw::Transform* target() const { return target_.get(); }
    // Passes a new, non-empty target on to every weapon; writing empty leaves theirs alone.
    void setTarget(tw::Transform* t);

    // Fires one weapon; the argument array is ignored.
    void Fire(const tw::Args& args = {});
    // The marker as the immediate pass places it; clears the lock when the target is behind or off
    // the screen. False when nothing is drawn.
    bool LockPass(LockMarker& out);
    // (s) until the slowest weapon may fire again (0 when all are ready or there are none).
    float coolDown() const;
    // What the HUD shows under "firecool": "READY", or the seconds left to one decimal.
    static std::string CoolText(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void Collect();
    void RegisterEvents();
    tw::Ref<tw::Transform> target_;
    // Only the player's vehicle answers "firefuze" and the fire key: a level's own armed car that
    // gives way to a carried one must not take the action over as it goes.
    PlayTurn turn_{*this, [this] { RegisterEvents(); }, nullptr, nullptr};
};
