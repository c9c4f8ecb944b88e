#pragma once
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr std::array<const char*, 4> names{"Float", "Int", "Bool", "Trigger"};
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    static void Reflect(FieldList<AnimatorParameter>& f);
};

// Bool and trigger parameters test "If" / "IfNot"; numbers compare with the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr std::array<const char*, 6> names{"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    static void Reflect(FieldList<AnimatorCondition>& f);
};

// A switch from one state (empty: from any state) to another, at once, when every condition holds
// (and, with an exit time, once the state has played that share of its clip).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1; // normalised time of the state it leaves
    static void Reflect(FieldList<AnimatorTransition>& f);
};

// A clip played at a signed speed, times the float parameter `speedParameter` when one is named.
struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string speedParameter;
    static void Reflect(FieldList<AnimatorState>& f);
};

// What the current state of a layer is doing.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 0 at the start, 1 at the end
    float length = 0;          // (s)
    float speed = 1;           // the state's own speed, signed
    float speedMultiplier = 1; // its speed parameter's value, 1 without one
    bool IsName(const std::string& n) const { return name == n; }
};

// A state machine of clips on one layer, driven by parameters. Clips that do not loop hold the end
// they reach; their events fire as for Animation.
class Animator : public Behaviour {
public:
    static void Reflect(FieldList<Animator>& f);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; // empty is the first state
    float speed = 1;          // times every state's speed

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Unknown parameters and parameters of another type are reported once each and change nothing.
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;

    // Switches to a state now; a normalised time of 0 or more moves its playhead there.
    bool Play(const std::string& state, float normalizedTime = -1);
    // Layer 0 is the only layer; others read as layer 0.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Runtime {
        BoundClip bound;
        float time = 0; // (s)
        bool fresh = true;
        float direction = 1; // -1 while a ping-pong clip runs back
    };

    std::string Owner() const;
    Param* Find(const std::string& name, AnimatorParameterType type) const;
    bool Holds(const AnimatorCondition& c) const;
    int IndexOf(const std::string& state) const;
    void Enter(int state);
    float StateSpeed(int state) const;

    mutable std::vector<std::pair<std::string, Param>> params_;
    std::vector<Runtime> runtime_;
    int current_ = -1;
    bool built_ = false;
    mutable std::set<std::string> reported_; // parameter names already reported
};

} // namespace tw
