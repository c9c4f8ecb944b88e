#pragma once
#include <cstdint>

namespace tw {

// Frame and fixed-step timing. Inside FixedUpdate, deltaTime is the fixed step.
class Time {
public:
    static float deltaTime();                 // (s) scaled, of this frame or fixed step
    static float unscaledDeltaTime() { return static_cast<float>(s_.unscaledDelta); } // (s)
    static float fixedDeltaTime() { return s_.fixedDelta; }                          // (s)
    static void setFixedDeltaTime(float dt);
    static float timeScale() { return s_.timeScale; }
    static void setTimeScale(float scale); // negative and NaN read as 0
    static float time() { return static_cast<float>(timeAsDouble()); } // (s) scaled game time
    static double timeAsDouble();
    static float unscaledTime() { return static_cast<float>(s_.unscaledTime); } // (s)
    static double unscaledTimeAsDouble() { return s_.unscaledTime; }
    static float fixedTime() { return static_cast<float>(s_.fixedTime); } // (s)
    static int64_t frameCount() { return s_.frameCount; }
    static float maximumDeltaTime() { return s_.maximumDelta; } // (s) game time per frame at most
    static bool inFixedTimeStep() { return s_.inFixedStep; }

private:
    friend class Engine;
    struct State {
        double unscaledDelta = 0;
        double delta = 0;
        float fixedDelta = 0.02f;
        float timeScale = 1;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        int64_t frameCount = 0;
        float maximumDelta = 1.0f / 3.0f;
        bool inFixedStep = false;
    };
    static State s_;
};

} // namespace tw
