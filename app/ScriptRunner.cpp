#include "app/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/DeviceInput.h"

using namespace tw;
using json = nlohmann::json;

namespace {
const char* kActions[] = {"axis", "named_axis", "button", "device_button", "call", "click", "key", "tilt", "pointer", "drive"};
const char* kFields[] = {"frame", "at", "value", "down", "args", "offset", "finger", "speed", "radius", "gain", "stop", "reverse"};

// The drive's speed pedal: full throttle or full brake this far off the target speed.
constexpr float kSpeedBand = 10;  // (km/h)
// Under this the brake pedal would reverse the car instead, so the stop lets go.
constexpr float kStoppedSpeed = 2; // (km/h)
// The drive slows for a point's passing speed as if braking this hard from there back.
constexpr float kBraking = 5; // (m/s^2)
// Sine of the pitch past which the drive holds the wheel straight (45 degrees).
constexpr float kSteepSine = 0.7f;

// The script's own finger, apart from the mouse (0), touches (1 up) and clicks.
constexpr int kScriptFinger = -101;

std::string KeyName(const std::string& name) { return name == "back" ? "escape" : name; }

// A name from the file, quoted, and cut short: a message stays one readable line.
std::string Quoted(const std::string& name) {
    constexpr size_t kShown = 60; // (characters)
    return "\"" + (name.size() > kShown ? name.substr(0, kShown) + "..." : name) + "\"";
}

// A JSON number a float can hold: 1e39 would become infinity in the input.
bool IsFloat(const json& v) { return v.is_number() && std::isfinite(v.get<float>()); }

// The axes the keyboard, the mouse and the pads write, held levels and buttons-as-pedals included:
// a recording of a windowed run holds each of them.
const char* kPlatformAxes[] = {"Vertical", "Horizontal", "Pitch", "Yaw", "CameraZoom", "Mouse X", "Mouse Y", "Throttle", "Flaps",
                               "Water", "Fire2", "Fire3", "Jump", "brake", "enginestart", "camera"};
// The buttons the keyboard, the mouse and the pads press.
const char* kPlatformButtons[] = {"Fire2", "Fire3", "Jump", "brake", "enginestart", "camera"};

bool IsPlatformAxis(const std::string& name) { return std::find(std::begin(kPlatformAxes), std::end(kPlatformAxes), name) != std::end(kPlatformAxes); }
bool IsPlatformButton(const std::string& name) {
    return std::find(std::begin(kPlatformButtons), std::end(kPlatformButtons), name) != std::end(kPlatformButtons);
}

// "a, b or c" of a list of names.
template <size_t N>
std::string OneOf(const char* const (&names)[N]) {
    std::string out;
    for (size_t i = 0; i < N; ++i) out += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
    return out;
}
} // namespace

void ScriptRunner::Load(const std::string& path) {
    path_ = path;
    json doc;
    try {
        doc = SceneLoader::ReadFile(path);
    } catch (const LoadError& e) {
        throw std::runtime_error(e.what());
    }
    auto fail = [&](size_t i, const std::string& what) {
        throw std::runtime_error(path + ": step " + std::to_string(i) + ": " + what);
    };
    if (!doc.is_array()) throw std::runtime_error(path + ": expected an array of steps");
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& s = doc[i];
        if (!s.is_object()) fail(i, "expected an object");
        Step step;
        step.index = i;
        if (s.contains("frame") == s.contains("at")) fail(i, "expected exactly one of \"frame\" and \"at\"");
        if (s.contains("frame")) {
            if (!s["frame"].is_number_integer() || s["frame"].get<long long>() < 0) fail(i, "\"frame\": expected a whole number >= 0");
            step.frame = s["frame"].get<long long>();
        } else {
            if (!s["at"].is_number() || s["at"].get<double>() < 0) fail(i, "\"at\": expected seconds >= 0");
            step.at = s["at"].get<double>();
        }
        for (auto& [key, value] : s.items()) {
            if (std::find(std::begin(kFields), std::end(kFields), key) != std::end(kFields)) continue;
            if (std::find(std::begin(kActions), std::end(kActions), key) == std::end(kActions)) {
                fail(i, "unknown key " + Quoted(key));
            }
            if (!step.action.empty()) fail(i, "expected one action, got " + Quoted(step.action) + " and " + Quoted(key));
            step.action = key;
        }
        if (step.action.empty()) fail(i, "expected an action (axis, named_axis, button, call, click, key, tilt, pointer or drive)");
        const json& v = s[step.action];
        auto needString = [&] {
            if (!v.is_string()) fail(i, "\"" + step.action + "\": expected a name");
        };
        if (step.action == "axis" || step.action == "named_axis") {
            needString();
            if (step.action == "axis" && !IsPlatformAxis(v.get<std::string>())) {
                fail(i, "\"axis\": expected " + OneOf(kPlatformAxes));
            }
            if (!s.contains("value") || !IsFloat(s["value"])) fail(i, "\"value\": expected a finite number");
        } else if (step.action == "button") {
            needString();
            if (!s.contains("down") || !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
        } else if (step.action == "device_button") {
            needString();
            if (!IsPlatformButton(v.get<std::string>())) fail(i, "\"device_button\": expected " + OneOf(kPlatformButtons));
            if (!s.contains("down") || !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
        } else if (step.action == "call") {
            needString();
            if (s.contains("args") && !s["args"].is_array()) fail(i, "\"args\": expected an array");
        } else if (step.action == "click") {
            needString();
        } else if (step.action == "key") {
            needString();
            if (!DeviceInput::IsKey(KeyName(v.get<std::string>()))) fail(i, "\"key\": no key is called " + Quoted(v.get<std::string>()));
            if (s.contains("down") && !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
        } else if (step.action == "pointer") {
            // A widget's path, or a point on the screen (px, from the bottom left).
            bool point = v.is_array() && v.size() == 2 && IsFloat(v[0]) && IsFloat(v[1]);
            if (!point && !v.is_string()) fail(i, "\"pointer\": expected a widget's path or [x, y] in screen pixels");
            if (s.contains("down") && !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
            if (s.contains("finger") && !s["finger"].is_number_integer()) fail(i, "\"finger\": expected a whole number");
            if (s.contains("offset")) {
                const json& o = s["offset"];
                if (!o.is_array() || o.size() != 2 || !IsFloat(o[0]) || !IsFloat(o[1])) {
                    fail(i, "\"offset\": expected [x, y] in screen pixels");
                }
            }
        } else if (step.action == "drive") {
            if (!v.is_array() || v.empty()) fail(i, "\"drive\": expected an array of [x, z] points");
            for (size_t p = 0; p < v.size(); ++p) {
                const json& pt = v[p];
                bool ok = pt.is_array() && (pt.size() == 2 || pt.size() == 3);
                for (size_t k = 0; ok && k < pt.size(); ++k) ok = pt[k].is_number() && std::isfinite(pt[k].get<double>());
                if (ok && pt.size() == 3) ok = pt[2].get<double>() >= 0;
                if (!ok) fail(i, "\"drive\": point " + std::to_string(p) + ": expected [x, z] in m or [x, z, km/h] with a speed >= 0");
            }
            auto positive = [&](const char* field, bool required) {
                if (!s.contains(field)) {
                    if (required) fail(i, std::string("\"") + field + "\": expected a number > 0");
                    return;
                }
                const json& f = s[field];
                if (!f.is_number() || !std::isfinite(f.get<double>()) || f.get<double>() <= 0) {
                    fail(i, std::string("\"") + field + "\": expected a number > 0");
                }
            };
            positive("speed", true);
            positive("radius", false);
            positive("gain", false);
            for (const char* flag : {"stop", "reverse"}) {
                if (s.contains(flag) && !s[flag].is_boolean()) fail(i, std::string("\"") + flag + "\": expected true or false");
            }
        } else if (step.action == "tilt") {
            if (!v.is_array() || v.size() != 3 || !IsFloat(v[0]) || !IsFloat(v[1]) || !IsFloat(v[2])) {
                fail(i, "\"tilt\": expected [x, y, z] in g");
            }
        }
        step.body = s;
        steps_.push_back(std::move(step));
    }
    // Frame steps and timed steps interleave by when they fall due; keep file order otherwise.
    std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
        double ka = a.frame >= 0 ? a.frame / 60.0 : a.at;
        double kb = b.frame >= 0 ? b.frame / 60.0 : b.at;
        return ka < kb;
    });
}

void ScriptRunner::ApplyDue() {
    long long frame = Time::frameCount();
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (it->first <= frame) {
            DeviceInput::PressKey(it->second, false);
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    // Steps are checked one by one: a frame step and a timed step may be due in either order.
    for (size_t i = next_; i < steps_.size(); ++i) {
        Step& s = steps_[i];
        if (s.action.empty()) continue;
        bool due = s.frame >= 0 ? s.frame <= frame : s.at <= Time::unscaledTimeAsDouble() + 1e-9;
        if (!due) continue;
        Apply(s);
        if (onApplied) onApplied(s.action, s.body);
        s.action.clear();
    }
    while (next_ < steps_.size() && steps_[next_].action.empty()) ++next_;
    if (drive_.active) Steer();
}

void ScriptRunner::Steer() {
    GameObject* car = GameManager::GetPlayer();
    const Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
    if (!body) return;
    const Transform& t = car->transform();
    Vector3 at = t.position(), fwd = t.forward();
    // Reversing, the tail leads: the way of travel is backwards and the wheel acts the other way.
    float way = drive_.reverse ? -1.0f : 1.0f;
    Vector3 heading = fwd * way;
    float speed = Vector3::Dot(body->velocity(), heading) * 3.6f; // (km/h) signed along the way of travel
    if (!drive_.started) {
        drive_.from = {at.x, at.z, 0};
        drive_.started = true;
    }
    // A point is passed within the radius, or once the car is beyond it along the leg that leads
    // to it: a point missed by a little is not circled back to. A stop point brakes till the car stands.
    while (drive_.next < drive_.points.size()) {
        const Drive::Point& p = drive_.points[drive_.next];
        const Drive::Point& o = drive_.next ? drive_.points[drive_.next - 1] : drive_.from;
        bool passed = std::hypot(p.x - at.x, p.z - at.z) <= drive_.radius ||
                      (at.x - p.x) * (p.x - o.x) + (at.z - p.z) * (p.z - o.z) > 0;
        if (!passed) break;
        if (p.pass == 0 && speed > kStoppedSpeed) {
            Input::SetAxis("Horizontal", 0);
            Input::SetAxis("Vertical", -way);
            return;
        }
        ++drive_.next;
    }
    if (drive_.next == drive_.points.size()) {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        drive_.active = false;
        return;
    }
    const Drive::Point& p = drive_.points[drive_.next];
    float dx = p.x - at.x, dz = p.z - at.z;
    // Bearing of the point off the way of travel, seen from above: positive to the right (+x of a
    // car heading +z).
    float side = dx * heading.z - dz * heading.x, ahead = dx * heading.x + dz * heading.z;
    float bearing = Mathf::Atan2(side, ahead) * Mathf::Rad2Deg; // (deg)
    // Nose steeply up or down, on a ramp's wall, the bearing means little: the wheel stays straight.
    bool steep = std::abs(heading.y) > kSteepSine;
    Input::SetAxis("Horizontal", steep ? 0.0f : Mathf::Clamp(way * drive_.gain * bearing, -1.0f, 1.0f));
    // Cruise, but no faster than braking in time for the point's passing speed allows.
    float left = std::hypot(dx, dz); // (m)
    float pass = p.pass / 3.6f;      // (m/s)
    float target = Mathf::Min(drive_.speed, std::sqrt(pass * pass + 2 * kBraking * left) * 3.6f); // (km/h)
    Input::SetAxis("Vertical", way * Mathf::Clamp((target - speed) / kSpeedBand, -1.0f, 1.0f));
}

void ScriptRunner::Apply(const Step& step) {
    const json& s = step.body;
    const std::string& a = step.action;
    if (a == "axis") {
        const std::string axis = s["axis"].get<std::string>();
        // The pedals or the wheel taken by hand end a drive.
        if (axis == "Vertical" || axis == "Horizontal") drive_.active = false;
        Input::SetAxis(axis, s["value"].get<float>());
    } else if (a == "drive") {
        drive_ = Drive{};
        drive_.speed = s["speed"].get<float>();
        for (const json& pt : s["drive"]) {
            drive_.points.push_back({pt[0].get<float>(), pt[1].get<float>(), pt.size() == 3 ? pt[2].get<float>() : drive_.speed});
        }
        drive_.radius = s.value("radius", drive_.radius);
        drive_.gain = s.value("gain", drive_.gain);
        if (s.value("stop", false)) drive_.points.back().pass = 0;
        drive_.reverse = s.value("reverse", false);
        drive_.active = true;
    } else if (a == "named_axis") {
        CrossInput::SetAxis(s["named_axis"].get<std::string>(), s["value"].get<float>());
    } else if (a == "button") {
        if (s["down"].get<bool>()) {
            CrossInput::SetButtonDown(s["button"].get<std::string>());
        } else {
            CrossInput::SetButtonUp(s["button"].get<std::string>());
        }
    } else if (a == "call") {
        std::vector<Value> args;
        if (s.contains("args")) {
            for (const json& v : s["args"]) args.push_back(Value::FromJson(v));
        }
        const std::string key = s["call"].get<std::string>();
        if (!GameGUI::values().count(key)) {
            Log::Warning(path_ + ": step " + std::to_string(step.index) + ": no action " + Quoted(key) + " to call");
            return;
        }
        GameGUI::Call(key, Args(std::move(args)));
    } else if (a == "click") {
        std::string path = s["click"].get<std::string>();
        GameObject* go = Engine::Get().FindByPath(path, false);
        if (!go) {
            Log::Warning(path_ + ": step " + std::to_string(step.index) + ": no active object at \"" + path + "\" to click");
            return;
        }
        UIEvents::Click(*go);
    } else if (a == "key") {
        std::string key = KeyName(s["key"].get<std::string>());
        bool down = s.value("down", true);
        // A held or released key cancels the tap release still due for it.
        std::erase_if(releases_, [&](const auto& r) { return r.second == key; });
        DeviceInput::PressKey(key, down);
        if (!s.contains("down")) releases_.emplace_back(Time::frameCount() + 1, key);
    } else if (a == "device_button") {
        Input::SetButton(s["device_button"].get<std::string>(), s["down"].get<bool>());
    } else if (a == "pointer") {
        Vector2 at;
        if (s["pointer"].is_array()) {
            at = Vector2(s["pointer"][0].get<float>(), s["pointer"][1].get<float>());
        } else {
            std::string path = s["pointer"].get<std::string>();
            GameObject* go = Engine::Get().FindByPath(path, false);
            const RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
            if (!rt) {
                Log::Warning(path_ + ": step " + std::to_string(step.index) + ": no active widget at \"" + path + "\" to point at");
                return;
            }
            at = rt->screenPosition();
        }
        if (s.contains("offset")) at += Vector2(s["offset"][0].get<float>(), s["offset"][1].get<float>());
        int finger = s.value("finger", kScriptFinger);
        if (!s.contains("down")) UIEvents::PointerMove(finger, at);
        else if (s["down"].get<bool>()) UIEvents::PointerDown(finger, at);
        else UIEvents::PointerUp(finger, at);
    } else if (a == "tilt") {
        Input::SetAcceleration({s["tilt"][0].get<float>(), s["tilt"][1].get<float>(), s["tilt"][2].get<float>()});
    }
}

void ScriptRunner::WarnUnrun() const {
    size_t left = 0;
    const Step* first = nullptr;
    for (size_t i = next_; i < steps_.size(); ++i) {
        if (steps_[i].action.empty()) continue;
        ++left;
        if (!first || steps_[i].index < first->index) first = &steps_[i];
    }
    if (!first) return;
    std::string when = first->frame >= 0 ? "frame " + std::to_string(first->frame) : std::to_string(first->at) + " s";
    Log::Warning(path_ + ": step " + std::to_string(first->index) + " (at " + when + ") and " + std::to_string(left - 1) +
                 " other(s) never ran: the run ended at frame " + std::to_string(Time::frameCount()));
}
