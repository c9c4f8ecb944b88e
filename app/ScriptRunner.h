#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Timed input for scripted play-throughs: a JSON array of steps, each with
// "frame": N or "at": seconds (unscaled) and one action.
class ScriptRunner {
public:
    // Reads and checks the whole file; throws std::runtime_error naming the file and step.
    void Load(const std::string& path);
    // Applies the steps due in this frame; runs in the engine's input phase.
    void ApplyDue();
    // One warning line when steps fall after the end of the run.
    void WarnUnrun() const;

private:
    struct Step {
        long long frame = -1; // -1 when timed by "at"
        double at = -1;       // (s) unscaled
        std::string action;
        nlohmann::json body;
        size_t index = 0;
    };
    void Apply(const Step& step);

    std::string path_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<std::pair<long long, std::string>> releases_; // keys to release at a frame
};
