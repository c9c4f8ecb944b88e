/*
 * Builds, combines, inverts and takes apart 4x4 transforms stored by column, with element (row,
 * col) at m[col * 4 + row] and the translation in m[12] to m[14]. Vectors are columns on the
 * right, so in a * b the transform b acts first. The builders produce poses and projections, the
 * Multiply methods apply them to points or directions, and both inverse methods and the
 * determinant share one cofactor routine.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/Mathf.h"

namespace tw {

namespace {

void CheckIndex(const char* what, int i) {
    if (i < 0 || i > 3) {
        throw std::out_of_range(std::string("Matrix4x4::") + what + "(" + std::to_string(i) +
                                "): index out of range 0..3");
    }
}

// Cofactors of a column-major 4x4, worked in double; returns the determinant.
double Adjugate(const float* mf, double* inv) {
    double a[16];
    for (int i = 0; i < 16; ++i) {
        // Widened before any product, because the sums below cancel heavily when a matrix is close
        // to singular and floats would lose most digits.
        a[i] = mf[i];
    }
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the cofactors in row 0 of the result.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

} // namespace

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 r;
    // Sets just the diagonal, so it relies on a default-constructed matrix being all zeros;
    // Perspective does as well.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Equals Translate * Rotate * Scale without the two products. Scaling the columns makes scale act
// before rotation; scaling rows would apply it afterwards, along the parent's axes. With no
// rotation, scale 2 and position (5, 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
    Matrix4x4 r = Rotate(rot);
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r = identity();
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q0) {
    // The formulas below hold for unit quaternions; any other length would add scale or skew to
    // the matrix.
    const Quaternion q = q0.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r = identity();
    // Each column is where an axis ends up. For 90 degrees about Z, zz and wz are both 0.5, so
    // column 0 is (0, 1, 0): X turns to Y.
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r = identity();
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float near, float far) {
    const float tanHalf = std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
    // These inputs would divide by zero or spread NaN through the matrix, so they give identity
    // instead.
    if (aspect == 0.0f || tanHalf == 0.0f || near == far || !std::isfinite(tanHalf)) {
        return identity();
    }
    const float f = 1.0f / tanHalf;
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // After the divide by w, depth runs from -1 at near to 1 at far. With near 1 and far 3 the
    // terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
    r(2, 2) = (far + near) / (far - near);
    r(2, 3) = -2.0f * far * near / (far - near);
    r(3, 2) = 1.0f; // w takes the view depth, which grows along +Z
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near, float far) {
    if (left == right || bottom == top || near == far) {
        return identity();
    }
    // Maps each side of the box to -1 and 1, with depth growing along +Z as in Perspective. For
    // left 0 and right 10 the scale is 0.2 and the offset -1, so x = 10 lands on 1. The bottom row
    // stays (0, 0, 0, 1), so w remains 1.
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (far - near);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(far + near) / (far - near);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Quaternion rot = Quaternion::LookRotation(target - eye, up);
    // The inverse of a rigid pose: transposed rotation, then the eye moved to the origin.
    Matrix4x4 r = Rotate(Quaternion::Inverse(rot));
    // The eye offset has to be rotated as well, because points are rotated before the translation
    // is added. Storing -eye directly would be right just for an unrotated view.
    const Vector3 t = r.MultiplyVector(-eye);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Vector4 Matrix4x4::GetColumn(int col) const {
    CheckIndex("GetColumn", col);
    // A column is four neighbouring floats, while a row takes every fourth one.
    return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int row) const {
    CheckIndex("GetRow", row);
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

void Matrix4x4::SetColumn(int col, const Vector4& v) {
    // Checked before any write, so a bad index leaves the matrix as it was.
    CheckIndex("SetColumn", col);
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
}

void Matrix4x4::SetRow(int row, const Vector4& v) {
    CheckIndex("SetRow", row);
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
}

Quaternion Matrix4x4::rotation() const {
    // The first three columns are the rotated axes times their scale; normalising removes the
    // scale.
    const Vector3 c0 = Vector3(m[0], m[1], m[2]).normalized();
    const Vector3 c1 = Vector3(m[4], m[5], m[6]).normalized();
    const Vector3 c2 = Vector3(m[8], m[9], m[10]).normalized();
    // An axis squashed to zero has no direction left, so no rotation can be recovered.
    if (c0 == Vector3::zero() || c1 == Vector3::zero() || c2 == Vector3::zero()) {
        return Quaternion::identity();
    }
    return Quaternion::FromBasis(c0, c1, c2);
}

// Lengths carry no sign, so an axis scaled by -2 reads as 2 and mirroring is lost.
Vector3 Matrix4x4::lossyScale() const {
    return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
            Vector3(m[8], m[9], m[10]).magnitude()};
}

float Matrix4x4::determinant() const {
    double adj[16];
    // The cofactors are a by-product here and are dropped; to get the inverse too, call TryInverse
    // rather than both.
    return static_cast<float>(Adjugate(m, adj));
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r(row, col) = (*this)(col, row);
        }
    }
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    if (!TryInverse(r)) {
        // Identity here may also be a genuine inverse; callers that must tell the two apart need
        // TryInverse.
        return identity();
    }
    return r;
}

bool Matrix4x4::TryInverse(Matrix4x4& result) const {
    double adj[16];
    const double det = Adjugate(m, adj);
    // Just an exact zero is refused, not a small value: a uniform scale of 0.001 has a determinant
    // of about 1e-9 and still inverts well.
    if (det == 0.0 || !std::isfinite(det)) {
        return false;
    }
    // Filled separately and copied at the end, so result is untouched on failure and may be this
    // same matrix.
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) {
        r.m[i] = static_cast<float>(adj[i] / det);
        if (!std::isfinite(r.m[i])) {
            return false; // so close to singular that the inverse does not fit a float
        }
    }
    result = r;
    return true;
}

// Exact, so a product that should be identity may fail by rounding; ApproxEqual suits that case.
bool Matrix4x4::isIdentity() const { return *this == identity(); }

// One absolute tolerance serves all elements, so big translations may need a larger eps than
// rotation terms do.
bool Matrix4x4::ApproxEqual(const Matrix4x4& o, float eps) const {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m[i] - o.m[i]) > eps) {
            return false;
        }
    }
    return true;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    // The full product with w = 1, followed by the perspective divide. Through a 90 degree
    // projection of aspect 1, the point (2, 0, 4) gets w = 4 and so x = 0.5. A w of 0 has no
    // finite image, and the undivided value is returned.
    const Vector4 v = *this * Vector4(p, 1.0f);
    if (v.w == 0.0f) {
        return v.xyz();
    }
    return v.xyz() / v.w;
}

// Skips the bottom row and the divide, which matches MultiplyPoint when that row is (0, 0, 0, 1).
// Projections need MultiplyPoint.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, since moving an object does not change a direction. Scale
// still applies, so a unit vector may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Written to a fresh matrix, so assigning the product back to a or b does not disturb the
    // inputs during the loops.
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b, so (a * b) * v equals a * (b * v); swapping the
                // operands generally gives another transform.
                s += a(row, k) * b(k, col);
            }
            r(row, col) = s;
        }
    }
    return r;
}

// Adds up a's columns weighted by v's components: w = 1 brings in the translation, w = 0 leaves it
// out.
Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

// Compares floats exactly: 0 and -0 match, and a matrix holding a NaN is unequal even to itself.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

} // namespace tw
