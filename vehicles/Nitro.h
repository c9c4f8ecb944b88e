#pragma once
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class GUIVal;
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
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void RegisterEvents();
    std::weak_ptr<GUIVal> registered_; // the "nitro" entry our handler went into
};
