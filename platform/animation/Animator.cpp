/*
 * Runs a state machine of animation clips on one object tree, moving the current state's playhead
 * each frame. Awake copies the declared parameters into params_ and binds each state's clip,
 * giving runtime_ the same indices as states. Setters change only params_; Update then reads those
 * values to pick a transition, and Enter is the one place that changes current_. After any switch,
 * Update steps the current playhead, poses the objects and fires the events it crossed. States are
 * looked up by name but run by index, so states must keep its size and order once Awake has run.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace tw {

void AnimatorParameter::Reflect(FieldList<AnimatorParameter>& f) {
    f.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
}

void AnimatorCondition::Reflect(FieldList<AnimatorCondition>& f) {
    f.Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::Reflect(FieldList<AnimatorTransition>& f) {
    f.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime);
}

void AnimatorState::Reflect(FieldList<AnimatorState>& f) {
    f.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("speedParameter", &AnimatorState::speedParameter);
}

// Awake builds its error messages from these same field names, such as "states[2].speedParameter",
// so a field renamed here has to be renamed there too.
void Animator::Reflect(FieldList<Animator>& f) {
    f.Field("parameters", &Animator::parameters)
        .Field("states", &Animator::states)
        .Field("transitions", &Animator::transitions)
        .Field("defaultState", &Animator::defaultState)
        .Field("speed", &Animator::speed);
}

TW_COMPONENT(Animator, Behaviour)

std::string Animator::Owner() const { return "object \"" + gameObject()->path() + "\": Animator"; }

// The first match wins, so a later state with a duplicate name cannot be reached. Callers rely on
// -1 for an unknown name.
int Animator::IndexOf(const std::string& state) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == state) return static_cast<int>(i);
    }
    return -1;
}

// May run early, from a setter or Play, so built_ makes the second call a no-op; otherwise it
// would reset parameters already set and rebuild runtime_.
void Animator::Awake() {
    if (built_) return;
    built_ = true;
    params_.clear();
    for (const AnimatorParameter& p : parameters) {
        params_.emplace_back(p.name, Param{p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    runtime_.assign(states.size(), Runtime{});
    // BoundClip holds its own copy of the clip, so later edits to states[i].clip do not reach
    // playback, while speed and speedParameter are still read live from states.
    for (size_t i = 0; i < states.size(); ++i) runtime_[i].bound.Bind(states[i].clip, *gameObject(), Owner());
    // Names a file got wrong are reported here, once, with the field that holds them.
    auto checkParam = [&](const std::string& field, const std::string& name) {
        for (const auto& [n, p] : params_) {
            if (n == name) return;
        }
        Log::Error(Owner() + "." + field + ": no parameter is named \"" + name + "\"");
    };
    // These checks only report. At run time a transition to an unknown state is skipped, one from
    // an unknown state never matches, and an unknown speed parameter counts as 1.
    for (size_t t = 0; t < transitions.size(); ++t) {
        std::string field = "transitions[" + std::to_string(t) + "]";
        const AnimatorTransition& tr = transitions[t];
        if (!tr.from.empty() && IndexOf(tr.from) < 0) Log::Error(Owner() + "." + field + ".from: no state is named \"" + tr.from + "\"");
        if (IndexOf(tr.to) < 0) Log::Error(Owner() + "." + field + ".to: no state is named \"" + tr.to + "\"");
        for (size_t c = 0; c < tr.conditions.size(); ++c) {
            checkParam(field + ".conditions[" + std::to_string(c) + "].parameter", tr.conditions[c].parameter);
        }
    }
    for (size_t s = 0; s < states.size(); ++s) {
        if (!states[s].speedParameter.empty()) {
            checkParam("states[" + std::to_string(s) + "].speedParameter", states[s].speedParameter);
        }
    }
    if (!defaultState.empty() && IndexOf(defaultState) < 0) {
        Log::Error(Owner() + ".defaultState: no state is named \"" + defaultState + "\"");
    }
}

// Only a machine without a current state is started, so enabling it again resumes where it
// stopped, and a state chosen by an earlier Play is kept. An unknown defaultState falls back to
// the first state.
void Animator::OnEnable() {
    if (current_ < 0 && !states.empty()) {
        int first = defaultState.empty() ? 0 : IndexOf(defaultState);
        Enter(first < 0 ? 0 : first);
    }
}

void Animator::Enter(int state) {
    current_ = state;
    Runtime& r = runtime_[static_cast<size_t>(state)];
    // A state played backwards starts from its end.
    r.time = StateSpeed(state) * speed < 0 ? r.bound.length() : 0;
    // Marks the starting point as not yet crossed, so events placed exactly there fire on the
    // first step that moves.
    r.fresh = true;
    r.direction = 1;
}

// Hands out a writable pointer from a const method, which works because params_ is mutable.
// reported_ is keyed by name alone, so a name warned about once stays silent afterwards, even for
// a different mistake.
Animator::Param* Animator::Find(const std::string& name, AnimatorParameterType type) const {
    for (auto& [n, p] : params_) {
        if (n != name) continue;
        if (p.type == type) return &p;
        if (reported_.insert(name).second) {
            Log::Warning(Owner() + ": parameter \"" + name + "\" is a " + EnumNames<AnimatorParameterType>::names[static_cast<size_t>(p.type)] +
                         ", not a " + EnumNames<AnimatorParameterType>::names[static_cast<size_t>(type)]);
        }
        return nullptr;
    }
    if (reported_.insert(name).second) Log::Warning(Owner() + ": no parameter is named \"" + name + "\"");
    return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (!built_) Awake();
    if (Param* p = Find(name, AnimatorParameterType::Bool)) p->b = value;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (!built_) Awake();
    // NaN or infinity would spread through StateSpeed into the playhead, so they are stored as 0.
    if (Param* p = Find(name, AnimatorParameterType::Float)) p->f = std::isfinite(value) ? value : 0.0f;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (!built_) Awake();
    if (Param* p = Find(name, AnimatorParameterType::Int)) p->i = value;
}

// The trigger stays set across frames until a transition that tests it is taken or ResetTrigger
// clears it.
void Animator::SetTrigger(const std::string& name) {
    if (!built_) Awake();
    if (Param* p = Find(name, AnimatorParameterType::Trigger)) p->b = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (!built_) Awake();
    if (Param* p = Find(name, AnimatorParameterType::Trigger)) p->b = false;
}

bool Animator::GetBool(const std::string& name) const {
    // A const getter cannot run Awake, so before it has run the answer is false rather than the
    // declared default.
    const Param* p = built_ ? Find(name, AnimatorParameterType::Bool) : nullptr;
    return p && p->b;
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = built_ ? Find(name, AnimatorParameterType::Float) : nullptr;
    return p ? p->f : 0.0f;
}

int Animator::GetInteger(const std::string& name) const {
    const Param* p = built_ ? Find(name, AnimatorParameterType::Int) : nullptr;
    return p ? p->i : 0;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
    if (!built_) Awake();
    int i = IndexOf(state);
    if (i < 0) {
        Log::Error(Owner() + ": no state is named \"" + state + "\" to play");
        return false;
    }
    Enter(i);
    // A negative time keeps the start Enter chose. Otherwise the value is capped at 1 and scaled:
    // 0.25 of a 2 s clip puts the playhead at 0.5 s.
    if (normalizedTime >= 0) {
        Runtime& r = runtime_[static_cast<size_t>(i)];
        r.time = std::min(normalizedTime, 1.0f) * r.bound.length();
    }
    return true;
}

// Leaves out the Animator's own speed, which Enter and Update multiply in themselves. A state
// speed of 2 with a parameter at 0.5 gives 1.
float Animator::StateSpeed(int state) const {
    const AnimatorState& s = states[static_cast<size_t>(state)];
    float multiplier = 1;
    if (!s.speedParameter.empty()) {
        for (const auto& [n, p] : params_) {
            if (n == s.speedParameter && p.type == AnimatorParameterType::Float) multiplier = p.f;
        }
    }
    return s.speed * multiplier;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    for (const auto& [n, p] : params_) {
        if (n != c.parameter) continue;
        float v = p.type == AnimatorParameterType::Float ? p.f : static_cast<float>(p.i);
        switch (c.mode) {
        case AnimatorConditionMode::If: return p.b;
        case AnimatorConditionMode::IfNot: return !p.b;
        case AnimatorConditionMode::Greater: return v > c.threshold;
        case AnimatorConditionMode::Less: return v < c.threshold;
        case AnimatorConditionMode::Equals: return v == c.threshold;
        case AnimatorConditionMode::NotEqual: return v != c.threshold;
        }
    }
    // A condition on an unknown parameter fails, which blocks its whole transition.
    return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (current_ < 0) return info;
    const AnimatorState& s = states[static_cast<size_t>(current_)];
    const Runtime& r = runtime_[static_cast<size_t>(current_)];
    info.name = s.name;
    info.length = r.bound.length();
    // A clip of zero length reads as 0, which avoids dividing by zero.
    info.normalizedTime = info.length > 0 ? r.time / info.length : 0;
    info.speed = s.speed;
    info.speedMultiplier = s.speed != 0 ? StateSpeed(current_) / s.speed : 1;
    return info;
}

void Animator::Update() {
    if (current_ < 0) return;
    // At most one transition a frame: those from any state first, then the current state's, in file order.
    for (int pass = 0; pass < 2; ++pass) {
        bool moved = false;
        for (const AnimatorTransition& tr : transitions) {
            bool fromHere = pass == 0 ? tr.from.empty() : IndexOf(tr.from) == current_;
            if (!fromHere) continue;
            int to = IndexOf(tr.to);
            // An any-state transition into the current state is skipped; while its conditions held
            // it would restart that state every frame. A transition that names the state as its
            // own source may still restart it.
            if (to < 0 || (pass == 0 && to == current_)) continue;
            bool ok = true;
            // With no conditions this stays true, so such a transition waits only for its exit
            // time, if it has one.
            for (const AnimatorCondition& c : tr.conditions) ok = ok && Holds(c);
            if (ok && tr.hasExitTime) ok = GetCurrentAnimatorStateInfo().normalizedTime >= tr.exitTime;
            if (!ok) continue;
            // The triggers this transition used are spent.
            for (const AnimatorCondition& c : tr.conditions) {
                for (auto& [n, p] : params_) {
                    if (n == c.parameter && p.type == AnimatorParameterType::Trigger) p.b = false;
                }
            }
            Enter(to);
            moved = true;
            break;
        }
        if (moved) break;
    }
    Runtime& r = runtime_[static_cast<size_t>(current_)];
    const AnimationClip& clip = r.bound.clip();
    // A state entered above is stepped in this same frame. With a 0.02 s frame, state speed 2,
    // Animator speed 1 and direction -1, the playhead moves by -0.04 s. Once is played as
    // ClampForever so that the end pose is held.
    ClipStep step = StepClip(r.time, Time::deltaTime() * StateSpeed(current_) * speed * r.direction, r.bound.length(),
                             clip.wrapMode == WrapMode::Once ? WrapMode::ClampForever : clip.wrapMode, r.fresh);
    // A playhead resting at its end writes no pose. Fresh playback goes on, so a state entered at
    // speed 0 still shows its first pose.
    if (step.spans.empty() && step.time == r.time && !r.fresh) return;
    r.time = step.time;
    if (!step.spans.empty()) r.fresh = false;
    // The state keeps its speed; a ping-pong clip turns its own playhead round.
    if (step.reversed) r.direction = -r.direction;
    // The pose comes first so that event handlers see the objects at the new time. Events come
    // last: a handler may call Play, and nothing after it overwrites the playhead that sets.
    r.bound.Sample(r.time);
    r.bound.FireEvents(step.spans);
}

} // namespace tw
