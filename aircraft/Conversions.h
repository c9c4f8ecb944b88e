#pragma once

// Unit factors of the cockpit readouts.
struct Conversions {
    static constexpr float MetersPerSecondToKnots = 1.94f;
    static constexpr float MetersToFeet = 3.28f;
};
