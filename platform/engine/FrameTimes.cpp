/*
 * Keeps recent frames in one process-wide queue, trimmed as each frame is added, and works out the
 * mean and worst times afresh for each request.
 */
#include "platform/engine/FrameTimes.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace tw {
namespace {
struct Sample {
    double clock;   // (s) when the frame ended
    double seconds; // (s) what it took
};
std::deque<Sample> samples;
constexpr double kWindow = 1.0; // (s)
} // namespace

// The window ends at the newest sample, not at the time of asking. With clock 5.0, a frame that
// ended at 4.0 is dropped. Only the front is tested, so clocks must not run backwards between
// resets.
void FrameTimes::Add(double seconds, double clock) {
    samples.push_back({clock, seconds});
    while (!samples.empty() && samples.front().clock < clock - kWindow + 1e-9) samples.pop_front();
}

FrameTimes::Summary FrameTimes::LastSecond() {
    Summary s;
    for (const Sample& sample : samples) {
        ++s.frames;
        s.mean += sample.seconds;
        s.worst = std::max(s.worst, sample.seconds);
    }
    // Until here mean holds a sum in seconds: 0.004 and 0.006 give 5 ms.
    if (s.frames > 0) s.mean = s.mean * 1000.0 / s.frames;
    s.worst *= 1000.0;
    return s;
}

std::string FrameTimes::Text() {
    Summary s = LastSecond();
    if (s.frames == 0) return "no frames";
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f ms mean, %.1f ms worst", s.mean, s.worst);
    return text;
}

void FrameTimes::Reset() { samples.clear(); }

} // namespace tw
