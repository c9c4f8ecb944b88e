#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {
class Collider;
}

// How an explosive goes off besides its timer and outside calls.
enum class Detonation { TimeBased = 0, CollisionBased = 1, DetonatorBased = 2 };

namespace tw {
template <>
struct EnumNames<Detonation> {
    static constexpr std::array<const char*, 3> names{"TimeBased", "CollisionBased", "DetonatorBased"};
};
} // namespace tw

// A grenade, missile or bomb: a blast that wears down hit points and pushes bodies, then its effect.
class Explosive : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Explosive>& f) {
        f.Field("detonation", &Explosive::detonation)
            .Field("enableTimer", &Explosive::enableTimer)
            .Field("Effect", &Explosive::Effect)
            .Field("lifeTime", &Explosive::lifeTime)
            .Field("force", &Explosive::force)
            .Field("damage", &Explosive::damage)
            .Field("blastRadius", &Explosive::blastRadius)
            .Field("ignorelayercol", &Explosive::ignorelayercol)
            .Field("isvisual", &Explosive::isvisual)
            .Field("shooter", &Explosive::shooter);
    }

    Detonation detonation = Detonation::TimeBased; // contact rule
    bool enableTimer = true;                       // go off lifeTime after the first frame
    tw::Ref<tw::GameObject> Effect;                // template spawned at detonation (optional)
    float lifeTime = 3;                            // (s) timer
    int force = 0;                                 // explosion impulse (N·s); set by the launcher
    int damage = 0;                                // hit points taken from each Health in range
    float blastRadius = 0;                         // (m)
    bool ignorelayercol = true;                    // the "Player" layer passes through this object's layer
    bool isvisual = false;                         // effect only: no damage, no push
    tw::Ref<tw::GameObject> shooter;               // root of the launching vehicle: its colliders never set a contact fuze off

    // Blasts now. A second request after the first (contact and proximity fuze in one step) does nothing:
    // the object is already going, and a repeated blast would damage everything twice.
    void Detonate();
    bool detonated() const { return detonated_; }

    void Start() override;
    void OnCollisionEnter(const tw::Collision& collision) override;

    // Whether `c` belongs to the object tree rooted at `root`.
    static bool BelongsTo(const tw::Collider& c, const tw::GameObject& root);

private:
    bool detonated_ = false;
};

// The visual effect of a blast: throws out pieces that are blown apart and clears itself away.
class Explode : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Explode>& f) {
        f.Field("BlastPiece", &Explode::BlastPiece)
            .Field("amount", &Explode::amount)
            .Field("scale", &Explode::scale)
            .Field("force", &Explode::force)
            .Field("lifetime", &Explode::lifetime)
            .Field("autoDestroyPieces", &Explode::autoDestroyPieces)
            .Field("speed", &Explode::speed)
            .Field("damage", &Explode::damage)
            .Field("pieces", &Explode::pieces);
    }

    tw::Ref<tw::GameObject> BlastPiece;        // template of a thrown piece (optional)
    int amount = 0;                            // pieces thrown
    float scale = 0;                           // largest piece scale; each is uniform in [scale/3, scale]
    float force = 0;                           // explosion impulse per piece (N·s)
    float lifetime = 3;                        // (s) until the effect is removed
    bool autoDestroyPieces = true;             // each piece goes PieceLife after it is made
    tw::Vector3 speed;                         // (m/s) of the explosive at detonation; pieces start at half
    int damage = 0;                            // handed to pieces that are explosives themselves
    std::vector<tw::Ref<tw::GameObject>> pieces; // the pieces made

    static constexpr float PieceLife = 5;      // (s)
    static constexpr float PieceBlastRadius = 10; // (m)

    void Start() override;
};
