/*
 * Plain float vectors of two, three and four components, with the basic arithmetic written inline
 * as constexpr so that it can also run at compile time. Longer operations, such as lengths and
 * angles, are only declared here. The types are values that share no state: binary operators and
 * static functions return new vectors, while the compound assignments and Normalize change the
 * vector they are called on. Going between Vector2 and Vector3 must be spelled out, because both
 * converting constructors are explicit.
 */
#pragma once
#include <cmath>

namespace tw {

// Needed before Vector2, whose converting constructor names Vector3 by reference before that type
// is defined.
struct Vector3;

struct Vector2 {
    float x = 0;
    float y = 0;

    // The member initialisers make a default vector zero, so it never holds uninitialised values.
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Explicit because z is lost. The body comes after Vector3, since it reads members of a type
    // still incomplete at this point.
    constexpr explicit Vector2(const Vector3& v);

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // Throws std::out_of_range outside 0..1.
    float operator[](int i) const;
    // Hands out a reference, so v[1] = 3 writes into the vector; the const overload returns a
    // copy.
    float& operator[](int i);

    float magnitude() const;
    // Saves the square root: (3, 4) gives 25. To compare with a length, square that length too, so
    // test against 25 and not 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Zero for a magnitude below 1e-5, so a degenerate vector never turns into NaN.
    Vector2 normalized() const;
    // Goes through normalized(), so a too short vector becomes zero here as well. Code that needs
    // a unit vector afterwards must handle that case.
    void Normalize() { *this = normalized(); }
    bool ApproxEqual(const Vector2& o, float eps = 1e-5f) const;

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    // A t outside 0..1 runs past the ends: from 2 to 6 with t = 1.5 gives 8. At t = 1 rounding can
    // leave the result slightly off b.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // Multiplies component by component: (2, 3) and (4, 5) give (8, 15), where Dot gives the
    // single number 23.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b);
    static Vector2 Max(const Vector2& a, const Vector2& b);
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // (deg) in [0, 180]; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // (deg) in [-180, 180], positive counter-clockwise.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // velocity is a non-const reference, so the caller keeps it, one per smoothed value. Here too
    // deltaTime has no default and must be passed.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // s is taken by value, so dividing a vector by its own component works: (2, 4) /= v.x gives
    // (1, 2). With a reference, y would be divided by the already changed x. A zero s is not
    // caught and yields infinities or NaN.
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
// Points from b to a, so target - position is the way to the target.
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(const Vector2& v, float s) { return {v.x / s, v.y / s}; }
// Exact comparison, without tolerance: results that differ only by rounding are unequal, which is
// what ApproxEqual is for. A vector holding NaN is not even equal to itself.
constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Leaves z at 0. It is not explicit, so a braced pair such as {1, 2} is accepted where a
    // Vector3 is expected.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
    constexpr explicit Vector3(const Vector2& v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    // With right as +x and up as +y, forward is +z, which equals Cross(right, up).
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // Throws std::out_of_range outside 0..2.
    float operator[](int i) const;
    float& operator[](int i);

    float magnitude() const;
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Zero for a magnitude below 1e-5, so a degenerate vector never turns into NaN.
    Vector3 normalized() const;
    void Normalize() { *this = normalized(); }
    bool ApproxEqual(const Vector3& o, float eps = 1e-5f) const;

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: swapping a and b flips the sign. (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
    // Parallel or zero inputs give a zero vector up to rounding, so check the length before using
    // the result as a direction.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    // Interpolates in a straight line, so halfway between two unit vectors the length is below 1;
    // Slerp turns the direction instead.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    // Critically damped spring towards target; velocity (per s) is carried between calls. smoothTime and
    // deltaTime (s); maxSpeed (per s) caps the chase, Mathf::Infinity for none. deltaTime has no default on
    // purpose: a forgotten frame time must not compile.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // (deg) in [0, 180]; 0 when either vector is zero.
    static float Angle(const Vector3& from, const Vector3& to);
    // (deg) in [-180, 180], signed by which side of axis the turn goes.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // Zero when onNormal is zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(const Vector3& a, const Vector3& b);
    static Vector3 Max(const Vector3& a, const Vector3& b);
    // Turns the direction by angle and blends the length; t clamped to [0, 1].
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // As in Vector2, s is a copy and must not be zero.
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
};

// Placed here because Vector3 is complete only now; z is dropped without any projection.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator/(const Vector3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }
// Exact, like the Vector2 comparison.
constexpr bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// Built on ==, so the two cannot disagree, and a vector with a NaN in it counts as different from
// everything.
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Extends a Vector3 by a fourth component, which the caller has to choose because w_ has no
    // default.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    // Throws std::out_of_range outside 0..3.
    float operator[](int i) const;
    float& operator[](int i);

    // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
    constexpr Vector3 xyz() const { return {x, y, z}; }
    float magnitude() const;
    // w counts like the other components: (1, 2, 2, 4) gives 1 + 4 + 4 + 16 = 25. For the length
    // of the first three alone, go through xyz().
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    bool ApproxEqual(const Vector4& o, float eps = 1e-5f) const;

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // t is not clamped, and w is blended in the same way as x, y and z.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    // Divides w too, and a zero s is not caught.
    constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator*(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator*(float s, const Vector4& v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator/(const Vector4& v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
// Exact in all four components, so vectors that differ only in w are unequal.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

// Every component is a number and not infinite.
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace tw
