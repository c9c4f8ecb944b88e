#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

// Column-major 4x4: element (row, col) lives at m[col * 4 + row], as GL expects. Column vectors, so
// A * B applies B first.
struct Matrix4x4 {
    float m[16] = {0};

    static Matrix4x4 zero() { return {}; }
    static Matrix4x4 identity();
    // Scale first, then rotate, then translate.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    // View to GL clip space for a left-handed view looking down +Z: near maps to -1, far to +1.
    // fovDeg (deg) vertical; near and far (m). Degenerate arguments (zero aspect or fov, near == far) give identity.
    static Matrix4x4 Perspective(float fovDeg, float aspect, float near, float far);
    // View to GL clip space, orthographic, same depth convention as Perspective. A zero-size box gives identity.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);
    // World to view for a camera at eye looking at target (view looks down +Z, +Y up); degenerate directions
    // are settled as Quaternion::LookRotation does.
    static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3::up());

    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    // Throws std::out_of_range outside 0..3.
    Vector4 GetColumn(int col) const;
    Vector4 GetRow(int row) const;
    void SetColumn(int col, const Vector4& v);
    void SetRow(int row, const Vector4& v);
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Rotation part with scale divided out (identity when a column is zero).
    Quaternion rotation() const;
    // Lengths of the first three columns.
    Vector3 lossyScale() const;

    float determinant() const;
    Matrix4x4 transpose() const;
    // Identity when the matrix is singular; use TryInverse to tell.
    Matrix4x4 inverse() const;
    // False (and result untouched) when the matrix is singular.
    bool TryInverse(Matrix4x4& result) const;
    bool isIdentity() const;
    bool ApproxEqual(const Matrix4x4& o, float eps = 1e-5f) const;

    // With the divide by w; a point that lands at w == 0 is returned undivided.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine: ignores the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Upper 3x3 only, no translation.
    Vector3 MultiplyVector(const Vector3& v) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

} // namespace tw
