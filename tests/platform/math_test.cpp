/*
 * Pins down the numeric behaviour of vectors, quaternions, scalar helpers, curves, matrices and
 * colours. Many tests are tables run through one loop, with SCOPED_TRACE naming the row that
 * failed. The expected values fix conventions as well as arithmetic: left-handed axes with +Z
 * forward, angles in degrees, column-major matrices, and defined results for degenerate input. The
 * printers and comparison helpers at the top serve the tests below them, and the random sweep
 * starts from a fixed seed so that a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace tw {

// Readable failure messages.
void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
// gtest finds these printers by argument-dependent lookup, so they must stay in tw beside the
// types. Inside the unnamed namespace below they would not be found.
void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
void PrintTo(const Color& c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both vectors when the
    // check fails.
    if (actual.ApproxEqual(expected, eps)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected);
}

// Same rotation (q and -q alike), tighter than operator==.
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float eps = 1e-4f) {
    if (actual.ApproxEqual(expected, eps)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected);
}

// Dot(q, q) is the squared length, so a tolerance of 1e-4 here allows the length itself to be off
// by about 5e-5.
bool IsUnit(const Quaternion& q) { return std::fabs(Quaternion::Dot(q, q) - 1.0f) < 1e-4f; }

// Deterministic pseudo-random floats for sweeps.
struct Lcg {
    // The fixed seed gives each new generator the same sequence.
    uint32_t state = 12345u;
    float Next(float lo, float hi) {
        // Unsigned arithmetic wraps modulo 2^32, and the generator relies on that wrap as its
        // modulus.
        state = state * 1664525u + 1013904223u;
        // Shifting out the low 8 bits drops the weakest bits of such a generator. The 24 that
        // remain fit a float exactly, so the fraction lies in [0, 1).
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

} // namespace

// ---------------------------------------------------------------- Vector

TEST(Vector3Test, BasisAndCrossFollowLeftHandedAxes) {
    // The products go round the cycle X, Y, Z. With X right, Y up and Z pointing forward, that
    // cycle is what makes the axes left-handed.
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(-Vector3::forward(), Vector3::back());
    EXPECT_EQ(2.0f * Vector3(1, 2, 3), Vector3(1, 2, 3) * 2.0f);
    EXPECT_EQ(Vector3(1, 2), Vector3(1, 2, 0));
    Vector3 v(1, 2, 3);
    v[2] = 7;
    EXPECT_EQ(v.z, 7.0f);
    // Indices are signed and checked at both ends, so 3 and −1 both throw instead of reading a
    // neighbouring value.
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(v[-1], std::out_of_range);
}

TEST(Vector3Test, Angles) {
    struct Case {
        Vector3 from, to, axis;
        float angle;  // (deg)
        float signed_; // (deg) about axis
    };
    // The axis decides the sign: forward to right is +90 about up and −90 about down. Opposite
    // vectors must give +180 although their cross product is zero, and a zero-length vector gives
    // 0.
    const std::vector<Case> cases = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90, 90},
        {Vector3::forward(), Vector3::left(), Vector3::up(), 90, -90},
        {Vector3::forward(), Vector3::right(), Vector3::down(), 90, -90},
        {Vector3::forward(), Vector3::back(), Vector3::up(), 180, 180},
        {Vector3::forward(), Vector3::forward() * 5.0f, Vector3::up(), 0, 0},
        {Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3::forward(), 45, 45},
        // Tiny angles stay accurate (an acos of the dot would round to 0 here).
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), Vector3::forward(), 0.0057295780f, 0.0057295780f},
        {Vector3::zero(), Vector3::forward(), Vector3::up(), 0, 0},
        {Vector3::forward(), Vector3::zero(), Vector3::up(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.from) + " -> " + ::testing::PrintToString(c.to));
        // The tolerance grows with angles above 1° but stays at 1e-4° below that, which is tight
        // enough to tell 0.0057° from 0.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f * std::max(1.0f, c.angle));
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signed_, 1e-4f * std::max(1.0f, c.angle));
    }
}

TEST(Vector3Test, ProjectionsAndClamps) {
    // The length of the target must not matter: the dot product 8 over the squared length 4 gives
    // 2, and 2 · (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up()), Vector3(3, 0, 5)));
    // Reflection is v − 2·(v·n)·n. Here v·n is −1, so 2 is added to y and −1 becomes 1.
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0)));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2)));
    // Clamping shortens long vectors but leaves a vector already under the limit as it is.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
    // A step longer than the remaining distance lands on the target and does not pass it.
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 30), Vector3(10, 0, 0)));
    // Lerp clamps its factor to 0..1, so 2 stops at the end and −1 at the start. The unclamped
    // form below carries on to 20.
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero(), Vector3(10, 0, 0), 2), Vector3(10, 0, 0)));
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero(), Vector3(10, 0, 0), -1), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero(), Vector3(10, 0, 0), 2), Vector3(20, 0, 0)));
    EXPECT_TRUE(Near(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18)));
    EXPECT_TRUE(Near(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6)));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3Test, SlerpTurnsDirectionAndBlendsLength) {
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward(), Vector3::right(), 0.5f), Vector3(h, 0, h)));
    // Length and direction are blended separately: (2 + 4) / 2 = 3 at 45°. A straight Lerp would
    // give (2, 0, 1), whose length is only about 2.24.
    const Vector3 mixed = Vector3::Slerp(Vector3::forward() * 2.0f, Vector3::right() * 4.0f, 0.5f);
    EXPECT_NEAR(mixed.magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mixed, Vector3::forward()), 45.0f, 1e-3f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward(), Vector3::right(), 3.0f), Vector3::right()));
    // Opposite directions have no single plane to turn in, so the test accepts any result of
    // length 1 that is square to the start.
    const Vector3 across = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    EXPECT_NEAR(across.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(across, Vector3::forward()), 0.0f, 1e-5f);
}

TEST(Vector2Test, Basics) {
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    // A vector this short has no reliable direction, so it normalizes to zero and is not blown up
    // to length 1.
    EXPECT_EQ(Vector2(1e-7f, 0).normalized(), Vector2::zero());
    EXPECT_TRUE(Vector2(3, 4).normalized().ApproxEqual(Vector2(0.6f, 0.8f)));
    // In 2D the sign is positive counter-clockwise, from +X towards +Y.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(2, 4), 0.5f), Vector2(1, 2));
    // Converting from 3D drops z, and converting back fills it with 0.
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(Vector4::Dot(Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1)), 10.0f);
    EXPECT_THROW(Vector2()[2], std::out_of_range);
}

// ---------------------------------------------------------------- Quaternion

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler; // (deg)
        Vector3 input, expected;
    };
    // Taking {90, 90, 90} on right: the Z turn gives up, the X turn takes up to forward, and the Y
    // turn takes forward back to right. Another order would end on a different axis.
    const std::vector<Case> cases = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{0, 0, 90}, Vector3::up(), Vector3::left()},
        // Order: roll first, then pitch, then yaw.
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        {{90, 90, 90}, Vector3::right(), Vector3::right()},
        {{30, 90, 0}, Vector3::forward(), Vector3(std::cos(30 * Mathf::Deg2Rad), -0.5f, 0)},
        {{0, 0, 0}, Vector3(1, 2, 3), Vector3(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + ::testing::PrintToString(c.euler) + " * " + ::testing::PrintToString(c.input));
        const Quaternion q = Quaternion::Euler(c.euler);
        EXPECT_TRUE(IsUnit(q));
        // Checking where a vector lands tests the rotation itself and does not depend on the sign
        // of the quaternion.
        EXPECT_TRUE(Near(q * c.input, c.expected));
    }
}

TEST(QuaternionTest, EulerAnglesReadBackInRange) {
    struct Case {
        Vector3 euler;    // (deg) as given
        Vector3 expected; // (deg) as read back
    };
    // Angles come back in 0..360, so −30 reads as 330 and 400 as 40. A pitch of 120 becomes 180 −
    // 120 = 60 with 180 added to yaw and roll. At pitch 90 yaw and roll share an axis: {90, 0, 30}
    // reads as yaw −30, which is 330, while at 270 they add, 50 + 20 = 70.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{10, 400, -370}, {10, 40, 350}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{80, 200, 300}, {80, 200, 300}},
        {{0, 360, 0}, {0, 0, 0}},
        // Pitch past 90 comes back as the equivalent upright-pitch triple.
        {{180, 0, 0}, {0, 180, 180}},
        {{120, 10, 20}, {60, 190, 200}},
        // Gimbal lock: roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 0, 30}, {90, 330, 0}},
        {{-90, 0, 30}, {270, 30, 0}},
        {{270, 50, 20}, {270, 70, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + ::testing::PrintToString(c.euler));
        const Quaternion q = Quaternion::Euler(c.euler);
        const Vector3 back = q.eulerAngles();
        EXPECT_TRUE(Near(back, c.expected, 2e-3f));
        // Several triples describe one rotation, so rebuilding from the angles read back shows
        // that nothing was lost, whichever triple was chosen.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
    }
}

TEST(QuaternionTest, EulerRoundTripSweep) {
    Lcg rng;
    for (int i = 0; i < 2000; ++i) {
        // Every fourth case sits on or next to a pitch of +-90, where the decomposition is fragile.
        float pitch = rng.Next(-720, 720);
        // Multiples of 8 get +90 and the other multiples of 4 get −90. The factor i % 3 is 0, 1 or
        // 2, so i = 0 and i = 12 sit exactly on the pole while i = 4 and i = 8 may lie up to
        // 0.001° or 0.002° beside it.
        if (i % 4 == 0) {
            pitch = (i % 8 == 0 ? 90.0f : -90.0f) + rng.Next(-1e-3f, 1e-3f) * static_cast<float>(i % 3);
        }
        const Vector3 e(pitch, rng.Next(-720, 720), rng.Next(-720, 720));
        SCOPED_TRACE(::testing::PrintToString(e));
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.eulerAngles();
        // This stops the test at once, since comparing a NaN in the range checks below would only
        // add noise.
        ASSERT_TRUE(Finite(back));
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(back[k], 0.0f);
            // The upper bound is strict: a full turn must read back as 0 and not as 360.
            EXPECT_LT(back[k], 360.0f);
        }
        // Twice the default tolerance, to leave room for rounding beside the poles.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 2e-4f));
    }
}

TEST(QuaternionTest, AngleAxis) {
    struct Case {
        float angle; // (deg)
        Vector3 axis, input, expected;
    };
    // A turn of 120° about (1, 1, 1) passes the axes round, so right becomes up. A 360° turn
    // yields the negated identity quaternion, which still leaves vectors alone. An axis of zero or
    // nearly zero length gives no rotation.
    const std::vector<Case> cases = {
        {90, Vector3::up(), Vector3::forward(), Vector3::right()},
        {90, Vector3(0, 5, 0), Vector3::forward(), Vector3::right()}, // axis length does not matter
        {-90, Vector3::up(), Vector3::forward(), Vector3::left()},
        {90, Vector3::right(), Vector3::forward(), Vector3::down()},
        {90, Vector3::forward(), Vector3::right(), Vector3::up()},
        {180, Vector3::right(), Vector3::up(), Vector3::down()},
        {360, Vector3::up(), Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {120, Vector3(1, 1, 1), Vector3::right(), Vector3::up()},
        {45, Vector3::zero(), Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {45, Vector3(1e-7f, 0, 0), Vector3(1, 2, 3), Vector3(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " about " + ::testing::PrintToString(c.axis));
        const Quaternion q = Quaternion::AngleAxis(c.angle, c.axis);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(Near(q * c.input, c.expected));
    }

    // Starting from −1 shows that the call really writes the angle.
    float angle = -1;
    Vector3 axis;
    Quaternion::AngleAxis(70, Vector3(0, 0, 2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    // The axis comes back with unit length although (0, 0, 2) went in.
    EXPECT_TRUE(Near(axis, Vector3::forward()));
    Quaternion::identity().ToAngleAxis(angle, axis);
    // The variable still holds about 70 from the call before, so this also proves that it is
    // overwritten. An identity has no meaningful axis, so the test asks only that it be finite.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Finite(axis));
}

TEST(QuaternionTest, LookRotation) {
    struct Case {
        Vector3 forward, up;
        Vector3 expectedUp; // where the result takes +Y
    };
    const float h = std::sqrt(0.5f);
    // The up vector is a hint that is made square to forward: looking along (0, 1, 1) tilts the
    // top to (0, h, −h). When the hint is zero or parallel to forward, a fallback has to supply
    // the roll, and these rows fix which one.
    const std::vector<Case> cases = {
        {Vector3::forward(), Vector3::up(), Vector3::up()},
        {Vector3::right(), Vector3::up(), Vector3::up()},
        {Vector3(3, 0, 3), Vector3::up(), Vector3::up()},
        {Vector3(0, 1, 1), Vector3::up(), Vector3(0, h, -h)},
        {Vector3::forward(), Vector3::right(), Vector3::right()},
        {Vector3::forward(), Vector3(1, 1, 0), Vector3(h, h, 0)},
        // Vertical forward: straight up leaves the top of the view toward -Z, straight down toward +Z.
        {Vector3::up(), Vector3::up(), Vector3::back()},
        {Vector3::down(), Vector3::up(), Vector3::forward()},
        {Vector3(0, 5, 0), Vector3::up(), Vector3::back()},
        {Vector3::forward(), Vector3::forward(), Vector3::up()},
        {Vector3::right(), Vector3::zero(), Vector3::up()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.forward) + " up " + ::testing::PrintToString(c.up));
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        ASSERT_TRUE(Finite(q));
        EXPECT_TRUE(IsUnit(q));
        // Forward alone would leave the roll about it free, so the next check on +Y is needed to
        // settle the whole rotation.
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized()));
        EXPECT_TRUE(Near(q * Vector3::up(), c.expectedUp));
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    // Looking straight up is a pitch of −90, because positive pitch tips forward downwards.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up()), Quaternion::Euler(-90, 0, 0)));
    // With no usable forward direction, zero or 1e-7 long, the result is the identity.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3(1e-7f, 0, 0)), Quaternion::identity()));
}

TEST(QuaternionTest, FromToRotation) {
    // The pairs include parallel vectors of different length and exact opposites, where the cross
    // product vanishes and an axis must be picked. The last pair is 1e-4 short of opposite, where
    // that product is tiny and rounding hurts most.
    const std::vector<std::pair<Vector3, Vector3>> cases = {
        {Vector3::forward(), Vector3::right()}, {Vector3::forward(), Vector3(1, 2, 3)},
        {Vector3(0, 0, 7), Vector3(0, 0, 2)},   {Vector3::forward(), Vector3::back()},
        {Vector3::up(), Vector3::down()},       {Vector3::right(), Vector3::left()},
        {Vector3(1, 1, 1), Vector3(-1, -1, -1)}, {Vector3(1, 0, 0), Vector3(-1, 1e-4f, 0)},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(::testing::PrintToString(from) + " -> " + ::testing::PrintToString(to));
        const Quaternion q = Quaternion::FromToRotation(from, to);
        ASSERT_TRUE(Finite(q));
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(Near(q * from.normalized(), to.normalized(), 2e-4f));
        // Reaching the target is not enough, since an extra twist about it would pass the check
        // above. Requiring the turn to equal the angle between the vectors demands the shortest
        // arc.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(from, to), 1e-2f);
    }
    // No direction can be taken from a zero vector, so the rotation is the identity.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity()));
}

TEST(QuaternionTest, InterpolationAndAngles) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    // Unclamped, a factor of 2 doubles the 90° turn to 180°, while the clamped Slerp above stops
    // at b.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // The sign of b must not send it the long way round.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // Both b and −b are the same rotation. Blending towards −b without flipping its sign would
    // give −135° here instead of 45°.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Half way to a half turn: either direction is as short, but it must be a quarter turn from both ends.
    const Quaternion halfTurn = Quaternion::AngleAxis(180, Vector3::up());
    const Quaternion quarter = Quaternion::Slerp(a, halfTurn, 0.5f);
    EXPECT_NEAR(Quaternion::Angle(a, quarter), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(quarter, halfTurn), 90.0f, 1e-3f);
    // The path must also stay a turn about Y and not swing through some other axis.
    EXPECT_TRUE(Near(quarter * Vector3::up(), Vector3::up()));

    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(b, negB), 0.0f, 1e-3f);
    // A yaw of 270 is 90 the short way round, and that shorter turn is what Angle reports.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
    // The cosine of the half angle, 0.005°, differs from 1 by about 4e-9, less than a float can
    // show. An acos of the dot product would therefore return 0 and fail.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 0.01f, 0)), 0.01f, 1e-4f);

    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
    // A step larger than the 90° left ends on b without overshooting.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200), b));
    // Start and target coincide, so there is no angle to divide the step by.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(b, b, 10), b));

    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    // Equality compares rotations, so q equals −q, yet one degree of yaw is still enough to tell
    // two apart.
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_FALSE(q == Quaternion::Euler(10, 21, 30));
}

// Degenerate inputs must give finite, defined results.
TEST(MathTest, DegenerateInputsNeverGiveNaN) {
    // Each row returns its result as a list of floats, so calls with scalar, vector, quaternion
    // and matrix results can share one loop.
    struct Case {
        const char* name;
        std::function<std::vector<float>()> run;
    };
    auto v3 = [](const Vector3& v) { return std::vector<float>{v.x, v.y, v.z}; };
    auto q4 = [](const Quaternion& q) { return std::vector<float>{q.x, q.y, q.z, q.w}; };
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion zeroQ(0, 0, 0, 0);
    // 1.0000001f rounds to the next float above 1, where the standard acos and asin return NaN.
    // Braced lists are evaluated left to right, so the SmoothDamp rows read the velocity after the
    // call has written it. The matrix rows return all 16 elements.
    const std::vector<Case> cases = {
        {"normalize zero", [&] { return v3(Vector3::zero().normalized()); }},
        {"normalize tiny", [&] { return v3(Vector3(1e-7f, 0, 0).normalized()); }},
        {"Normalize in place", [&] { Vector3 v; v.Normalize(); return v3(v); }},
        {"AngleAxis zero axis", [&] { return q4(Quaternion::AngleAxis(45, Vector3::zero())); }},
        {"LookRotation zero", [&] { return q4(Quaternion::LookRotation(Vector3::zero())); }},
        {"LookRotation up", [&] { return q4(Quaternion::LookRotation(Vector3::up())); }},
        {"LookRotation down", [&] { return q4(Quaternion::LookRotation(Vector3::down())); }},
        {"LookRotation zero up", [&] { return q4(Quaternion::LookRotation(Vector3::right(), Vector3::zero())); }},
        {"LookRotation back, up forward", [&] { return q4(Quaternion::LookRotation(Vector3::back(), Vector3::forward())); }},
        {"FromTo zero", [&] { return q4(Quaternion::FromToRotation(Vector3::zero(), Vector3::up())); }},
        {"FromTo opposite", [&] { return q4(Quaternion::FromToRotation(Vector3::forward(), Vector3::back())); }},
        {"Slerp equal", [&] { return q4(Quaternion::Slerp(q, q, 0.5f)); }},
        {"Slerp negated", [&] { return q4(Quaternion::Slerp(q, Quaternion(-q.x, -q.y, -q.z, -q.w), 0.5f)); }},
        {"Slerp zero quaternion", [&] { return q4(Quaternion::Slerp(zeroQ, q, 0.5f)); }},
        {"Lerp negated", [&] { return q4(Quaternion::Lerp(q, Quaternion(-q.x, -q.y, -q.z, -q.w), 0.5f)); }},
        {"Angle equal", [&] { return std::vector<float>{Quaternion::Angle(q, q)}; }},
        {"Angle zero quaternion", [&] { return std::vector<float>{Quaternion::Angle(zeroQ, q)}; }},
        {"Inverse zero quaternion", [&] { return q4(Quaternion::Inverse(zeroQ)); }},
        {"normalized zero quaternion", [&] { return q4(zeroQ.normalized()); }},
        {"eulerAngles zero quaternion", [&] { return v3(zeroQ.eulerAngles()); }},
        {"eulerAngles pitch 90", [&] { return v3(Quaternion::Euler(90, 0, 0).eulerAngles()); }},
        {"eulerAngles pitch -90", [&] { return v3(Quaternion::Euler(-90, 45, 45).eulerAngles()); }},
        {"ToAngleAxis identity", [&] { float a; Vector3 ax; Quaternion::identity().ToAngleAxis(a, ax); return std::vector<float>{a, ax.x, ax.y, ax.z}; }},
        {"RotateTowards equal", [&] { return q4(Quaternion::RotateTowards(q, q, 5)); }},
        {"Acos just above 1", [&] { return std::vector<float>{Mathf::Acos(1.0000001f), Mathf::Acos(-1.0000001f)}; }},
        {"Asin just above 1", [&] { return std::vector<float>{Mathf::Asin(1.0000001f), Mathf::Asin(-1.0000001f)}; }},
        {"Sqrt of rounding negative", [&] { return std::vector<float>{Mathf::Sqrt(-1e-9f)}; }},
        {"InverseLerp a == b", [&] { return std::vector<float>{Mathf::InverseLerp(2, 2, 5)}; }},
        {"Repeat length 0", [&] { return std::vector<float>{Mathf::Repeat(5, 0), Mathf::PingPong(5, 0)}; }},
        {"Angle zero vectors", [&] { return std::vector<float>{Vector3::Angle(Vector3::zero(), Vector3::zero()), Vector3::SignedAngle(Vector3::zero(), Vector3::up(), Vector3::up())}; }},
        {"Vector2 angle zero", [&] { return std::vector<float>{Vector2::Angle(Vector2::zero(), Vector2::up())}; }},
        {"Project on zero", [&] { return v3(Vector3::Project(Vector3::one(), Vector3::zero())); }},
        {"Vector Slerp opposite", [&] { return v3(Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f)); }},
        {"Vector Slerp from zero", [&] { return v3(Vector3::Slerp(Vector3::zero(), Vector3::forward(), 0.5f)); }},
        {"SmoothDamp zero time", [&] { float vel = 0; Vector3 vv; return std::vector<float>{Mathf::SmoothDamp(0, 10, vel, 0, Mathf::Infinity, 0.02f), vel, Vector3::SmoothDamp(Vector3::zero(), Vector3::one(), vv, 0, Mathf::Infinity, 0.02f).x, vv.x}; }},
        {"SmoothDamp zero step", [&] { float vel = 0; Vector3 vv; return std::vector<float>{Mathf::SmoothDamp(0, 10, vel, 0.3f, Mathf::Infinity, 0), vel, Vector3::SmoothDamp(Vector3::zero(), Vector3::one(), vv, 0.3f, Mathf::Infinity, 0).x, vv.x}; }},
        {"Matrix inverse of zero", [&] { const Matrix4x4 m = Matrix4x4::zero().inverse(); return std::vector<float>(m.m, m.m + 16); }},
        {"Perspective degenerate", [&] { const Matrix4x4 m = Matrix4x4::Perspective(0, 0, 1, 1); return std::vector<float>(m.m, m.m + 16); }},
        {"MultiplyPoint at w 0", [&] { return v3(Matrix4x4::Perspective(60, 1, 0.1f, 100).MultiplyPoint(Vector3::zero())); }},
        {"LookAt eye on target", [&] { const Matrix4x4 m = Matrix4x4::LookAt(Vector3::one(), Vector3::one()); return std::vector<float>(m.m, m.m + 16); }},
        {"Matrix rotation of zero scale", [&] { return q4(Matrix4x4::Scale(Vector3::zero()).rotation()); }},
        {"HSV of black", [&] { float h, s, v; Color::RGBToHSV(Color::black(), h, s, v); return std::vector<float>{h, s, v}; }},
        {"Curve with no keys", [&] { return std::vector<float>{AnimationCurve().Evaluate(1)}; }},
        {"Curve keys at one time", [&] { return std::vector<float>{AnimationCurve({Keyframe(1, 2), Keyframe(1, 3)}).Evaluate(1)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (float f : c.run()) {
            // This loop asks only for finite numbers. The exact fallback values of several of
            // these calls are pinned in the tests for their types.
            EXPECT_TRUE(std::isfinite(f)) << f;
        }
    }
}

// ---------------------------------------------------------------- Mathf

TEST(MathfTest, AngleHelpers) {
    struct Case {
        float a, b;
        float expected;
    };
    // From 350 to 10 the plain difference is −340, and adding 360 gives 20. An exact half turn
    // from 0 comes out as +180, while 181 becomes −179.
    const std::vector<Case> delta = {
        {0, 90, 90},    {90, 0, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {0, 181, -179}, {0, 540, 180}, {1080, 0, 0},   {-720, 30, 30}, {0, -90, -90},
        {45, 45, 0},    {0, 359.5f, -0.5f},
    };
    for (const Case& c : delta) {
        SCOPED_TRACE("DeltaAngle(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
        const float d = Mathf::DeltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-4f);
        EXPECT_GE(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }

    struct ThreeCase {
        float a, b, c;
        float expected;
    };
    // The result is measured on from the start and not wrapped: 0 towards 270 goes the short way
    // by −30 and gives −30, not 330. When the step covers the rest, the target is returned as
    // given, so 340 to 20 ends on 20 and not 380.
    const std::vector<ThreeCase> moveTowardsAngle = {
        {350, 10, 5, 355}, {10, 350, 5, 5}, {0, 90, 100, 90}, {0, 270, 30, -30}, {340, 20, 50, 20}, {0, 90, 0, 0},
    };
    for (const ThreeCase& c : moveTowardsAngle) {
        SCOPED_TRACE("MoveTowardsAngle(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " +
                     std::to_string(c.c) + ")");
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.a, c.b, c.c), c.expected, 1e-4f);
    }
    // Half of the 20° from 350 to 10 gives 360, which is not wrapped to 0. The factor is clamped,
    // so 2 ends on 90 and −1 stays on 0.
    const std::vector<ThreeCase> lerpAngle = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45}, {0, 90, 2, 90}, {0, 90, -1, 0},
    };
    for (const ThreeCase& c : lerpAngle) {
        SCOPED_TRACE("LerpAngle(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " + std::to_string(c.c) + ")");
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.c), c.expected, 1e-4f);
    }
}

TEST(MathfTest, RepeatAndPingPong) {
    struct Case {
        float t, length;
        float expected;
    };
    // Negative input wraps upwards: −1 with length 3 becomes 2. The row −1e-9 with 360 is
    // delicate, because −1e-9 + 360 rounds to 360 in a float, which lies outside the range.
    const std::vector<Case> repeat = {
        {5, 3, 2}, {-1, 3, 2}, {3, 3, 0}, {0, 3, 0}, {7.5f, 2.5f, 0}, {-0.5f, 1, 0.5f}, {-1e-9f, 360, 0}, {370, 360, 10},
    };
    for (const Case& c : repeat) {
        SCOPED_TRACE("Repeat(" + std::to_string(c.t) + ", " + std::to_string(c.length) + ")");
        const float r = Mathf::Repeat(c.t, c.length);
        EXPECT_NEAR(r, c.expected, 1e-4f);
        EXPECT_GE(r, 0.0f);
        // The length itself is excluded, so a value that reaches it must come back as 0.
        EXPECT_LT(r, c.length);
    }
    // The pattern repeats after twice the length. With length 2, an input of 3 is one step into
    // the way back and gives 4 − 3 = 1, and negative input mirrors, so −1 gives 1.
    const std::vector<Case> pingPong = {
        {0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}, {2.5f, 2, 1.5f},
    };
    for (const Case& c : pingPong) {
        SCOPED_TRACE("PingPong(" + std::to_string(c.t) + ", " + std::to_string(c.length) + ")");
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.expected, 1e-4f);
    }
}

TEST(MathfTest, ScalarHelpers) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Zero counts as positive whatever its sign bit, so the result is 1 or −1 and never 0 in these
    // cases.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1.5f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 25), 1.0f);
    // A falling range works too: (15 − 20) / (10 − 20) = 0.5.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 15), 0.5f);
    // A range of no width would divide by zero, and the result is defined as 0.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 0, 3), 7.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 30), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    // The ease is 3t² − 2t³: at 0.25 that is 0.1875 − 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2), 10.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Half of the smallest positive float cannot be stored and rounds to 0. A larger value such as
    // the machine epsilon would fail here.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    // Zero needs its own check, since the usual bit test n & (n − 1) also gives 0 for it.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(96));
    EXPECT_EQ(Mathf::NextPowerOfTwo(100), 128);
    // The smallest power returned is 1, even for an input of 0.
    EXPECT_EQ(Mathf::NextPowerOfTwo(0), 1);
    EXPECT_FLOAT_EQ(Mathf::Log(8, 2), 3.0f);
}

TEST(MathfTest, RoundingHalvesToEvenAndSaturates) {
    struct Case {
        float v;
        float round;
        int floorI, ceilI, roundI;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and the same holds below
    // zero. Converting 1e20 straight to int is undefined in C++, so the helpers have to saturate
    // at the limits of int.
    const std::vector<Case> cases = {
        {2.5f, 2, 2, 3, 2},      {3.5f, 4, 3, 4, 4},     {-2.5f, -2, -3, -2, -2}, {-3.5f, -4, -4, -3, -4},
        {0.5f, 0, 0, 1, 0},      {1.5f, 2, 1, 2, 2},     {2.4f, 2, 2, 3, 2},      {2.6f, 3, 2, 3, 3},
        {-0.5f, 0, -1, 0, 0},    {-1.2f, -1, -2, -1, -1}, {7, 7, 7, 7, 7},
        {1e20f, 1e20f, INT_MAX, INT_MAX, INT_MAX}, {-1e20f, -1e20f, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v));
        EXPECT_EQ(Mathf::Round(c.v), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floorI);
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceilI);
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.roundI);
    }
    // NaN has no nearest integer, and converting it directly would be undefined as well, so 0 is
    // the agreed result.
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    // The steps run from far below the 0.3 s smoothing time to far above it. Long steps are where
    // a damped spring tends to overshoot.
    for (float dt : {1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.5f, 2.0f}) {
        for (float target : {10.0f, -10.0f}) {
            SCOPED_TRACE("dt " + std::to_string(dt) + " target " + std::to_string(target));
            float x = 0;
            float vel = 0;
            float previous = 0;
            for (float t = 0; t < 5.0f; t += dt) {
                // The velocity belongs to the caller and must be carried from one call to the
                // next. Resetting it between steps would change the motion.
                x = Mathf::SmoothDamp(x, target, vel, 0.3f, Mathf::Infinity, dt);
                // Multiplying by the sign folds both targets into one check: for −10, a position
                // of −4 is compared as 4 ≤ 10.
                ASSERT_LE(x * Mathf::Sign(target), std::fabs(target)) << "overshot at " << t;
                ASSERT_GE(x * Mathf::Sign(target), previous * Mathf::Sign(target)) << "went back at " << t;
                previous = x;
            }
            EXPECT_NEAR(x, target, 1e-3f);
        }
    }

    // A speed cap slows the chase.
    float capped = 0, free = 0, velCapped = 0, velFree = 0;
    // Thirty steps of 1/60 s make half a second. At a cap of 2 per second that is about 1 unit, so
    // the bound of 1.5 below leaves a margin.
    for (int i = 0; i < 30; ++i) {
        capped = Mathf::SmoothDamp(capped, 10, velCapped, 0.3f, 2.0f, 1.0f / 60.0f);
        free = Mathf::SmoothDamp(free, 10, velFree, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    }
    EXPECT_LT(capped, free);
    EXPECT_LT(capped, 1.5f);

    // Angles take the short way through 360.
    float angle = 350;
    float angleVel = 0;
    for (int i = 0; i < 300; ++i) {
        angle = Mathf::SmoothDampAngle(angle, 10, angleVel, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        // The angle climbs from 350 past 360 without wrapping. Dropping below 350 would mean that
        // it had taken the long way round.
        ASSERT_GE(angle, 350.0f);
        ASSERT_LE(angle, 370.0f);
    }
    // The angle settles near 370 and not 10, so the comparison must be made modulo a full turn.
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0.0f, 1e-3f);

    const Vector3 start(0, 0, 0);
    const Vector3 goal(10, 5, -3);
    Vector3 pos = start;
    Vector3 vel;
    float lastDistance = Vector3::Distance(pos, goal);
    for (int i = 0; i < 600; ++i) {
        pos = Vector3::SmoothDamp(pos, goal, vel, 0.4f, Mathf::Infinity, 1.0f / 60.0f);
        const float d = Vector3::Distance(pos, goal);
        ASSERT_LE(d, lastDistance + 1e-6f);
        // This product is the whole path against the part still to go. It turns negative once the
        // position has passed the goal along that path.
        ASSERT_GE(Vector3::Dot(goal - start, goal - pos), -1e-6f) << "overshot at step " << i;
        lastDistance = d;
    }
    EXPECT_TRUE(Near(pos, goal, 1e-3f));
}

TEST(MathfTest, PerlinNoiseIsBoundedSmoothAndDeterministic) {
    // The bounds start the wrong way round so that the first sample sets both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            // x runs from −5 to about 9.5, so negative coordinates are covered, and the uneven
            // steps place samples between whole numbers as well as near them.
            const float x = static_cast<float>(i) * 0.073f - 5.0f;
            const float y = static_cast<float>(j) * 0.051f + 100.0f;
            const float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
            // A move of 0.001 may change the value by less than 0.01, which catches jumps at cell
            // borders.
            ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + 1e-3f, y) - n), 0.01f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
    }
    EXPECT_GT(hi - lo, 0.5f); // it actually varies
}

// ---------------------------------------------------------------- AnimationCurve

TEST(AnimationCurveTest, HermiteAgainstHandValues) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t;
        float expected;
    };
    // A Keyframe takes time, value, in tangent and out tangent. A span uses the out tangent of its
    // left key and the in tangent of its right key, so the first value of a curve's leading key
    // and the last of its closing key play no part between them.
    const AnimationCurve unitSlope({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)});
    const AnimationCurve bump({Keyframe(0, 0, 0, 2), Keyframe(1, 0, -2, 0)});
    const AnimationCurve wide({Keyframe(0, 1, 0, 1), Keyframe(2, 3, 0, 0)});
    // An infinite tangent on either side of a span turns it into a step: the left value holds
    // until the time of the right key.
    const AnimationCurve stepped({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, 0, 0)});
    const AnimationCurve steppedIn({Keyframe(0, 1, 0, 0), Keyframe(1, 5, Mathf::Infinity, 0)});
    const AnimationCurve three({Keyframe(0, 0), Keyframe(1, 10), Keyframe(3, 4)});
    // Outside the keys the nearest end value holds, a single key is constant, and an empty curve
    // gives 0. In the middle of a span with equal tangents the blend is the plain average, so the
    // second span of three gives (10 + 4) / 2 = 7 at time 2.
    const std::vector<Case> cases = {
        {"slope 1 at 0", unitSlope, 0, 0},
        {"slope 1 at 0.25", unitSlope, 0.25f, 0.25f},
        {"slope 1 at 0.5", unitSlope, 0.5f, 0.5f},
        {"slope 1 at 0.9", unitSlope, 0.9f, 0.9f},
        {"slope 1 at 1", unitSlope, 1, 1},
        {"clamped before", unitSlope, -1, 0},
        {"clamped after", unitSlope, 2, 1},
        {"Linear", AnimationCurve::Linear(2, 10, 4, 20), 3.5f, 17.5f},
        {"Linear clamped", AnimationCurve::Linear(2, 10, 4, 20), 9, 20},
        // Flat ends: h01(0.25) = -2/64 + 3/16.
        {"EaseInOut quarter", AnimationCurve::EaseInOut(0, 0, 2, 1), 0.5f, 0.15625f},
        {"EaseInOut half", AnimationCurve::EaseInOut(0, 0, 2, 1), 1, 0.5f},
        {"Constant", AnimationCurve::Constant(0, 1, 7), 0.3f, 7},
        // h10(0.5) * 1 * 2 + h11(0.5) * 1 * -2 = 0.25 + 0.25.
        {"tangents only", bump, 0.5f, 0.5f},
        // Tangents scale with the span: 0.5 * 1 + 0.125 * 2 * 1 + 0.5 * 3.
        {"span of 2", wide, 1, 2.25f},
        {"stepped by out tangent", stepped, 0.5f, 1},
        {"stepped just before key", stepped, 0.999f, 1},
        {"stepped at key", stepped, 1, 5},
        {"stepped by in tangent", steppedIn, 0.5f, 1},
        {"three keys, first span", three, 0.5f, 5},
        {"three keys, middle key", three, 1, 10},
        {"three keys, second span", three, 2, 7},
        {"no keys", AnimationCurve(), 3, 0},
        {"one key before", AnimationCurve({Keyframe(1, 4)}), 0, 4},
        {"one key after", AnimationCurve({Keyframe(1, 4)}), 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
    }
}

TEST(AnimationCurveTest, KeysStaySorted) {
    // The keys are given out of order on purpose, and the constructor must sort them by time.
    AnimationCurve curve({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)});
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_EQ(curve.keys()[2].time, 2.0f);

    // The return value is the index where the key landed: among times 0, 1, 1.5 and 2 that is 2.
    EXPECT_EQ(curve.AddKey(1.5f, 15), 2);
    EXPECT_EQ(curve.AddKey(Keyframe(-1, -10)), 0);
    EXPECT_EQ(curve.AddKey(1, 99), -1); // already a key at that time
    ASSERT_EQ(curve.length(), 5);
    for (int i = 1; i < curve.length(); ++i) {
        EXPECT_LT(curve[i - 1].time, curve[i].time);
    }
    // The times are now −1, 0, 1, 1.5 and 2, so index 2 is the key at time 1. Its value of 10
    // shows that the refused AddKey did not overwrite it.
    EXPECT_EQ(curve[2].value, 10.0f);

    // Moving a key can change its index: time −1 becomes 5, so the key travels from the front to
    // place 4.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(5, 50)), 4);
    EXPECT_EQ(curve.keys().back().value, 50.0f);
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    // Time 5 is taken by another key, so the move is refused. The key stays in the curve, which
    // the length check after RemoveKey depends on.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(5, 1)), -1);
    EXPECT_EQ(curve.MoveKey(4, Keyframe(5, 60)), 4); // same time, new value
    EXPECT_EQ(curve.keys().back().value, 60.0f);

    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 4);
    EXPECT_EQ(curve.keys().front().time, 1.0f);
    // Four keys are left, so index 4 is one past the end.
    EXPECT_THROW(curve.RemoveKey(4), std::out_of_range);
    EXPECT_THROW(curve.MoveKey(-1, Keyframe()), std::out_of_range);
    EXPECT_THROW(curve[7], std::out_of_range);
}

// ---------------------------------------------------------------- Matrix4x4

TEST(Matrix4x4Test, TRSAndInverseRoundTrip) {
    struct Case {
        Vector3 pos, euler, scale;
    };
    // The scales include a mirror, −1 on X, and a spread from 0.001 to 1000, which strains the
    // inverse and the scale read back.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
        {{-5, 0.5f, 12}, {30, 45, 60}, {2, 2, 2}},
        {{100, -20, 3}, {10, 200, 300}, {0.5f, 3, 1.5f}},
        {{0, 0, 0}, {90, 0, 0}, {-1, 1, 1}},
        {{4, 5, 6}, {0, 0, 0}, {0.001f, 1000, 1}},
    };
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, -2, 3}, {10, 20, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pos) + " " + ::testing::PrintToString(c.euler) + " " +
                     ::testing::PrintToString(c.scale));
        const Quaternion rot = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, rot, c.scale);
        // Points are scaled first, then rotated, then moved, which is the order of this product
        // read from right to left.
        EXPECT_TRUE(m.ApproxEqual(Matrix4x4::Translate(c.pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(c.scale)));
        Matrix4x4 inv;
        ASSERT_TRUE(m.TryInverse(inv));
        EXPECT_TRUE((m * inv).ApproxEqual(Matrix4x4::identity(), 1e-3f));
        for (const Vector3& p : points) {
            const Vector3 world = m.MultiplyPoint3x4(p);
            EXPECT_TRUE(Near(world, c.pos + rot * Vector3::Scale(c.scale, p), 1e-3f));
            // The bottom row of such a matrix leaves w at 1, so the version with the perspective
            // divide must agree with the 3x4 one.
            EXPECT_TRUE(Near(m.MultiplyPoint(p), world, 1e-3f));
            EXPECT_TRUE(Near(inv.MultiplyPoint3x4(world), p, 2e-3f));
            // Directions ignore the translation, so the position is absent from the expected
            // value.
            EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(c.scale, p), 1e-3f));
        }
        EXPECT_TRUE(Near(m.GetPosition(), c.pos));
        // The sign of a scale cannot be read back from the length of a column, so a mirrored −1 is
        // reported as 1.
        EXPECT_TRUE(Near(m.lossyScale(), Vector3(std::fabs(c.scale.x), std::fabs(c.scale.y), std::fabs(c.scale.z)), 1e-3f));
        // A mirrored matrix can be split into rotation and scale in more than one way, so the
        // rotation is compared for positive scales alone.
        if (c.scale.x > 0 && c.scale.y > 0 && c.scale.z > 0) {
            EXPECT_TRUE(SameRotation(m.rotation(), rot));
        }
        EXPECT_TRUE(m.transpose().transpose() == m);
    }
}

TEST(Matrix4x4Test, SingularMatricesAreReported) {
    // The middle matrix squashes Y to nothing, so different points land on the same place and no
    // inverse can exist.
    const std::vector<Matrix4x4> singular = {
        Matrix4x4::zero(),
        Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 0, 1)),
        Matrix4x4::Scale(Vector3(0, 0, 0)),
    };
    for (size_t i = 0; i < singular.size(); ++i) {
        SCOPED_TRACE(i);
        // A recognisable value is placed in the output first, so a failed inversion that writes to
        // it would show.
        Matrix4x4 out = Matrix4x4::Translate(Vector3(7, 7, 7));
        EXPECT_FALSE(singular[i].TryInverse(out));
        EXPECT_TRUE(out == Matrix4x4::Translate(Vector3(7, 7, 7))); // untouched
        // Unlike TryInverse, inverse() has no way to report failure and returns the identity for
        // these matrices.
        EXPECT_TRUE(singular[i].inverse().isIdentity());
        EXPECT_EQ(singular[i].determinant(), 0.0f);
    }
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
}

TEST(Matrix4x4Test, RowsColumnsAndOrder) {
    Matrix4x4 m = Matrix4x4::identity();
    m.SetColumn(3, Vector4(1, 2, 3, 1));
    // Element 12 is column 3 times 4 plus row 0, the x of the translation.
    EXPECT_EQ(m.m[12], 1.0f); // column-major
    // The call operator takes row first and column second, the other way round from the storage.
    EXPECT_EQ(m(1, 3), 2.0f);
    EXPECT_EQ(m.GetRow(2), Vector4(0, 0, 1, 3));
    EXPECT_THROW(m.GetColumn(4), std::out_of_range);
    // A * B applies B first.
    const Matrix4x4 turnThenMove = Matrix4x4::Translate(Vector3(0, 0, 5)) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
    // Forward turns to (1, 0, 0) and then moves to (1, 0, 5). In the other order the point would
    // end at (6, 0, 0).
    EXPECT_TRUE(Near(turnThenMove.MultiplyPoint3x4(Vector3::forward()), Vector3(1, 0, 5)));
    EXPECT_EQ(Matrix4x4::identity() * Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4));
}

TEST(Matrix4x4Test, PerspectiveAndLookAt) {
    const float nearZ = 0.5f, farZ = 200.0f, fov = 60.0f, aspect = 2.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, nearZ, farZ);
    // The near plane maps to −1 and the far plane to 1, the depth range OpenGL uses.
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, nearZ)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, farZ)).z, 1.0f, 1e-4f);
    // Half of the view height at depth 10 is tan 30° · 10, about 5.77, and the width is twice
    // that. The corner of the view must therefore land on (1, 1).
    const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad) * 10.0f;
    const Vector3 corner = p.MultiplyPoint(Vector3(halfHeight * aspect, halfHeight, 10));
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    EXPECT_GT(p.MultiplyPoint(Vector3(0, 0, 10)).z, p.MultiplyPoint(Vector3(0, 0, 5)).z); // depth grows along +Z

    // Camera behind the origin looking along +Z: the origin sits straight ahead at depth 10.
    const Matrix4x4 view = Matrix4x4::LookAt(Vector3(0, 0, -10), Vector3::zero());
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3::zero()), Vector3(0, 0, 10)));
    // This point is level with the camera along Z, so its depth is 0 while its sideways and upward
    // offsets stay as they were.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3(1, 1, -10)), Vector3(1, 1, 0)));
    // Turned to look along +X: +X is ahead and world +Z ends up on the left.
    const Matrix4x4 side = Matrix4x4::LookAt(Vector3(1, 2, 3), Vector3(5, 2, 3));
    EXPECT_TRUE(Near(side.MultiplyPoint3x4(Vector3(5, 2, 3)), Vector3(0, 0, 4)));
    EXPECT_TRUE(Near(side.MultiplyPoint3x4(Vector3(1, 2, 4)), Vector3(-1, 0, 0)));
    // The view matrix undoes the placement of the camera, so multiplying the two gives the
    // identity.
    EXPECT_TRUE((side * Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::LookRotation(Vector3::right()), Vector3::one()))
                    .ApproxEqual(Matrix4x4::identity(), 1e-5f));
}

TEST(ColorTest, HsvRoundTrip) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn. For (0.2, 0.4, 0.6) the spread is 0.4, so s = 0.4 / 0.6
    // and h = (4 − 0.5) / 6 = 7/12. In the last row the raw hue is −0.0417, and adding 1 brings it
    // into range. Greys have no hue and report 0.
    const std::vector<Case> cases = {
        {Color::red(), 0, 1, 1},
        {Color::green(), 1.0f / 3.0f, 1, 1},
        {Color::blue(), 2.0f / 3.0f, 1, 1},
        {Color(1, 1, 0), 1.0f / 6.0f, 1, 1},
        {Color::magenta(), 5.0f / 6.0f, 1, 1},
        {Color::white(), 0, 0, 1},
        {Color::black(), 0, 0, 0},
        {Color::gray(), 0, 0, 0.5f},
        {Color(0.2f, 0.4f, 0.6f), 7.0f / 12.0f, 2.0f / 3.0f, 0.6f},
        {Color(0.9f, 0.1f, 0.3f), 0.9583333f, 0.8888889f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rgb));
        // Starting from −1, which is outside the expected range, reveals an output that was not
        // written.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_TRUE(Color::HSVToRGB(h, s, v).ApproxEqual(c.rgb));
    }
    EXPECT_TRUE(Color::HSVToRGB(1, 1, 1).ApproxEqual(Color::red())); // hue wraps
}

TEST(ColorTest, Arithmetic) {
    EXPECT_EQ(Color(0.2f, 0.4f, 0.5f, 1) * Color(0.5f, 0.5f, 2, 0.5f), Color(0.1f, 0.2f, 1, 0.5f));
    // Alpha is treated like the colour channels: halving white also halves its alpha, and white
    // minus red below has alpha 0.
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(2.0f * Color(0.25f, 0, 0, 0.5f), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(Color::white() - Color::red(), Color(0, 1, 1, 0));
    // The factor is clamped, so 2 gives plain white.
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 2).ApproxEqual(Color::white()));
    EXPECT_TRUE(Color::LerpUnclamped(Color::clear(), Color::red(), 0.5f).ApproxEqual(Color(0.5f, 0, 0, 0.5f)));
    EXPECT_EQ(Color::clear().a, 0.0f);
    // The channels have indices 0 to 3, so 4 is the first that throws.
    EXPECT_THROW(Color()[4], std::out_of_range);
}

} // namespace tw
