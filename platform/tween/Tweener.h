#pragma once
#include "platform/engine/Component.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector.h"

namespace tw {

template <class C>
class FieldList;

// Base of the tweens: moves a factor from 0 to 1 (forward) or back (reverse) over
// `duration`, feeds the curve's value at that factor to Apply, and switches itself
// off when it reaches the end. Enabling it plays it; screens drive it by hand.
class Tweener : public Behaviour {
public:
    enum class Direction { Reverse = -1, Forward = 1 };

    static void Reflect(FieldList<Tweener>& f);

    float duration = 1;                                    // (s) from one end to the other
    float delay = 0;                                       // (s) before it starts moving, after each Initialise
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1); // factor in, value for Apply out
    bool ignoreTimeScale = true; // unscaled time: screens animate while the game is paused
    bool resetOnEnable = true;   // enabling it snaps it to the start of its direction first

    Direction direction = Direction::Forward;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void PlayForward() { Play(Direction::Forward); }
    void PlayReverse() { Play(Direction::Reverse); }
    // Sets the direction and switches the tween on, from where it stands.
    void Play(Direction d);
    // Snaps to the start of the current direction (and waits out `delay` again).
    void Initialise();
    // Advances by dt seconds in the current direction and applies the result.
    void Step(float dt); // dt (s)

    float factor() const { return factor_; } // 0..1
    // At the end of the current direction.
    bool finished() const;

protected:
    // Called with the curve's value at the current factor.
    virtual void Apply(float value) = 0;

private:
    void Sample();

    float factor_ = 0;
    float delayLeft_ = 0; // (s)
};

// Moves the object's local position from `from` to `to`.
class TweenPosition : public Tweener {
public:
    static void Reflect(FieldList<TweenPosition>& f);
    Vector3 from; // (m) local position
    Vector3 to;   // (m) local position

protected:
    void Apply(float value) override;
};

// Scales the object from `from` to `to`.
class TweenScale : public Tweener {
public:
    static void Reflect(FieldList<TweenScale>& f);
    Vector3 from = Vector3::one();
    Vector3 to = Vector3::one();

protected:
    void Apply(float value) override;
};

// Fades the canvas group on its object from `from` to `to`; without one it only keeps the value.
class TweenAlpha : public Tweener {
public:
    static void Reflect(FieldList<TweenAlpha>& f);
    float from = 0; // 0 transparent .. 1 opaque
    float to = 1;

    float value() const { return value_; } // the alpha last applied

protected:
    void Apply(float value) override;

private:
    float value_ = 1;
};

} // namespace tw
