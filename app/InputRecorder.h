#pragma once
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/Vector.h"

// Writes what the player did as a --script file: keys, the platform's axes and buttons, tilt,
// pointer presses, moves and releases, clicks, and the calls and virtual input a script made,
// each at the frame it happened. Replayed headless with the same seed, the run repeats.
class InputRecorder {
public:
    explicit InputRecorder(std::string path) : path_(std::move(path)) {}
    // Once a frame in the input phase, after the devices and the script wrote their input and
    // before the pointer input is delivered.
    void Capture();
    // A script step that ran this frame; steps whose effect Capture sees are left out.
    void ScriptStep(const std::string& action, const nlohmann::json& step);
    // Writes the file; false (after one error line) when it cannot be written.
    bool Save() const;
    long long frames() const { return frames_; }

private:
    void Add(const nlohmann::ordered_json& step);

    std::string path_;
    nlohmann::ordered_json steps_ = nlohmann::ordered_json::array();
    std::map<std::string, bool> keys_, buttons_; // as last recorded
    std::map<std::string, float> axes_;
    tw::Vector3 tilt_; // (g) zero, as a run without a window starts
    long long frames_ = 0;
};
