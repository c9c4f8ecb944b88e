#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "vehicles/PlayTurn.h"
namespace tw {
class Rigidbody;
}

// The boost any car may carry: forward thrust and its particle effects, switched by "nitro".
class Nitro : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Nitro>& f) { f.Field("force", &Nitro::force); }

    float force = 10;               // boost strength; 10 gives 15 m/s² at 50 steps per second

    bool nitro = false;             // boost on
    tw::Ref<tw::Rigidbody> rigid;   // the body among the parents, found before the first frame

    // Starts or stops the particle systems below (itself included) with their direct children.
    void Set(bool val);
    // Handler of "nitro": element 0 is the new state; anything else is ignored.
    void changenitro(const tw::Args& v);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void RegisterEvents();
    // A car out of play does not boost.
    PlayTurn turn_{*this, [this] { RegisterEvents(); }, nullptr, [this] { Set(false); }};
};
