/*
 * Holds one value of several possible kinds and converts it on request. The getters convert
 * loosely between bool, int and float, and return a default instead of failing when the kind does
 * not fit. FromJson and ToJson carry values to and from JSON, where the element count tells a
 * vector from a colour.
 */
#include "platform/engine/Value.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"

namespace tw {

Value::Value(GameObject* g) : v_(Ref<GameObject>(g)) {}

bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<int>(&v_)) return *i != 0;
    if (auto* f = std::get_if<float>(&v_)) return *f != 0;
    return false;
}

int Value::AsInt() const {
    if (auto* i = std::get_if<int>(&v_)) return *i;
    // The fraction is cut off, so 2.9 gives 2 and -2.9 gives -2; NaN and infinity give 0.
    if (auto* f = std::get_if<float>(&v_)) return std::isfinite(*f) ? static_cast<int>(*f) : 0;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return 0;
}

float Value::AsFloat() const {
    if (auto* f = std::get_if<float>(&v_)) return *f;
    if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0f : 0.0f;
    return 0;
}

std::string FormatFloat(float f) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f gives 0.1. It adds no terminator, hence the length taken from res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

std::string Value::AsString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* i = std::get_if<int>(&v_)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v_)) return FormatFloat(*f);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
    // A reference that no longer yields an object reads as empty text.
    if (auto* g = std::get_if<Ref<GameObject>>(&v_)) return g->get() ? g->get()->name : std::string();
    return {};
}

Vector3 Value::AsVector3() const {
    if (auto* v = std::get_if<Vector3>(&v_)) return *v;
    return {};
}

Color Value::AsColor() const {
    if (auto* c = std::get_if<Color>(&v_)) return *c;
    return {};
}

GameObject* Value::AsObject() const {
    if (auto* g = std::get_if<Ref<GameObject>>(&v_)) return g->get();
    return nullptr;
}

Value Value::FromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    // Tested before is_number, which also accepts integers: 3 stays an int while 3.0 becomes a
    // float.
    if (j.is_number_integer()) return Value(j.get<int>());
    if (j.is_number()) return Value(j.get<float>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        bool numbers = true;
        // One element that is not a number makes the whole array an empty value, as does any other
        // length.
        for (auto& e : j) numbers = numbers && e.is_number();
        if (numbers && j.size() == 3) return Value(Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
        if (numbers) return Value(Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()));
    }
    return {};
}

// An object is written as its path, so FromJson reads it back as a string and not as an object.
nlohmann::json Value::ToJson() const {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, Vector3>) return {v.x, v.y, v.z};
            else if constexpr (std::is_same_v<T, Color>) return {v.r, v.g, v.b, v.a};
            else if constexpr (std::is_same_v<T, Ref<GameObject>>) return v.get() ? nlohmann::json(v.get()->path()) : nlohmann::json();
            else return v;
        },
        v_);
}

bool Value::operator==(const Value& o) const { return v_ == o.v_; }

const Value& Args::operator[](size_t i) const {
    // Static, so the reference returned for an index past the end stays valid and a handler can
    // read an argument that was not passed.
    static const Value null;
    return i < values_.size() ? values_[i] : null;
}

} // namespace tw
