#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The playback of one clip of an Animation.
class AnimationState {
public:
    const std::string& name() const { return bound_.clip().name; }
    float length() const { return bound_.length(); } // (s)
    float time() const { return time_; }              // (s)
    // Moves the playhead; the pose follows at the next update (or Animation::Sample).
    void setTime(float t);
    // 0 at the start, 1 at the end (0 for a clip without length).
    float normalizedTime() const;
    void setNormalizedTime(float n);
    float speed = 1; // times real playback; negative plays backwards
    WrapMode wrapMode = WrapMode::Once;
    bool isPlaying() const { return playing_; }

private:
    friend class Animation;
    BoundClip bound_;
    float time_ = 0;     // (s)
    bool playing_ = false;
    bool fresh_ = true;  // its starting point has not been crossed yet
};

// Legacy keyframed animation: named clips of transform and material curves with events. One clip
// plays at a time. A Once clip that reaches the end it is heading for (the end, or the start when
// its speed is negative) stops and holds that end's pose; ClampForever holds it and keeps playing.
// Events fire once each time playback crosses them, in either direction.
class Animation : public Behaviour {
public:
    static void Reflect(FieldList<Animation>& f);

    std::string clip;                 // the default clip's name; empty is the first clip
    std::vector<AnimationClip> clips; // read when the object wakes; AddClip adds more later
    bool playAutomatically = true;    // play the default clip whenever the object becomes active

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Plays a clip from where its playhead is, stopping the others; false (with a message) for an
    // unknown name. Empty plays the default clip.
    bool Play(const std::string& name = "");
    // Stops every clip and rewinds it to its start; the pose stays where it was.
    void Stop();
    void Stop(const std::string& name);
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Null for an unknown name; empty is the default clip.
    AnimationState* state(const std::string& name = "");
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }
    // Adds (or replaces) a clip under `name`.
    void AddClip(const AnimationClip& clip, const std::string& name);
    // Applies the playing clips' poses at their current time now.
    void Sample();

private:
    std::string Owner() const;
    void Bind(AnimationState& s, const AnimationClip& c);
    void Advance(AnimationState& s, float dt);

    std::vector<std::unique_ptr<AnimationState>> states_;
    bool built_ = false;
};

} // namespace tw
