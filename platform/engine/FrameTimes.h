#pragma once
#include <string>

namespace tw {

// What the last second of frames cost, for the status line and the on-screen counter.
class FrameTimes {
public:
    // One frame's work took `seconds` of real time and ended at `clock` (s, unscaled game time).
    static void Add(double seconds, double clock);
    struct Summary {
        int frames = 0;
        double mean = 0;  // (ms)
        double worst = 0; // (ms)
    };
    // The frames that ended within a second of the last one.
    static Summary LastSecond();
    // "4.2 ms mean, 9.8 ms worst", or "no frames".
    static std::string Text();
    static void Reset();
};

} // namespace tw
