#pragma once
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector.h"

// The garage's car picker: shows one vehicle template at StartPos, swapped at once or at the far
// end of a movable part's travel (a lift that goes down, swaps the car and comes back).
class Selector : public tw::Behaviour {
public:
    enum class SelectorType { Simple = 0, Animation = 1 };

    static void Reflect(tw::FieldList<Selector>& f);

    SelectorType type = SelectorType::Simple;
    tw::Ref<tw::GameObject> movablepart; // moved through its rigid body when it has one
    tw::Vector3 atranslate;              // (m) far end of the travel, from the part's start position
    tw::AnimationCurve curve;            // travel progress 0..1 to the interpolation factor
    float duration = 2;                  // (s) one way of the travel; negative while travelling back
    float position = 0;                  // travel progress: 0 at the start, 1 at the far end
    tw::Vector3 movablepos;              // (m) world position of movablepart before the first frame
    bool animating = false;
    std::vector<tw::Ref<tw::GameObject>> objs; // the vehicle templates, in browsing order
    tw::Ref<tw::Transform> StartPos;     // where a shown vehicle is placed
    int index = 0;                       // the vehicle asked for
    int currindex = -1;                  // the vehicle shown; -1 before the first swap
    tw::Ref<tw::GameObject> current;     // the vehicle on show

    void Next(const tw::Args& a = {});
    void Prev(const tw::Args& a = {});
    // Starts a swap of the kind set by type.
    void Changed();
    // Replaces the vehicle on show by template `index` and makes it the player.
    void ChangeCar();
    // One frame of the travel.
    void Animate();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool Travels() const;
};

namespace tw {
template <>
struct EnumNames<Selector::SelectorType> {
    static constexpr std::array<const char*, 2> names{"Simple", "Animation"};
};
} // namespace tw
