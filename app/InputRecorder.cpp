#include "app/InputRecorder.h"

#include <fstream>

#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/DeviceInput.h"

using namespace tw;
using json = nlohmann::json;
using step = nlohmann::ordered_json;

namespace {
// Floats go out as the doubles that hold them exactly, so they read back bit for bit.
json Number(float v) { return static_cast<double>(v); }

// Key, button and axis changes of this frame, against what was last recorded. A press and a
// release inside one frame are both kept: the game saw them as "down" and "up" this frame.
template <class Emit>
void Presses(std::map<std::string, bool>& recorded, void (*forEach)(const Input::PressVisitor&), Emit emit) {
    const int64_t frame = Time::frameCount();
    forEach([&](const std::string& name, bool down, int64_t pressed, int64_t released) {
        bool& was = recorded[name];
        if (pressed == frame && released == frame) {
            // Both edges in this frame: replay them in the order that leaves the key as it is.
            emit(name, !down);
            emit(name, down);
        } else if (was != down) {
            emit(name, down);
        }
        was = down;
    });
}
} // namespace

void InputRecorder::Add(const nlohmann::ordered_json& step) {
    // The frame first, as a script is written by hand.
    nlohmann::ordered_json out = {{"frame", Time::frameCount()}};
    for (auto& [key, value] : step.items()) {
        if (key != "frame") out[key] = value;
    }
    steps_.push_back(std::move(out));
}

void InputRecorder::ScriptStep(const std::string& action, const json& body) {
    // Keys, axes, tilt, pointers, clicks and drives reach the input that Capture reads.
    if (action != "call" && action != "named_axis" && action != "button") return;
    step copy = {{action, body[action]}};
    for (auto& [key, value] : body.items()) {
        if (key != action && key != "at" && key != "frame") copy[key] = value;
    }
    Add(copy);
}

void InputRecorder::Capture() {
    frames_ = Time::frameCount();
    Presses(keys_, &Input::ForEachKey, [&](const std::string& name, bool down) {
        if (!DeviceInput::IsKey(name)) return; // no key of that name to press in a replay
        Add(step{{"key", name}, {"down", down}});
    });
    Presses(buttons_, &Input::ForEachButton,
            [&](const std::string& name, bool down) { Add(step{{"device_button", name}, {"down", down}}); });
    Input::ForEachAxis([&](const std::string& name, float value) {
        auto it = axes_.find(name);
        if ((it == axes_.end() ? 0.0f : it->second) == value) return;
        axes_[name] = value;
        Add(step{{"axis", name}, {"value", Number(value)}});
    });
    Vector3 g = Input::acceleration();
    if (g != tilt_) {
        tilt_ = g;
        Add(step{{"tilt", {Number(g.x), Number(g.y), Number(g.z)}}});
    }
    for (const UIEvents::Pending& p : UIEvents::Waiting()) {
        using Kind = UIEvents::Pending::Kind;
        if (p.kind == Kind::Click) {
            if (!p.widget.empty()) Add(step{{"click", p.widget}});
            continue;
        }
        step s = {{"pointer", {Number(p.position.x), Number(p.position.y)}}, {"finger", p.finger}};
        if (p.kind != Kind::Move) s["down"] = p.kind == Kind::Down;
        Add(s);
    }
}

bool InputRecorder::Save() const {
    std::ofstream out(path_);
    // One step a line: a recording is read and cut by hand.
    out << "[\n";
    for (size_t i = 0; i < steps_.size(); ++i) out << "  " << steps_[i].dump() << (i + 1 < steps_.size() ? ",\n" : "\n");
    out << "]\n";
    out.close();
    if (!out) {
        Log::Error("--record: cannot write " + path_);
        return false;
    }
    return true;
}
