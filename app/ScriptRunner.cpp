#include "app/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/DeviceInput.h"

using namespace tw;
using json = nlohmann::json;

namespace {
const char* kActions[] = {"axis", "named_axis", "button", "call", "click", "key", "tilt", "pointer"};

// The script's own finger, apart from the mouse (0), touches (1 up) and clicks.
constexpr int kScriptFinger = -101;

std::string KeyName(const std::string& name) { return name == "back" ? "escape" : name; }

// A JSON number a float can hold: 1e39 would become infinity in the input.
bool IsFloat(const json& v) { return v.is_number() && std::isfinite(v.get<float>()); }

bool IsEnumeratedAxis(const std::string& name) {
    return name == "Vertical" || name == "Horizontal" || name == "Pitch" || name == "Yaw";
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
            if (key == "frame" || key == "at" || key == "value" || key == "down" || key == "args" || key == "offset") continue;
            if (std::find(std::begin(kActions), std::end(kActions), key) == std::end(kActions)) {
                fail(i, "unknown key \"" + key + "\"");
            }
            if (!step.action.empty()) fail(i, "expected one action, got \"" + step.action + "\" and \"" + key + "\"");
            step.action = key;
        }
        if (step.action.empty()) fail(i, "expected an action (axis, named_axis, button, call, click, key, tilt or pointer)");
        const json& v = s[step.action];
        auto needString = [&] {
            if (!v.is_string()) fail(i, "\"" + step.action + "\": expected a name");
        };
        if (step.action == "axis" || step.action == "named_axis") {
            needString();
            if (step.action == "axis" && !IsEnumeratedAxis(v.get<std::string>())) {
                fail(i, "\"axis\": expected Vertical, Horizontal, Pitch or Yaw");
            }
            if (!s.contains("value") || !IsFloat(s["value"])) fail(i, "\"value\": expected a finite number");
        } else if (step.action == "button") {
            needString();
            if (!s.contains("down") || !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
        } else if (step.action == "call") {
            needString();
            if (s.contains("args") && !s["args"].is_array()) fail(i, "\"args\": expected an array");
        } else if (step.action == "click") {
            needString();
        } else if (step.action == "key") {
            needString();
            if (!DeviceInput::IsKey(KeyName(v.get<std::string>()))) fail(i, "\"key\": no key is called \"" + v.get<std::string>() + "\"");
            if (s.contains("down") && !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
        } else if (step.action == "pointer") {
            needString();
            if (s.contains("down") && !s["down"].is_boolean()) fail(i, "\"down\": expected true or false");
            if (s.contains("offset")) {
                const json& o = s["offset"];
                if (!o.is_array() || o.size() != 2 || !IsFloat(o[0]) || !IsFloat(o[1])) {
                    fail(i, "\"offset\": expected [x, y] in screen pixels");
                }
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
        s.action.clear();
    }
    while (next_ < steps_.size() && steps_[next_].action.empty()) ++next_;
}

void ScriptRunner::Apply(const Step& step) {
    const json& s = step.body;
    const std::string& a = step.action;
    if (a == "axis") {
        Input::SetAxis(s["axis"].get<std::string>(), s["value"].get<float>());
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
            Log::Warning(path_ + ": step " + std::to_string(step.index) + ": no action \"" + key + "\" to call");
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
    } else if (a == "pointer") {
        std::string path = s["pointer"].get<std::string>();
        GameObject* go = Engine::Get().FindByPath(path, false);
        const RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        if (!rt) {
            Log::Warning(path_ + ": step " + std::to_string(step.index) + ": no active widget at \"" + path + "\" to point at");
            return;
        }
        Vector2 at = rt->screenPosition();
        if (s.contains("offset")) at += Vector2(s["offset"][0].get<float>(), s["offset"][1].get<float>());
        if (!s.contains("down")) UIEvents::PointerMove(kScriptFinger, at);
        else if (s["down"].get<bool>()) UIEvents::PointerDown(kScriptFinger, at);
        else UIEvents::PointerUp(kScriptFinger, at);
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
