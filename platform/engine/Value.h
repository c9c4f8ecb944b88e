#pragma once
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace tw {

class GameObject;

// A loosely typed value passed between components by name: action arguments,
// getter results and message arguments.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, int, float, std::string, Vector3, Color, Ref<GameObject>>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Vector3 v) : v_(v) {}
    Value(Color c) : v_(c) {}
    Value(GameObject* g);
    Value(Ref<GameObject> g) : v_(std::move(g)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNumber() const { return std::holds_alternative<int>(v_) || std::holds_alternative<float>(v_); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(v_); }
    const Storage& storage() const { return v_; }

    // Conversions never throw: a value of another kind reads as the neutral value.
    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    std::string AsString() const; // numbers with a point as decimal separator
    Vector3 AsVector3() const;
    Color AsColor() const;
    GameObject* AsObject() const;

    static Value FromJson(const nlohmann::json& j);
    nlohmann::json ToJson() const;

    bool operator==(const Value& o) const;

private:
    Storage v_;
};

// An argument array; reading past its end gives a null value, so handlers
// that read element 0 of "nothing" see null instead of failing.
class Args {
public:
    Args() = default;
    Args(std::initializer_list<Value> values) : values_(values) {}
    explicit Args(std::vector<Value> values) : values_(std::move(values)) {}

    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const Value& operator[](size_t i) const;
    const std::vector<Value>& values() const { return values_; }

private:
    std::vector<Value> values_;
};

// Locale-independent float formatting: shortest text that reads back the same.
std::string FormatFloat(float f);

} // namespace tw
