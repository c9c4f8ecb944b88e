#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"
#include "platform/math/AnimationCurve.h"

namespace tw {

class GameObject;

// What a clip does when its time runs past an end.
enum class WrapMode { Once, Loop, PingPong, ClampForever };
template <>
struct EnumNames<WrapMode> {
    static constexpr std::array<const char*, 4> names{"Once", "Loop", "PingPong", "ClampForever"};
};

// A named call at a moment of a clip: SendMessage(function, argument) to the animated object.
// In files: {"time": 0.5, "function": "PlayForward", "argument": "wing"}; the argument may be left out.
struct AnimationEvent {
    float time = 0; // (s) into the clip
    std::string function;
    Value argument;
};

template <>
struct Codec<AnimationEvent> : PlainCopy<AnimationEvent> {
    static void Read(const json& j, AnimationEvent& v, ReadContext& ctx);
    static json Write(const AnimationEvent& v, WriteContext& ctx);
};

// One animated value: a property of the object at `path` below the animated one ("" is itself).
// Properties: "localPosition.x" (m), "localEulerAngles.y" (deg), "localScale.z" and the other axes;
// "active" (on above 0.5); "material._Color.r" and the g, b, a of any named colour of the renderer's
// own first material.
struct AnimationBinding {
    std::string path;
    std::string property;
    AnimationCurve curve;

    enum class Kind { Position, Euler, Scale, Active, MaterialColor };
    Kind kind = Kind::Position; // parsed from `property`
    int component = 0;          // x/r = 0 .. w/a = 3
    std::string colorName;      // for MaterialColor

    // False with the reason when `property` names nothing animatable.
    bool Parse(std::string* error);
};

template <>
struct Codec<AnimationBinding> : PlainCopy<AnimationBinding> {
    static void Read(const json& j, AnimationBinding& v, ReadContext& ctx);
    static json Write(const AnimationBinding& v, WriteContext& ctx);
};

// Keyframed curves of one object tree and the events placed along them.
struct AnimationClip {
    std::string name;
    float length = 0; // (s); 0 takes the last key or event
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationBinding> curves;
    std::vector<AnimationEvent> events;

    static void Reflect(FieldList<AnimationClip>& f);
    // (s) `length`, or the time of the last key or event when it is 0.
    float Length() const;
};

// The stretch of clip time one step passed over, for events.
struct ClipSpan {
    float from = 0; // (s)
    float to = 0;   // (s)
    bool includeFrom = false;
};

// Where one step of playback went.
struct ClipStep {
    float time = 0;             // (s) the new time, inside [0, length]
    bool reachedEnd = false;    // a Once or ClampForever clip got to the end it was heading for
    bool reversed = false;      // a PingPong clip now runs the other way
    std::vector<ClipSpan> spans; // in the order they were crossed
};

// Moves a clip's time by `delta` (s, signed) under its wrap mode. `fresh` playback (just started or
// moved by hand) counts its starting point as crossed; otherwise only where it arrives counts.
ClipStep StepClip(float time, float delta, float length, WrapMode wrap, bool fresh);

// A copy of a clip tied to the objects it animates below one root.
class BoundClip {
public:
    // Reports bindings whose object or renderer is missing and leaves them out. `owner` names the
    // component in messages ("object \"Car/Wing\": Animation").
    void Bind(const AnimationClip& clip, GameObject& root, const std::string& owner);
    const AnimationClip& clip() const { return clip_; }
    float length() const { return length_; } // (s)
    void Sample(float time);
    // Sends the events inside the spans to the root; reports functions nobody handles, once each.
    void FireEvents(const std::vector<ClipSpan>& spans);

private:
    struct Target {
        size_t binding; // index into clip_.curves
        Ref<GameObject> object;
        Vector3 baseEuler; // (deg) the object's local Euler angles when bound
    };
    AnimationClip clip_;
    float length_ = 0; // (s)
    Ref<GameObject> root_;
    std::string owner_;
    std::vector<Target> targets_;
    std::vector<bool> reported_; // per event: its missing handler was reported
};

} // namespace tw
