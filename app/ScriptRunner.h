#pragma once
#include <functional>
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

    // Told of each step as it runs, with its action and the whole step.
    std::function<void(const std::string& action, const nlohmann::json& step)> onApplied;

private:
    struct Step {
        long long frame = -1; // -1 when timed by "at"
        double at = -1;       // (s) unscaled
        std::string action;
        nlohmann::json body;
        size_t index = 0;
    };
    void Apply(const Step& step);
    // Steers and paces the player's vehicle towards the drive's next point, as keys would.
    void Steer();

    // A closed-loop drive along ground points, started by a "drive" step.
    struct Drive {
        struct Point {
            float x = 0, z = 0; // (m) world
            float pass = 0;     // (km/h) speed to pass this point at; 0 stops there
        };
        std::vector<Point> points;
        size_t next = 0;
        float speed = 0;      // (km/h) cruising speed between points
        float radius = 6;     // (m) a point within this is reached
        float gain = 0.05f;   // steering per degree off the point's bearing
        bool reverse = false; // backing, the tail first
        Point from;           // where the car stood when the drive began
        bool started = false;
        bool active = false;
    };

    std::string path_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    Drive drive_;
    std::vector<std::pair<long long, std::string>> releases_; // keys to release at a frame
};
