/*
 * Converts values between scene-file JSON and engine types, and object references between paths
 * and pointers. ReadRecord and WriteRecord walk a type's field list and call each field's stored
 * functions, which lead to the codecs. Bad input ends in a FieldError, while ReadContext::field
 * tracks which field was being read. The codecs for numbers, vectors, colours and curves assign
 * their target only once the whole value has passed its checks.
 */
#include "platform/engine/Reflection.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tw {

std::string JsonKind(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

void ThrowExpected(const char* expected, const json& got) {
    // A large array or object is described, not printed: the message stays one short line.
    std::string shown = got.is_structured() ? "of " + std::to_string(got.size()) + " entries" : got.dump();
    // 37 characters and the dots make 40, the longest value shown.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw FieldError(std::string("expected ") + expected + ", got " + JsonKind(got) + " " + shown);
}

json NiceNumber(float f) {
    // JSON has no notation for infinity or NaN, so these become null.
    if (!std::isfinite(f)) return nullptr;
    // The shortest text that reads back as this float, so dumps show 0.3, not 0.30000001.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    // Parsing the short text as a double gives the double nearest to 0.3. Widening the float
    // directly would carry its rounding error into the dump.
    double d = std::strtod(buf, nullptr);
    // Whole values are stored as integers, so 2.0f is written as 2. The bound keeps the cast well
    // inside the range of long long.
    if (d == std::floor(d) && std::abs(d) < 1e15) return static_cast<long long>(d);
    return d;
}

void Codec<int>::Read(const json& j, int& v, ReadContext&) {
    double d = 0;
    if (j.is_number_integer()) {
        long long i = j.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            throw FieldError("expected a 32-bit integer, got " + j.dump());
        }
        v = static_cast<int>(i);
        return;
    }
    // A whole number written with a decimal point is accepted: 3.0 reads as 3, while 3.5 falls
    // through to the error. The bound keeps the cast to int defined.
    if (j.is_number_float()) {
        d = j.get<double>();
        if (d == std::floor(d) && std::abs(d) < 2147483648.0) {
            v = static_cast<int>(d);
            return;
        }
    }
    ThrowExpected("an integer", j);
}

namespace {
// Fills out with exactly n floats or throws. Callers pass a local array and build their value
// afterwards, so a bad entry such as the "a" in [1, 2, "a"] leaves the field as it was.
void Numbers(const json& j, float* out, size_t n, const char* expected) {
    if (!j.is_array() || j.size() != n) ThrowExpected(expected, j);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) ThrowExpected(expected, j);
        out[i] = j[i].get<float>();
    }
}
} // namespace

void Codec<Vector2>::Read(const json& j, Vector2& v, ReadContext&) {
    float f[2];
    Numbers(j, f, 2, "[x, y]");
    v = Vector2(f[0], f[1]);
}

void Codec<Vector3>::Read(const json& j, Vector3& v, ReadContext&) {
    float f[3];
    Numbers(j, f, 3, "[x, y, z]");
    v = Vector3(f[0], f[1], f[2]);
}

json Codec<Vector3>::Write(const Vector3& v, WriteContext&) {
    return json::array({NiceNumber(v.x), NiceNumber(v.y), NiceNumber(v.z)});
}

void Codec<Quaternion>::Read(const json& j, Quaternion& v, ReadContext&) {
    float f[3];
    Numbers(j, f, 3, "Euler angles [x, y, z] in degrees");
    v = Quaternion::Euler(f[0], f[1], f[2]);
}

json Codec<Quaternion>::Write(const Quaternion& v, WriteContext&) {
    Vector3 e = v.eulerAngles();
    // Rounding to four decimals hides the noise of the conversion from a quaternion. It can also
    // lift an angle to a full turn: 359.99997 rounds to 360 and is written as 0.
    auto clean = [](float a) {
        float r = std::round(a * 1e4f) / 1e4f;
        return r >= 360.0f ? 0.0f : r;
    };
    return json::array({NiceNumber(clean(e.x)), NiceNumber(clean(e.y)), NiceNumber(clean(e.z))});
}

void Codec<Color>::Read(const json& j, Color& v, ReadContext&) {
    // Three entries mean an opaque colour, with alpha 1. Any other length must be four, or Numbers
    // throws.
    if (j.is_array() && j.size() == 3) {
        float f[3];
        Numbers(j, f, 3, "a colour [r, g, b, a]");
        v = Color(f[0], f[1], f[2], 1);
        return;
    }
    float f[4];
    Numbers(j, f, 4, "a colour [r, g, b, a]");
    v = Color(f[0], f[1], f[2], f[3]);
}

json Codec<Color>::Write(const Color& v, WriteContext&) {
    return json::array({NiceNumber(v.r), NiceNumber(v.g), NiceNumber(v.b), NiceNumber(v.a)});
}

void Codec<AnimationCurve>::Read(const json& j, AnimationCurve& v, ReadContext&) {
    const char* expected = "a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}";
    // The tests run in this order because looking up a missing key in a const json is not allowed.
    // The size test rejects objects with anything besides "keys".
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array() || j.size() != 1) ThrowExpected(expected, j);
    std::vector<Keyframe> keys;
    for (const json& k : j["keys"]) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) ThrowExpected(expected, j);
        for (const json& n : k) {
            if (!n.is_number()) ThrowExpected(expected, j);
        }
        Keyframe key;
        key.time = k[0].get<float>();
        key.value = k[1].get<float>();
        // A key of two numbers keeps the tangents a new Keyframe starts with. Three numbers were
        // already refused above, since a lone tangent would be ambiguous.
        if (k.size() == 4) {
            key.inTangent = k[2].get<float>();
            key.outTangent = k[3].get<float>();
        }
        keys.push_back(key);
    }
    v = AnimationCurve(keys);
}

json Codec<AnimationCurve>::Write(const AnimationCurve& v, WriteContext&) {
    json keys = json::array();
    for (const Keyframe& k : v.keys()) {
        // All four numbers are written even if the key was read from two.
        keys.push_back({NiceNumber(k.time), NiceNumber(k.value), NiceNumber(k.inTangent), NiceNumber(k.outTangent)});
    }
    return {{"keys", keys}};
}

// Returns null when no resolver was set, which ResolveReference reports like a path that was not
// found.
GameObject* ReadContext::Resolve(const std::string& path) const { return resolve ? resolve(path) : nullptr; }

// Expects an object that has a "ref" key; Codec<Ref<T>>::Read checks that before deferring the
// call. componentName is set only when the reference names a component, so the caller must pass it
// in empty.
GameObject* ResolveReference(const json& j, ReadContext& ctx, std::string& componentName) {
    if (!j["ref"].is_string()) ThrowExpected("a reference {\"ref\": \"object/path\"}", j);
    for (auto& [key, value] : j.items()) {
        // Extra keys are refused, so a misspelt "component" cannot pass unnoticed and select a
        // component by the field's type instead.
        if (key != "ref" && key != "component") throw FieldError("unknown key \"" + key + "\" in a reference");
    }
    if (j.contains("component")) {
        if (!j["component"].is_string()) ThrowExpected("a component type name", j["component"]);
        componentName = j["component"].get<std::string>();
        if (!TypeRegistry::Find(componentName)) throw FieldError("unknown component type \"" + componentName + "\"");
    }
    std::string path = j["ref"].get<std::string>();
    GameObject* go = ctx.Resolve(path);
    if (!go) throw FieldError("no object at path \"" + path + "\"");
    return go;
}

// Returns the first live component, in the order of components(), whose type is the wanted one or
// counts as it through IsA. An unregistered type name and an object without a match both give
// null.
Component* FindComponentByName(const GameObject& go, const std::string& typeName) {
    const TypeInfo* wanted = TypeRegistry::Find(typeName);
    if (!wanted) return nullptr;
    for (auto& c : go.components()) {
        if (c->alive() && c->type().IsA(*wanted)) {
            c->HandOut();
            return c.get();
        }
    }
    return nullptr;
}

namespace {
// The path a scene file uses for an object: templates under "templates/".
std::string ReferencePath(const GameObject& go) { return (go.isTemplate() ? "templates/" : "") + go.path(); }
} // namespace

// A GameObject and a Transform are both written as a bare path; the type of the field that reads
// it decides which is meant. Other components also carry their type name. A null target matches
// none of the casts and is written as null.
json WriteReference(const Object* target) {
    if (auto* go = dynamic_cast<const GameObject*>(target)) return {{"ref", ReferencePath(*go)}};
    if (auto* t = dynamic_cast<const Transform*>(target)) return {{"ref", ReferencePath(*t->gameObject())}};
    if (auto* c = dynamic_cast<const Component*>(target)) {
        return {{"ref", ReferencePath(*c->gameObject())}, {"component", c->typeName()}};
    }
    return nullptr;
}

// Fields that the JSON leaves out keep their current value, so self must already hold its
// defaults. Fields read before an error keep their new values.
void ReadRecord(const std::vector<FieldInfo>& fields, void* self, const json& j, ReadContext& ctx) {
    if (!j.is_object()) ThrowExpected("an object", j);
    std::string base = ctx.field;
    for (auto& [key, value] : j.items()) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields) {
            // The search runs on after a match, so of two fields with the same name the later one
            // is read. WriteRecord agrees with this, as the later value overwrites the earlier
            // under the same key.
            if (f.name == key) field = &f;
        }
        // Nested records extend the path: inside "stats" the key "speed" becomes "stats.speed".
        // After a throw, ctx.field still names the failing field, since base is put back only on
        // success.
        ctx.field = base.empty() ? key : base + "." + key;
        if (!field) throw FieldError("unknown field");
        field->read(self, value, ctx);
    }
    ctx.field = base;
}

// Writes each listed field, including those that still hold their default.
json WriteRecord(const std::vector<FieldInfo>& fields, const void* self, WriteContext& ctx) {
    json out = json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(self, ctx);
    return out;
}

} // namespace tw
