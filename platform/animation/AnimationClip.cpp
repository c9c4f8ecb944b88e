/*
 * Reads clips from JSON, works out how a playhead travels in one step, and applies curves and
 * events to live objects. Parse turns a property text into a kind, a component and a colour name,
 * on reading and again in BoundClip::Bind, which also looks up the target objects. StepClip is
 * pure arithmetic and returns the new time with the spans travelled. Sample writes the curve
 * values for a time, and FireEvents sends the events inside the spans. Both work on the clip copy
 * that Bind stores, so Bind has to come first.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace tw {
namespace {
constexpr int kMaxCyclesPerStep = 100; // a looping step crosses at most this many cycles' events

// Only colours reach the fourth entry, so "a" is valid as a channel but gives -1 as an axis.
int AxisIndex(const std::string& s, bool colour) {
    static const char* const xyz[] = {"x", "y", "z"};
    static const char* const rgba[] = {"r", "g", "b", "a"};
    int n = colour ? 4 : 3;
    for (int i = 0; i < n; ++i) {
        if (s == (colour ? rgba[i] : xyz[i])) return i;
    }
    return -1;
}
} // namespace

void Codec<AnimationEvent>::Read(const json& j, AnimationEvent& v, ReadContext& ctx) {
    if (!j.is_object()) ThrowExpected("an event {\"time\": s, \"function\": name, \"argument\": value}", j);
    // Starts from defaults, so a key absent from the JSON does not leave an old value behind.
    v = AnimationEvent{};
    std::string base = ctx.field;
    bool named = false;
    for (auto& [key, value] : j.items()) {
        ctx.field = base + "." + key;
        if (key == "time") {
            Codec<float>::Read(value, v.time, ctx);
        } else if (key == "function") {
            Codec<std::string>::Read(value, v.function, ctx);
            // An empty name counts as missing and is refused after the loop.
            named = !v.function.empty();
        } else if (key == "argument") {
            v.argument = Value::FromJson(value);
            // A null Value from JSON that is not null means its shape was not understood; a
            // literal null is accepted as no argument.
            if (v.argument.isNull() && !value.is_null()) ThrowExpected("a bool, number, string, [x, y, z] or [r, g, b, a]", value);
        } else {
            throw FieldError("unknown event key \"" + key + "\" (expected time, function or argument)");
        }
    }
    // Back to the event itself, so the error below does not name the last key read.
    ctx.field = base;
    if (!named) throw FieldError("an event needs a \"function\" to call");
}

json Codec<AnimationEvent>::Write(const AnimationEvent& v, WriteContext&) {
    json out = {{"time", NiceNumber(v.time)}, {"function", v.function}};
    if (!v.argument.isNull()) out["argument"] = v.argument.ToJson();
    return out;
}

// Splits property into its parts: "localScale.y" gives Scale with component 1, and
// "material.tint.a" gives MaterialColor with colorName "tint" and component 3. After a failure the
// fields may be half set, with component at -1, so the binding must not be sampled.
bool AnimationBinding::Parse(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "property \"" + property + "\": " + why;
        return false;
    };
    size_t dot = property.find('.');
    // Without a dot the position is npos, and substr takes the whole text.
    std::string head = property.substr(0, dot);
    if (head == "active" && dot == std::string::npos) {
        kind = Kind::Active;
        return true;
    }
    if (dot == std::string::npos) {
        return fail("expected localPosition.x, localEulerAngles.y, localScale.z, active or material.<colour>.r");
    }
    std::string rest = property.substr(dot + 1);
    if (head == "material") {
        // The last dot separates the channel, so a colour name may contain dots itself. Position 0
        // means an empty name, as in "material..r".
        size_t last = rest.rfind('.');
        if (last == std::string::npos || last == 0) return fail("expected material.<colour>.r, .g, .b or .a");
        colorName = rest.substr(0, last);
        component = AxisIndex(rest.substr(last + 1), true);
        if (component < 0) return fail("expected the channel r, g, b or a at the end");
        kind = Kind::MaterialColor;
        return true;
    }
    if (head == "localPosition") kind = Kind::Position;
    else if (head == "localEulerAngles") kind = Kind::Euler;
    else if (head == "localScale") kind = Kind::Scale;
    else return fail("expected localPosition, localEulerAngles, localScale, active or material");
    component = AxisIndex(rest, false);
    if (component < 0) return fail("expected the axis x, y or z after the dot");
    return true;
}

void Codec<AnimationBinding>::Read(const json& j, AnimationBinding& v, ReadContext& ctx) {
    if (!j.is_object()) ThrowExpected("a curve {\"path\": \"child\", \"property\": name, \"curve\": {...}}", j);
    v = AnimationBinding{};
    std::string base = ctx.field;
    for (auto& [key, value] : j.items()) {
        ctx.field = base + "." + key;
        if (key == "path") Codec<std::string>::Read(value, v.path, ctx);
        else if (key == "property") Codec<std::string>::Read(value, v.property, ctx);
        else if (key == "curve") Codec<AnimationCurve>::Read(value, v.curve, ctx);
        else throw FieldError("unknown curve key \"" + key + "\" (expected path, property or curve)");
    }
    // Parsed after the loop because the keys come in no fixed order; the field is set by hand so
    // an error points at the property.
    ctx.field = base + ".property";
    std::string why;
    if (!v.Parse(&why)) throw FieldError(why);
    ctx.field = base;
}

json Codec<AnimationBinding>::Write(const AnimationBinding& v, WriteContext& ctx) {
    return {{"path", v.path}, {"property", v.property}, {"curve", Codec<AnimationCurve>::Write(v.curve, ctx)}};
}

void AnimationClip::Reflect(FieldList<AnimationClip>& f) {
    f.Field("name", &AnimationClip::name)
        .Field("length", &AnimationClip::length)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("curves", &AnimationClip::curves)
        .Field("events", &AnimationClip::events);
}

// An explicit length wins, even over later keys. Otherwise the latest key or event decides: curves
// ending at 1.5 and an event at 2 give 2.
float AnimationClip::Length() const {
    if (length > 0) return length;
    float last = 0;
    for (const auto& b : curves) {
        if (!b.curve.keys().empty()) last = std::max(last, b.curve.keys().back().time);
    }
    for (const auto& e : events) last = std::max(last, e.time);
    return last;
}

// Moves the playhead from boundary to boundary and records each stretch as a span. With length 2,
// time 1.5 and delta 1, Loop yields 1.5 to 2 and 0 to 0.5, ending at 0.5; PingPong yields 1.5 to 2
// and 2 to 1.5, with reversed set.
ClipStep StepClip(float time, float delta, float length, WrapMode wrap, bool fresh) {
    ClipStep out;
    if (!std::isfinite(delta)) delta = 0;
    // Written as a negation so that a NaN length is caught as well.
    if (!(length > 0)) {
        // Nothing to travel: any movement arrives at once, and a fresh start crosses the one moment there is.
        out.time = 0;
        if (delta != 0) {
            out.reachedEnd = true;
            if (fresh) out.spans.push_back({0, 0, true});
        }
        return out;
    }
    float t = std::clamp(std::isfinite(time) ? time : 0.0f, 0.0f, length);
    float dir = delta > 0 ? 1.0f : -1.0f;
    float remaining = std::fabs(delta);
    float cycle = wrap == WrapMode::PingPong ? 2 * length : length;
    if ((wrap == WrapMode::Loop || wrap == WrapMode::PingPong) && remaining > cycle * kMaxCyclesPerStep) {
        // Drops whole cycles but keeps the remainder, so the final position holds: a Loop of
        // length 1 moved by 250.25 travels 100.25. A ping-pong cycle is there and back, so its
        // direction holds too.
        remaining = cycle * kMaxCyclesPerStep + std::fmod(remaining, cycle);
    }
    bool include = fresh;
    while (remaining > 0) {
        float boundary = dir > 0 ? length : 0;
        float room = std::fabs(boundary - t);
        // Strictly less, so landing exactly on the boundary counts as reaching it: a Once clip of
        // length 1 at 0.5 with delta 0.5 sets reachedEnd in this step.
        if (remaining < room) {
            float to = t + dir * remaining;
            out.spans.push_back({t, to, include});
            t = to;
            break;
        }
        if (room > 0) out.spans.push_back({t, boundary, include});
        remaining -= room;
        t = boundary;
        if (wrap == WrapMode::Once || wrap == WrapMode::ClampForever) {
            out.reachedEnd = true;
            break;
        }
        if (wrap == WrapMode::Loop) {
            // Over the seam: the far end is the same moment, and it counts as crossed.
            t = dir > 0 ? 0 : length;
            include = true;
            // No travel is left to carry the include flag, and the next step will not include its
            // start, so an empty span crosses this moment now.
            if (remaining == 0) out.spans.push_back({t, t, true});
        } else {
            dir = -dir;
            // The span that led to the turning point already contained it; including it again
            // would fire its events twice.
            include = false;
            // Toggled rather than set, because two turns within one step cancel out.
            out.reversed = !out.reversed;
        }
    }
    out.time = t;
    return out;
}

// Works on a copy, so later edits to the caller's clip count only after another Bind. A curve that
// cannot be bound is logged and skipped, and the others still play.
void BoundClip::Bind(const AnimationClip& clip, GameObject& root, const std::string& owner) {
    clip_ = clip;
    length_ = clip_.Length();
    root_ = Ref<GameObject>(&root);
    owner_ = owner;
    targets_.clear();
    for (size_t i = 0; i < clip_.curves.size(); ++i) {
        AnimationBinding& b = clip_.curves[i];
        std::string why;
        if (!b.Parse(&why)) {
            Log::Error(owner_ + ": clip \"" + clip_.name + "\": " + why);
            continue;
        }
        GameObject* target = &root;
        if (!b.path.empty()) {
            Transform* t = root.transform().Find(b.path);
            if (!t) {
                Log::Error(owner_ + ": clip \"" + clip_.name + "\": no object at path \"" + b.path + "\" below it");
                continue;
            }
            target = t->gameObject();
        }
        if (b.kind == AnimationBinding::Kind::MaterialColor && !target->GetComponent<MeshRenderer>()) {
            Log::Error(owner_ + ": clip \"" + clip_.name + "\": \"" + target->path() + "\" has no MeshRenderer for " +
                       b.property);
            continue;
        }
        // Keeps the curve's index because skipped curves make targets_ shorter than curves.
        Target entry{i, Ref<GameObject>(target), target->transform().localEulerAngles()};
        targets_.push_back(entry);
    }
    // FireEvents relies on time order; the stable sort keeps events of equal time in the order
    // they were written.
    std::stable_sort(clip_.events.begin(), clip_.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Indexed like the sorted events, so it is reset together with them.
    reported_.assign(clip_.events.size(), false);
}

void BoundClip::Sample(float time) {
    // Euler angles are written whole, so axes a clip does not animate keep their pose from binding time.
    std::vector<std::pair<GameObject*, Vector3>> eulers;
    for (const Target& target : targets_) {
        GameObject* go = target.object.get();
        if (!go) continue;
        const AnimationBinding& b = clip_.curves[target.binding];
        float v = b.curve.Evaluate(time);
        Transform& t = go->transform();
        switch (b.kind) {
        case AnimationBinding::Kind::Position: {
            // Changes one component and writes the vector back, so the other axes keep whatever
            // value they have now.
            Vector3 p = t.localPosition();
            p[b.component] = v;
            t.setLocalPosition(p);
            break;
        }
        case AnimationBinding::Kind::Scale: {
            Vector3 s = t.localScale();
            s[b.component] = v;
            t.setLocalScale(s);
            break;
        }
        case AnimationBinding::Kind::Euler: {
            // Curves for several axes of one object share an entry, so the write after the loop
            // carries them together.
            auto it = std::find_if(eulers.begin(), eulers.end(), [go](const auto& e) { return e.first == go; });
            if (it == eulers.end()) {
                eulers.emplace_back(go, target.baseEuler);
                it = eulers.end() - 1;
            }
            it->second[b.component] = v;
            break;
        }
        case AnimationBinding::Kind::Active:
            // The curve acts as a switch: above 0.5 is active, 0.5 itself is not. SetActive runs
            // only on a change.
            if (go->activeSelf() != (v > 0.5f)) go->SetActive(v > 0.5f);
            break;
        case AnimationBinding::Kind::MaterialColor:
            if (auto* r = go->GetComponent<MeshRenderer>()) {
                if (auto m = r->material()) {
                    Color c = m->GetColor(b.colorName);
                    c[b.component] = v;
                    m->SetColor(b.colorName, c);
                }
            }
            break;
        }
    }
    for (auto& [go, e] : eulers) go->transform().setLocalEulerAngles(e);
}

void BoundClip::FireEvents(const std::vector<ClipSpan>& spans) {
    // The far end always belongs to a span, the near end only with includeFrom. An event at 1
    // therefore fires in the span 0 to 1 and not again in 1 to 2.
    auto inside = [](const ClipSpan& s, float t) {
        if (s.from <= s.to) return (s.includeFrom ? t >= s.from : t > s.from) && t <= s.to;
        return (s.includeFrom ? t <= s.from : t < s.from) && t >= s.to;
    };
    for (const ClipSpan& span : spans) {
        bool backwards = span.to < span.from;
        size_t n = clip_.events.size();
        for (size_t k = 0; k < n; ++k) {
            // Backward travel walks the sorted list from its end, so events fire in the order the
            // playhead meets them.
            size_t i = backwards ? n - 1 - k : k;
            const AnimationEvent& e = clip_.events[i];
            if (!inside(span, e.time)) continue;
            // Fetched anew for each event, since the previous handler may have destroyed the
            // object.
            GameObject* root = root_.get();
            if (!root) return;
            bool handled = false;
            for (const auto& c : root->components()) {
                if (c->alive() && c->type().FindMessage(e.function)) handled = true;
            }
            // Logged once per event and binding, or a looping clip would repeat the message on
            // every pass.
            if (!handled && !reported_[i]) {
                reported_[i] = true;
                Log::Error(owner_ + ": clip \"" + clip_.name + "\": event \"" + e.function + "\" at " +
                           FormatFloat(e.time) + " s has no handler on this object");
            }
            root->SendMessage(e.function, e.argument);
        }
    }
}

} // namespace tw
